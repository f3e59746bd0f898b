/*
 * Drives a Form_OPERS window through its widgets and checks the outcome in the grid, in the shared
 * state of m_fx.state() and in the database. Qt Test calls init() and cleanup() around each test
 * function and each of its data rows, so a test starts with a fresh session and opens its own list
 * with openList(). Filter changes go through choose(), which waits for the rows, so the grid and
 * CurrentOperation can be read straight after it. The expected operation numbers come from the SQL
 * fixtures, and the expected period from the clock that init() sets.
 */
#include "module1/module1.h"
#include "operations/form_ins_oper.h"
#include "operations/form_opers.h"
#include "operations/form_period_oper.h"
#include "operations/form_upd_oper.h"
#include "operations/temperature_window.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The operations list: its filters, period, search, delete and the picker
// modes it sets for the catalog lists.
class TestOperationsList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithReadyOperations();
    void periodFilters_data();
    void periodFilters();
    void itemInForceQueriesNothing();
    void loadedOperationRecord();
    void emptyListDisablesRowControls();
    void deleteOnlyInactive_data();
    void deleteOnlyInactive();
    void quickSearch();
    void pickerModes();
    void closingClosesItsDialogs();

private:
    Form_OPERS* openList();
    // The grid is looked up by object name on each call, so no pointer to it outlives the list of
    // one test.
    QTableView* grid(Form_OPERS* list) { return child<QTableView>(list, u"DataGrid_Opers"_s); }
    QStringList listedNumbers(Form_OPERS* list);
    void choose(Form_OPERS* list, const QString& combo, const QString& item);

    WindowFixture m_fx { u"operations_list"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s } };
};

void TestOperationsList::initTestCase()
{
    // An empty text means success. A failure here makes Qt Test skip all the test functions.
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestOperationsList::init()
{
    // Tests rely on getting the fixture data back: the "operator" row of deleteOnlyInactive()
    // deletes operation 3, and the "guest" row after it expects to list 3 again.
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Must agree with the period texts in the tests: on 15 March the period runs from 2024-03-14
    // 00:00:00, the day before, to 2024-03-15 23:59:59.
    m_fx.test().clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
}

void TestOperationsList::cleanup()
{
    m_fx.finishTest();
}

Form_OPERS* TestOperationsList::openList()
{
    return m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
}

QStringList TestOperationsList::listedNumbers(Form_OPERS* list)
{
    // Column 0 holds OP_NOMER. The texts come in row order, so comparisons check the sorting as
    // well.
    return columnTexts(grid(list), 0);
}

void TestOperationsList::choose(Form_OPERS* list, const QString& comboName, const QString& item)
{
    QVERIFY(chooseItem(list, comboName, item));
    // Rows arrive after the choice, so reading the grid without this wait could see the old ones.
    // A failed check returns only from this helper; the calling test goes on, marked as failed.
    QVERIFY(waitLoaded(list));
}

void TestOperationsList::opensWithReadyOperations()
{
    Form_OPERS* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Список заказов"_s);
    auto* states = child<QComboBox>(list, u"Combo_StatusRec"_s);
    const QStringList stateItems { u"Все"_s, u"Готов к наливу"_s, u"Отгрузка"_s, u"Закрыт"_s, u"Приостановлен"_s,
        u"Перелив"_s, u"Выбран для налива"_s };
    // Comparing the count first catches an extra item at the end, which the loop would not reach.
    QCOMPARE(states->count(), stateItems.size());
    for (int i = 0; i < stateItems.size(); ++i)
        QCOMPARE(states->itemText(i), stateItems.at(i));
    QCOMPARE(states->currentText(), u"Готов к наливу"_s);
    auto* activity = child<QComboBox>(list, u"Combo_ACTIVE"_s);
    QCOMPARE(activity->count(), 3);
    QCOMPARE(activity->itemText(2), u"Неактивные"_s);
    QCOMPARE(activity->currentText(), u"Активные"_s);

    // Ready operations of any date, active only.
    QCOMPARE(listedNumbers(list), (QStringList { u"1"_s, u"2"_s }));
    QCOMPARE(textOf(list, u"Txt_Period"_s), u"Записи за всё время"_s);
    QVERIFY(!isEnabled(list, u"Comm_PERIOD"_s));
    // The period is already set in the state although the ready filter ignores it; it takes effect
    // once a state that uses it is chosen.
    QCOMPARE(m_fx.state().OperPeriodStart, u"2024-03-14 00:00:00"_s);
    QCOMPARE(m_fx.state().OperPeriodEnd, u"2024-03-15 23:59:59"_s);

    QTableView* view = grid(list);
    QCOMPARE(view->model()->columnCount(), 23);
    QCOMPARE(view->model()->headerData(4, Qt::Horizontal).toString(), u"Задание, кг"_s);
    QCOMPARE(view->model()->headerData(12, Qt::Horizontal).toString(), u"Дата создания"_s);
    // Columns 0 to 12 show, "Дата создания" being the last of them; 13 to 22 are in the model but
    // hidden.
    for (int column = 0; column < 23; ++column)
        QCOMPARE(view->isColumnHidden(column), column >= 13);
    for (const QString& button : { u"BTN_Insert"_s, u"BTN_Update"_s, u"Comm_Delivery"_s, u"Comm_Registry"_s })
        QVERIFY2(isEnabled(list, button), qPrintable(button));
    // The current row is an active operation, and only an inactive one can be deleted.
    QVERIFY(!isEnabled(list, u"BTN_Delete"_s));
}

void TestOperationsList::periodFilters_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("activity");
    QTest::addColumn<QStringList>("numbers");
    // 4 was created at 00:00:00 of the first day and 5 at 23:59:59 of the
    // last; 6 a second after the end and 7 a second before the start.
    QTest::newRow("closed") << u"Закрыт"_s << u"Активные"_s << QStringList { u"4"_s, u"5"_s };
    // Operation 1 is ready but was created on 1 March, so the period drops it here, while the
    // ready filter alone lists it. Operation 3 is inactive and joins only in the next row.
    QTest::newRow("all states") << u"Все"_s << u"Активные"_s << QStringList { u"2"_s, u"4"_s, u"5"_s };
    QTest::newRow("all states, all operations")
        << u"Все"_s << u"Все"_s << QStringList { u"2"_s, u"3"_s, u"4"_s, u"5"_s };
    // Operation 8 is missing from the "all states" rows, which keep to the period, and shows here
    // because shipping ignores dates.
    QTest::newRow("shipping, no period") << u"Отгрузка"_s << u"Активные"_s << QStringList { u"8"_s };
}

void TestOperationsList::periodFilters()
{
    QFETCH(QString, state);
    QFETCH(QString, activity);
    QFETCH(QStringList, numbers);
    Form_OPERS* list = openList();
    choose(list, u"Combo_ACTIVE"_s, activity);
    choose(list, u"Combo_StatusRec"_s, state);
    QCOMPARE(listedNumbers(list), numbers);
    // Of the states in the data rows, only shipping goes without a period; the caption and the
    // period button must both follow that.
    const bool period = state != u"Отгрузка"_s;
    QCOMPARE(textOf(list, u"Txt_Period"_s),
        period ? u"Записи за период с 2024-03-14 00:00:00 по 2024-03-15 23:59:59"_s : u"Записи за всё время"_s);
    QCOMPARE(isEnabled(list, u"Comm_PERIOD"_s), period);
}

void TestOperationsList::itemInForceQueriesNothing()
{
    Form_OPERS* list = openList();
    // Changes the table behind the list's back: 8 is now ready, so any new query would show it.
    // Choosing the items already in force must leave 1 and 2; a real change of filter then brings
    // in both 3 and 8.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.OPERS SET OP_LSTATE = 1 WHERE OP_NOMER = 8"_s));
    choose(list, u"Combo_StatusRec"_s, u"Готов к наливу"_s);
    choose(list, u"Combo_ACTIVE"_s, u"Активные"_s);
    QCOMPARE(listedNumbers(list), (QStringList { u"1"_s, u"2"_s }));
    choose(list, u"Combo_ACTIVE"_s, u"Все"_s);
    QCOMPARE(listedNumbers(list), (QStringList { u"1"_s, u"2"_s, u"3"_s, u"8"_s }));
}

void TestOperationsList::loadedOperationRecord()
{
    Form_OPERS* list = openList();
    // A reference to the shared record, not a copy: once the filter changes it reads the new
    // current operation, so the checks on operation 1 must come before choose().
    const OperationRecord& ready = m_fx.state().CurrentOperation;
    QCOMPARE(ready.OP_NOMER, 1);
    QCOMPARE(ready.W_NOMER, u"50012343"_s);
    QCOMPARE(ready.OD_ORDER_NOMER, u"1045"_s);
    QCOMPARE(ready.OP_DISPO_DATE, u"01.03.2024 08:00"_s);
    QVERIFY(ready.OP_END_TIME.isEmpty());
    QCOMPARE(ready.OP_MASSA_SHIP, 0.0);
    QCOMPARE(ready.OP_MASSA_BRUTTO, 0.0);
    QCOMPARE(ready.OP_W_EMPTY, 23700.0);
    // Active is -1, not 1; an inactive operation has 0.
    QCOMPARE(ready.OP_IS_ACTIVE, qint16(-1));
    QCOMPARE(ready.W_SIZE, qint16(1));
    QCOMPARE(QString::number(ready.OP_ID), m_fx.db().scalar(u"SELECT OP_ID FROM dbo.OPERS WHERE OP_NOMER = 1"_s));

    choose(list, u"Combo_StatusRec"_s, u"Закрыт"_s);
    const OperationRecord& closed = m_fx.state().CurrentOperation;
    QCOMPARE(closed.OP_NOMER, 4);
    QCOMPARE(closed.OP_DISPO_DATE, u"14.03.2024 00:00"_s);
    QCOMPARE(closed.OP_END_TIME, u"14.03.2024 02:40"_s);
    QCOMPARE(closed.OP_MASSA_SHIP, 60980.0);
    // Weighed tare, shipped mass and the correction.
    QCOMPARE(closed.OP_MASSA_BRUTTO, 23800.0 + 60980.0 - 12.5);
    QCOMPARE(closed.OP_TRACK_NOMER, qint16(1));
    QCOMPARE(closed.OP_RASCH_NOMER, qint16(4));
    // The grid shows the seconds, which the record's OP_END_TIME leaves out.
    QCOMPARE(cellText(grid(list), 0, 8), u"14.03.2024 02:40:00"_s);
    // The masses read with their thousands apart; the record keeps the number.
    QCOMPARE(cellText(grid(list), 0, 6), u"60\u00a0980"_s);
    // 23800 + 60980 - 12.5 = 84767.5, written with a no-break space (U+00A0) between the
    // thousands; an ordinary space would not match.
    QCOMPARE(cellText(grid(list), 0, 7), u"84\u00a0767.5"_s);
}

void TestOperationsList::emptyListDisablesRowControls()
{
    Form_OPERS* list = openList();
    choose(list, u"Combo_StatusRec"_s, u"Перелив"_s);
    QCOMPARE(grid(list)->model()->rowCount(), 0);
    for (const QString& control :
        { u"BTN_Update"_s, u"BTN_Delete"_s, u"Comm_Delivery"_s, u"Comm_Registry"_s, u"Txt_NOMER_SEEK"_s })
        QVERIFY2(!isEnabled(list, control), qPrintable(control));
    // Creating an operation needs no current row, so this button stays enabled.
    QVERIFY(isEnabled(list, u"BTN_Insert"_s));
    // The record must be blanked with the list, or it would still hold operation 1 from the rows
    // shown before.
    QCOMPARE(m_fx.state().CurrentOperation.OP_ID, 0);
    QVERIFY(m_fx.state().CurrentOperation.W_NOMER.isEmpty());
}

void TestOperationsList::deleteOnlyInactive_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("changes");
    QTest::newRow("operator") << u"oper"_s << true;
    QTest::newRow("guest") << u"guest"_s << false;
}

void TestOperationsList::deleteOnlyInactive()
{
    QFETCH(QString, login);
    QFETCH(bool, changes);
    // Logs in before the list opens, since the rights of the user decide which of its buttons are
    // enabled.
    QVERIFY(m_fx.logIn(login).isEmpty());
    Form_OPERS* list = openList();
    choose(list, u"Combo_ACTIVE"_s, u"Все"_s);
    QCOMPARE(listedNumbers(list), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
    for (const QString& button : { u"BTN_Insert"_s, u"BTN_Update"_s, u"Comm_Delivery"_s, u"Comm_Registry"_s })
        QCOMPARE(isEnabled(list, button), changes);
    QVERIFY(!isEnabled(list, u"BTN_Delete"_s));
    // Row 2 is operation 3, the only inactive one. Making it current must refresh the record and
    // the Delete button without a reload.
    grid(list)->setCurrentIndex(grid(list)->model()->index(2, 0));
    QCOMPARE(m_fx.state().CurrentOperation.OP_IS_ACTIVE, qint16(0));
    QCOMPARE(isEnabled(list, u"BTN_Delete"_s), changes);
    if (!changes)
        return;

    // The answer is set before the click because the question comes up during it. Refusing must
    // leave the record in the table.
    m_fx.test().messages.answerNext(false);
    QVERIFY(click(list, u"BTN_Delete"_s));
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.OPERS WHERE OP_NOMER = 3"_s), u"1"_s);
    m_fx.test().messages.answerNext(true);
    QVERIFY(click(list, u"BTN_Delete"_s));
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    // One question for each click, and no further message after the deletion.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Вы хотите удалить запись?"_s);
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.OPERS WHERE OP_NOMER = 3"_s), u"0"_s);
    QCOMPARE(listedNumbers(list), (QStringList { u"1"_s, u"2"_s }));
    QCOMPARE(grid(list)->currentIndex().row(), 0);
}

void TestOperationsList::quickSearch()
{
    Form_OPERS* list = openList();
    auto* seek = child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s);
    // Only the digits stay: the Latin and Cyrillic letters, the dot and the space drop out,
    // leaving 500125. That is the start of 50012509 in row 1 but not of 50012343 in row 0, so the
    // search has to move the current row.
    typeInto(seek, u"50a0б1.2 5"_s);
    QCOMPARE(seek->text(), u"500125"_s);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));
    QCOMPARE(grid(list)->currentIndex().row(), 1);
    QCOMPARE(m_fx.state().CurrentOperation.W_NOMER, u"50012509"_s);
    QVERIFY(m_fx.test().messages.messages().isEmpty());

    // Without clearing, the new digits would be added to 500125.
    seek->clear();
    typeInto(seek, u"7301"_s);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Поиск"_s);
    QCOMPARE(shown.at(0).text, u"Указанный номер вагона не найден!"_s);
    // The earlier search left row 1 current; a failed one goes back to the first row.
    QCOMPARE(grid(list)->currentIndex().row(), 0);
    QVERIFY(!isHidden(list, u"DataGrid_Opers"_s));
}

void TestOperationsList::pickerModes()
{
    Module1& state = m_fx.state();
    QCOMPARE(state.WagonsMode, Module1::OperationPick::Unset);
    Form_OPERS* list = openList();
    // The braces copy the four modes at this moment, so each loop below builds its list anew after
    // the step it checks.
    for (Module1::OperationPick mode : { state.WagonsMode, state.ChargesMode, state.OrderDatMode, state.SealTypeMode })
        QCOMPARE(mode, Module1::OperationPick::CreateDialog);
    QVERIFY(m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s));
    for (Module1::OperationPick mode : { state.WagonsMode, state.ChargesMode, state.OrderDatMode, state.SealTypeMode })
        QCOMPARE(mode, Module1::OperationPick::EditDialog);
    // The edit dialog has not been closed by the test: the dialog opened last decides the modes.
    QVERIFY(m_fx.openDialog<Form_Ins_OPER>(list, u"BTN_Insert"_s));
    for (Module1::OperationPick mode : { state.WagonsMode, state.ChargesMode, state.OrderDatMode, state.SealTypeMode })
        QCOMPARE(mode, Module1::OperationPick::CreateDialog);
    list->close();
    // Closing leaves Browse, not the Unset found before the list was first opened.
    for (Module1::OperationPick mode : { state.WagonsMode, state.ChargesMode, state.OrderDatMode, state.SealTypeMode })
        QCOMPARE(mode, Module1::OperationPick::Browse);
}

void TestOperationsList::closingClosesItsDialogs()
{
    Form_OPERS* list = openList();
    auto* create = m_fx.openDialog<Form_Ins_OPER>(list, u"BTN_Insert"_s);
    QVERIFY(create);
    // Opens a window from the create dialog, so closing the list has to reach windows two levels
    // down.
    QVERIFY(click(create, u"Comm_Temper_Repl"_s));
    QVERIFY(openWindow<Form_Temper>());
    QVERIFY(m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s));
    // The period button is disabled for ready operations; a state that uses the period has to be
    // chosen before its dialog can open.
    choose(list, u"Combo_StatusRec"_s, u"Закрыт"_s);
    QVERIFY(m_fx.openDialog<Form_PERIOD_OPER>(list, u"Comm_PERIOD"_s));

    list->close();
    // Nothing waits here, so the dialogs must be gone by the time close() returns.
    QVERIFY(!openWindow<Form_Ins_OPER>());
    QVERIFY(!openWindow<Form_Upd_OPER>());
    QVERIFY(!openWindow<Form_Temper>());
    QVERIFY(!openWindow<Form_PERIOD_OPER>());
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestOperationsList)
#include "test_operations_list.moc"
