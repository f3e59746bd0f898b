/*
 * Drives the windows that create and edit an operation against a test database and checks the
 * outcome both on screen and in dbo.OPERS. A test opens the operations list, opens a dialog from
 * one of its buttons and fills controls by object name; where it saves, it goes through save(),
 * which waits for the list to reload and hands back the messages shown. All tests share one
 * WindowFixture that supplies the database, clock, message recorder and application state: it is
 * set up once, then started and finished around each test. The expectations rest on its data:
 * eight operations, of which 1 and 2 are the rows the list opens with and 4 is closed.
 */
#include "catalogs/charges/form_charges.h"
#include "catalogs/orders/form_orderdat.h"
#include "catalogs/sealtype/form_sealtype.h"
#include "catalogs/wagons/form_wagons.h"
#include "module1/module1.h"
#include "operations/form_ins_oper.h"
#include "operations/form_opers.h"
#include "operations/form_upd_oper.h"
#include "operations/temperature_window.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The create and the edit dialog of an operation with their pickers, the
// temperature windows and the preset-mass calculation.
class TestOperationDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests in the order declared, apart from these three:
    // initTestCase() runs once at the start, init() and cleanup() around each test function and
    // each data row.
    void initTestCase();
    void init();
    void cleanup();

    void createThroughThePickers();
    // A slot ending in _data is not a test itself: it fills the table of rows for the slot of the
    // same name, which then runs once per row.
    void checksBeforeSaving_data();
    void checksBeforeSaving();
    void inactiveOperationIsListedUnderInactive();
    void calculationRefused_data();
    void calculationRefused();
    void temperatureWindow();
    void temperatureOfAClosedDialogIsDiscarded();
    void editShowsEverything();
    void editUnloadedOperation();
    void editShowsShippedDeviation_data();
    void editShowsShippedDeviation();
    void editStateByName_data();
    void editStateByName();
    void editKeepsItsOperation();
    void editOfADeletedOperation();
    void editOfAnOperationTheRackChangedIsRefused();

private:
    Form_OPERS* openList();
    // The edit dialog of the closed operation 4 of the fixtures.
    Form_Upd_OPER* editClosedOperation();
    // The grid is found by its object name, so renaming it in a form breaks the tests at run time
    // and not at compile time.
    QTableView* grid(QWidget* list, const QString& name) { return child<QTableView>(list, name); }
    // Double-clicks the row of the list whose first column shows `key`.
    template <class List> void pick(const QString& gridName, const QString& key);
    QString operationField(int number, const QString& column);
    void fillCreateDialog(Form_Ins_OPER* dialog);
    // Saves and waits for the refreshed list; the messages shown meanwhile.
    QList<ui::MessageRecorder::Message> save(QWidget* dialog, Form_OPERS* list);

    // Operations hold the ids of wagons and seal types, so their script stands after those two.
    // Numbers, counts and texts expected in the tests come from these scripts and must change
    // along with them.
    WindowFixture m_fx { u"operation_dialogs"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s } };
};

void TestOperationDialogs::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestOperationDialogs::init()
{
    // Several tests count on exactly eight operations and on 9 as the next number, so each has to
    // start from unchanged data whatever the one before it saved or deleted.
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A fixed time keeps results independent of the day of the run. It lies one day after the
    // loading times of operation 4, 14.03.2024.
    m_fx.test().clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
}

void TestOperationDialogs::cleanup()
{
    m_fx.finishTest();
}

Form_OPERS* TestOperationDialogs::openList()
{
    return m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
}

Form_Upd_OPER* TestOperationDialogs::editClosedOperation()
{
    Form_OPERS* list = openList();
    auto* states = child<QComboBox>(list, u"Combo_StatusRec"_s);
    // Setting the index from code does not make a combo box emit activated(), which Qt reserves
    // for a choice by the user. The signal is therefore emitted by hand, and the list must have
    // reloaded before the edit button is pressed, or the dialog would open on a row of the
    // previous filter.
    states->setCurrentIndex(3);
    emit states->activated(3);
    if (!waitLoaded(list))
        return nullptr;
    return m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s);
}

QString TestOperationDialogs::operationField(int number, const QString& column)
{
    // A NULL comes back as the text NULL, which keeps it apart from an empty string. The column
    // name is put into the statement as it is, so it must be a literal from the test.
    return m_fx.db().scalar(
        u"SELECT coalesce(%1::text, 'NULL') FROM dbo.OPERS WHERE OP_NOMER = %2"_s.arg(column).arg(number));
}

template <class List> void TestOperationDialogs::pick(const QString& gridName, const QString& key)
{
    // The list must already have been opened, by a button of the dialog or from the main window;
    // this only looks it up. A failed check in here leaves the helper, not the test that called
    // it.
    auto* list = openWindow<List>();
    QVERIFY(waitLoaded(list));
    QTableView* view = grid(list, gridName);
    // An absent key gives -1, which the next check reports by name before the row is used.
    const int row = int(columnTexts(view, 0).indexOf(key));
    QVERIFY2(row >= 0, qPrintable(u"no row "_s + key));
    doubleClickRow(view, row);
    // Choosing a row must also close the list, so the caller carries on with the dialog alone.
    QVERIFY(!openWindow<List>());
}

QList<ui::MessageRecorder::Message> TestOperationDialogs::save(QWidget* dialog, Form_OPERS* list)
{
    // A save that never ran is reported as a message. Callers expecting silence then fail on a
    // list that is not empty, and callers expecting a refusal fail on its title or text, so
    // neither can pass by mistake.
    if (!click(dialog, u"Comm_Save"_s) || !waitLoaded(list))
        return { { u"failed"_s, u"the save did not run"_s } };
    return m_fx.test().messages.take();
}

// A car of 69800 kg, a charge of 870 kg/m3, an order, a seal type and a seal.
void TestOperationDialogs::fillCreateDialog(Form_Ins_OPER* dialog)
{
    // The values go straight into the receiving methods, without opening the lists;
    // createThroughThePickers() covers that path. The ids are looked up by number or code, so the
    // tests do not depend on how the database assigns them. Preset mass and temperature are left
    // to the caller.
    dialog->receiveWagon({ m_fx.db().scalar(u"SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'"_s), u"50012343"_s,
        u"15-1443"_s, u"72.6"_s, u"69800"_s });
    // The leading blanks in the tank and the density are deliberate: the dialog shows the same
    // texts after a choice from the list of charges.
    dialog->receiveCharge({ m_fx.db().scalar(u"SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2402'"_s), u"2402"_s,
        u"Топливо печное"_s, u" 7"_s, u" 870"_s });
    dialog->receiveOrder(
        { m_fx.db().scalar(u"SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1046"_s), u"1046"_s });
    dialog->receiveSealType(
        { m_fx.db().scalar(u"SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-1'"_s), u"Замок-пломба «Клещ-60»"_s });
    setTextOf(dialog, u"Txt_SEAL_NOMER"_s, u"С-200"_s);
}

void TestOperationDialogs::createThroughThePickers()
{
    Form_OPERS* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_OPER>(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    // The defaults of a new operation: first track, first of four choices in Combo_RASCH_NOMER,
    // active, and no car yet.
    QCOMPARE(dialog->windowTitle(), u"Создание нового заказа"_s);
    QCOMPARE(textOf(dialog, u"Combo_TRACK"_s), u"1"_s);
    QCOMPARE(textOf(dialog, u"Combo_RASCH_NOMER"_s), u"1"_s);
    QCOMPARE(child<QComboBox>(dialog, u"Combo_RASCH_NOMER"_s)->count(), 4);
    QVERIFY(isChecked(dialog, u"Check_Active"_s));
    QVERIFY(textOf(dialog, u"Txt_W_NOMER"_s).isEmpty());

    // The tank car, the charge and the order from their lists.
    QVERIFY(click(dialog, u"Comm_Select_Wagon"_s));
    pick<Form_WAGONS>(u"DataGrid_Wagons"_s, u"50012509"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_NOMER"_s), u"50012509"_s);
    QCOMPARE(textOf(dialog, u"Txt_WAGON_TYPE"_s), u"15-1443"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_LOAD_VOL"_s), u"72.6"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_LOAD_MASS"_s), u"69850"_s);
    QVERIFY(click(dialog, u"Comm_SELECT_CHARGE"_s));
    pick<Form_CHARGES>(u"DataGrid_Charges"_s, u"2402"_s);
    QCOMPARE(textOf(dialog, u"Txt_CH_NOMER"_s), u"2402"_s);
    QCOMPARE(textOf(dialog, u"Txt_P_NAME"_s), u"Топливо печное"_s);
    QCOMPARE(textOf(dialog, u"Txt_TANK_NOMER"_s), u" 7"_s);
    QCOMPARE(textOf(dialog, u"Txt_DENSITY15"_s), u" 870"_s);
    QVERIFY(click(dialog, u"Comm_SELECT_ORDER"_s));
    pick<Form_OrderDat>(u"DataGrid_OrderDat"_s, u"1046"_s);
    QCOMPARE(textOf(dialog, u"Txt_ORDER_NOMER"_s), u"1046"_s);

    // The seal type from the seal-type list, opened from the main window's
    // button as well: the mode, not the button, decides.
    QVERIFY(m_fx.open<Form_SealType>(ui::WindowKind::SealTypes));
    pick<Form_SealType>(u"DataGrid_SealType"_s, u"ЗПУ-2"_s);
    QCOMPARE(textOf(dialog, u"Txt_SealType"_s), u"Замок-пломба «Спрут-777»"_s);

    // The temperature from its window, then the calculation.
    QVERIFY(click(dialog, u"Comm_Temper_Repl"_s));
    auto* temperature = openWindow<Form_Temper>();
    QVERIFY(temperature);
    typeInto(child<QLineEdit>(temperature, u"Txt_Value"_s), u"50"_s);
    // Return in the field accepts the value just as the OK button does in temperatureWindow().
    QTest::keyClick(child<QLineEdit>(temperature, u"Txt_Value"_s), Qt::Key_Return);
    QVERIFY(!openWindow<Form_Temper>());
    QCOMPARE(textOf(dialog, u"Txt_TEMPER_SET"_s), u"50"_s);
    // A wrong mass is put in first, to show that the calculation replaces what was there.
    setTextOf(dialog, u"Txt_MASSA_PRESET"_s, u"12345"_s);
    QVERIFY(click(dialog, u"Comm_Rasch"_s));
    // The density of 870 at 15 degrees becomes 845.3 at 50 degrees. Times the permitted volume of
    // 72.6 this is 61368.78, shown as 61369, which stays below the car's limit of 69850 and so can
    // be saved.
    QCOMPARE(textOf(dialog, u"Txt_DENSITY_SET"_s), u"845.3"_s);
    QCOMPARE(textOf(dialog, u"Txt_MASSA_PRESET"_s), u"61369"_s);

    // Both values differ from the default 1, so the stored row shows that the choices were really
    // read.
    child<QComboBox>(dialog, u"Combo_TRACK"_s)->setCurrentText(u"2"_s);
    child<QComboBox>(dialog, u"Combo_RASCH_NOMER"_s)->setCurrentText(u"3"_s);
    // The blanks around the seal number must be gone in the stored row. The search text in the
    // list is there to be cleared by the save, which is checked at the end.
    setTextOf(dialog, u"Txt_SEAL_NOMER"_s, u"  С-200 "_s);
    setTextOf(list, u"Txt_NOMER_SEEK"_s, u"500"_s);
    const QList<ui::MessageRecorder::Message> shown = save(dialog, list);
    QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).text));
    QVERIFY(!openWindow<Form_Ins_OPER>());

    // The joins turn the stored ids back into the numbers chosen, so a wrong id shows up as a
    // wrong number and a missing one as no row. In SQL one NULL operand makes the whole || chain
    // NULL, hence the coalesce around the empty weight, which a new operation does not have. The
    // two bars after С-200 enclose the second seal, stored as an empty string.
    QCOMPARE(m_fx.db().scalar(u"SELECT w.W_NOMER || '|' || c.CH_NOMER || '|' || d.OD_ORDER_NOMER || '|' || s.ST_CODE "
                              "|| '|' || o.OP_TRACK_NOMER || '|' || o.OP_RASCH_NOMER || '|' || o.OP_MASSA_PRESET "
                              "|| '|' || o.OP_TEMPER_SET || '|' || o.OP_DENSITY_SET || '|' || o.OP_SEAL_NOMER "
                              "|| '|' || o.OP_SEAL_NOMER2 || '|' || o.OP_IS_ACTIVE || '|' || o.OP_LSTATE || '|' "
                              "|| coalesce(o.OP_EMPTY_REAL::text, 'NULL') "
                              "FROM dbo.OPERS o JOIN dbo.WAGONS w ON w.W_ID = o.OP_WAGON_ID "
                              "JOIN dbo.CHARGES c ON c.CH_ID = o.OP_CHARGE_ID "
                              "JOIN dbo.ORDERDAT d ON d.OD_ID = o.OP_ORDER_ID "
                              "JOIN dbo.SEALTYPE s ON s.ST_ID = o.OP_SEALTYPE_ID WHERE o.OP_NOMER = 9"_s),
        u"50012509|2402|1046|ЗПУ-2|2|3|61369|50|845.3|С-200||1|1|NULL"_s);
    auto* view = grid(list, u"DataGrid_Opers"_s);
    // The new operation is listed last, yet the current row stays the first: creating does not
    // move the selection.
    QCOMPARE(cellText(view, view->model()->rowCount() - 1, 0), u"9"_s);
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(textOf(list, u"Txt_NOMER_SEEK"_s).isEmpty());
}

void TestOperationDialogs::checksBeforeSaving_data()
{
    // Each row names the message expected, empty when the save must succeed, and whether the
    // dialog stays open. The two are separate because a refusal can close the dialog as well.
    QTest::addColumn<QString>("wagon");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("seal");
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("staysOpen");
    const QString overload = u"Превышена допустимая грузопьдъемность вагона! Исправьте заданный вес."_s;
    // The limit itself is allowed: 69800 kg in a car for 69800 kg is saved, 69801 kg is refused.
    QTest::newRow("the permitted mass") << u"50012343"_s << u"69800"_s << u"С-1"_s << u"1"_s << QString() << false;
    QTest::newRow("one kilogram more") << u"50012343"_s << u"69801"_s << u"С-1"_s << u"1"_s << overload << true;
    // With two errors at once just one message appears, and the overload comes first.
    QTest::newRow("overload before a missing seal")
        << u"50012343"_s << u"69801"_s << u"  "_s << u"1"_s << overload << true;
    QTest::newRow("a seal of blanks") << u"50012343"_s << u"60000"_s << u"   "_s << u"1"_s
                                      << u"Не все реквизиты указаны!"_s << true;
    QTest::newRow("no preset mass") << u"50012343"_s << QString() << u"С-1"_s << u"1"_s
                                    << u"Не все реквизиты указаны!"_s << true;
    // Five digits before the point and eleven after it make 16. A double is sure to keep 15
    // significant digits, so the value is refused rather than stored slightly changed.
    QTest::newRow("a preset mass of 16 digits")
        << u"50012343"_s << u"61369.00000000001"_s << u"С-1"_s << u"1"_s
        << u"Число в поле «Заданный вес [кг]» нельзя сохранить точно так, как оно введено: введите не более 15 "
           "значащих цифр!"_s
        << true;
    // The track must fit a 16-bit integer, so 40000 is stopped with a message that names the field
    // and its range.
    QTest::newRow("a track out of range")
        << u"50012343"_s << u"60000"_s << u"С-1"_s << u"40000"_s
        << u"Значение поля «Путь налива» должно быть целым числом от -32768 до 32767!"_s << true;
    // What the dialog sends unchecked is refused by the database and kept
    // for correcting; other refusals close the dialog.
    QTest::newRow("a track of letters reaches the database as 0")
        << u"50012343"_s << u"60000"_s << u"С-1"_s << u"первый"_s << u"Путь налива должен быть больше нуля!"_s << true;
    // Here the message comes with a closed dialog: no other field could make a blocked car
    // acceptable.
    QTest::newRow("a blocked car") << u"50017771"_s << u"60000"_s << u"С-1"_s << u"1"_s
                                   << u"Цистерна 50017771 заблокирована!"_s << false;
}

void TestOperationDialogs::checksBeforeSaving()
{
    QFETCH(QString, wagon);
    QFETCH(QString, preset);
    QFETCH(QString, seal);
    QFETCH(QString, track);
    QFETCH(QString, message);
    QFETCH(bool, staysOpen);
    Form_OPERS* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_OPER>(list, u"BTN_Insert"_s);
    fillCreateDialog(dialog);
    // Replaces the car set by fillCreateDialog() with the one of the row. Its permitted mass is
    // read from the database, so the overload check works with the limit stored for that car.
    dialog->receiveWagon(
        { m_fx.db().scalar(u"SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '%1'"_s.arg(wagon)), wagon, u"15-1443"_s,
            u"72.6"_s, m_fx.db().scalar(u"SELECT W_LOAD_W FROM dbo.WAGONS WHERE W_NOMER = '%1'"_s.arg(wagon)) });
    setTextOf(dialog, u"Txt_MASSA_PRESET"_s, preset);
    setTextOf(dialog, u"Txt_SEAL_NOMER"_s, seal);
    child<QComboBox>(dialog, u"Combo_TRACK"_s)->setCurrentText(track);
    const QList<ui::MessageRecorder::Message> shown = save(dialog, list);
    // Exactly one message or none: a second one following the first would be a failure too.
    QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(shown.at(0).title, u"Внимание!"_s);
        QCOMPARE(shown.at(0).text, message);
    }
    // The pointer is merely compared here, and its controls are read only when the dialog is
    // expected to be open still. In that case the mass typed must be intact, so that it can be
    // corrected.
    QCOMPARE(openWindow<Form_Ins_OPER>() == dialog, staysOpen);
    if (staysOpen)
        QCOMPARE(textOf(dialog, u"Txt_MASSA_PRESET"_s), preset);
    // The count proves that a refusal, by the dialog or by the database, leaves no row behind:
    // eight remain, and nine is right only after a silent save.
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.OPERS"_s), message.isEmpty() ? u"9"_s : u"8"_s);
}

void TestOperationDialogs::inactiveOperationIsListedUnderInactive()
{
    Form_OPERS* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_OPER>(list, u"BTN_Insert"_s);
    fillCreateDialog(dialog);
    setTextOf(dialog, u"Txt_MASSA_PRESET"_s, u"60000"_s);
    setChecked(dialog, u"Check_Active"_s, false);
    QVERIFY(save(dialog, list).isEmpty());
    QCOMPARE(operationField(9, u"OP_IS_ACTIVE"_s), u"0"_s);
    auto* view = grid(list, u"DataGrid_Opers"_s);
    // The save succeeds but the row stays out of the list, which still holds its two active
    // operations.
    QCOMPARE(view->model()->rowCount(), 2);
    auto* activity = child<QComboBox>(list, u"Combo_ACTIVE"_s);
    // As with the state filter, the signal has to be emitted by hand. After switching to index 2
    // the new operation is the last row.
    activity->setCurrentIndex(2);
    emit activity->activated(2);
    QVERIFY(waitLoaded(list));
    QCOMPARE(cellText(view, view->model()->rowCount() - 1, 0), u"9"_s);
}

// The limits are probed just outside: 653 is itself refused while 1075 would be allowed, hence 653
// and 1075.1; for the temperature, -18.1 and 150.1 lie a tenth beyond the range. An empty density
// has its own message, whereas an empty volume falls under the rule that it must be above zero.
void TestOperationDialogs::calculationRefused_data()
{
    QTest::addColumn<QString>("density15");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("message");
    const QString outside
        = u"Заданный вес не рассчитан: плотность при 15 гр.С должна быть больше 653 и не больше 1075 кг/м3!"_s;
    const QString colder = u"Заданный вес не рассчитан: температура при наливе должна быть от -18 до 150 гр.С!"_s;
    QTest::newRow("no charge chosen") << QString() << u"50"_s << u"72.6"_s
                                      << u"Сначала выберите загрузку: плотность при 15 гр.С не указана!"_s;
    QTest::newRow("653, below the table") << u"653"_s << u"50"_s << u"72.6"_s << outside;
    QTest::newRow("1075.1, above the table") << u"1075.1"_s << u"50"_s << u"72.6"_s << outside;
    QTest::newRow("-18.1 degrees, colder than the table") << u" 870"_s << u"-18.1"_s << u"72.6"_s << colder;
    QTest::newRow("150.1 degrees, hotter than the table") << u" 870"_s << u"150.1"_s << u"72.6"_s << colder;
    QTest::newRow("no car chosen") << u" 870"_s << u"50"_s << QString()
                                   << u"Заданный вес не рассчитан: допустимый объем налива цистерны должен быть больше "
                                      "нуля!"_s;
}

void TestOperationDialogs::calculationRefused()
{
    QFETCH(QString, density15);
    QFETCH(QString, temperature);
    QFETCH(QString, volume);
    QFETCH(QString, message);
    Form_OPERS* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_OPER>(list, u"BTN_Insert"_s);
    fillCreateDialog(dialog);
    // The fields are overwritten after filling, so each row spoils a single input and the message
    // can be traced to it. Setting the text directly also gets the minus of -18.1 in, which typing
    // in the temperature window would drop.
    setTextOf(dialog, u"Txt_DENSITY15"_s, density15);
    setTextOf(dialog, u"Txt_TEMPER_SET"_s, temperature);
    setTextOf(dialog, u"Txt_W_LOAD_VOL"_s, volume);
    setTextOf(dialog, u"Txt_MASSA_PRESET"_s, u"5000"_s);
    QVERIFY(click(dialog, u"Comm_Rasch"_s));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, message);
    // A refused calculation writes neither result: the mass of 5000 stays and the density stays
    // empty.
    QCOMPARE(textOf(dialog, u"Txt_MASSA_PRESET"_s), u"5000"_s);
    QVERIFY(textOf(dialog, u"Txt_DENSITY_SET"_s).isEmpty());

    // The preset mass can be typed: digits and the point only.
    auto* preset = child<QLineEdit>(dialog, u"Txt_MASSA_PRESET"_s);
    // The field still holds 5000, so it is emptied before typing. Of "-6a1.5 0" the minus, the
    // letter and the blank are dropped, leaving 61.50; the trailing zero shows that the text is
    // not reformatted as a number.
    preset->clear();
    typeInto(preset, u"-6a1.5 0"_s);
    QCOMPARE(preset->text(), u"61.50"_s);
}

void TestOperationDialogs::temperatureWindow()
{
    Form_OPERS* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_OPER>(list, u"BTN_Insert"_s);
    QVERIFY(click(dialog, u"Comm_Temper_Repl"_s));
    auto* window = openWindow<Form_Temper>();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), u"Температура"_s);
    QCOMPARE(textOf(window, u"Label1"_s), u"Введите текущую температуру продукта:"_s);
    auto* value = child<QLineEdit>(window, u"Txt_Value"_s);
    QVERIFY(value->text().isEmpty());
    // The window filters keys like the preset mass does: minus and letter are dropped, so "-6a5.5"
    // becomes 65.5.
    typeInto(value, u"-6a5.5"_s);
    QCOMPARE(value->text(), u"65.5"_s);
    // Leaving by this button discards the value, so the dialog's temperature remains empty.
    QVERIFY(click(window, u"Comm_Escape"_s));
    QVERIFY(!openWindow<Form_Temper>());
    QVERIFY(textOf(dialog, u"Txt_TEMPER_SET"_s).isEmpty());

    // Accepted as typed, not read as a number.
    QVERIFY(click(dialog, u"Comm_Temper_Repl"_s));
    // The window was closed, so the pointer has to be fetched again for the new one.
    window = openWindow<Form_Temper>();
    typeInto(child<QLineEdit>(window, u"Txt_Value"_s), u"50.5.1"_s);
    QVERIFY(click(window, u"Comm_OK"_s));
    QCOMPARE(textOf(dialog, u"Txt_TEMPER_SET"_s), u"50.5.1"_s);
    // Opened once more, the window starts with the temperature the dialog holds, not empty as it
    // did the first time.
    QVERIFY(click(dialog, u"Comm_Temper_Repl"_s));
    QCOMPARE(textOf(openWindow<Form_Temper>(), u"Txt_Value"_s), u"50.5.1"_s);
}

void TestOperationDialogs::temperatureOfAClosedDialogIsDiscarded()
{
    Form_OPERS* list = openList();
    auto* dialog = m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    QVERIFY(click(dialog, u"Comm_Temper_Repl"_s));
    // The edit dialog uses a window type of its own, so the one of the create dialog must not
    // appear.
    QVERIFY(openWindow<Form_Temper2>());
    QVERIFY(!openWindow<Form_Temper>());
    // Closing the dialog takes the temperature window with it, so no value can arrive for a dialog
    // that is gone. The stored 50 is untouched.
    QVERIFY(click(dialog, u"Comm_Exit"_s));
    QVERIFY(!openWindow<Form_Upd_OPER>());
    QVERIFY(!openWindow<Form_Temper2>());
    QCOMPARE(operationField(1, u"OP_TEMPER_SET"_s), u"50"_s);
}

void TestOperationDialogs::editShowsEverything()
{
    auto* dialog = editClosedOperation();
    QVERIFY(dialog);
    // editClosedOperation() returns just the dialog, so the list it opened is looked up here for
    // the later save.
    auto* list = openWindow<Form_OPERS>();
    QCOMPARE(dialog->windowTitle(), u"Редактирование заказа"_s);
    // The texts are compared as shown, not as numbers. Tank and density come without the leading
    // blank they have when chosen from the list, and a volume correction of 0.25 appears as .25.
    const QList<std::pair<QString, QString>> shown {
        { u"Txt_W_NOMER"_s, u"50012343"_s },
        { u"Txt_WAGON_TYPE"_s, u"15-1443"_s },
        { u"Txt_W_LOAD_VOL"_s, u"72.6"_s },
        { u"Txt_W_LOAD_MASS"_s, u"69800"_s },
        { u"Txt_CH_NOMER"_s, u"2402"_s },
        { u"Txt_P_NAME"_s, u"Топливо печное"_s },
        { u"Txt_TANK_NOMER"_s, u"7"_s },
        { u"Txt_DENSITY15"_s, u"870"_s },
        { u"Txt_MASSA_PRESET"_s, u"61000"_s },
        { u"Txt_DENSITY_SET"_s, u"845.3"_s },
        { u"Txt_TEMPER_SET"_s, u"50"_s },
        { u"Txt_ORDER_NOMER"_s, u"1045"_s },
        { u"Combo_TRACK"_s, u"1"_s },
        { u"Combo_RASCH_NOMER"_s, u"4"_s },
        { u"Txt_SealType"_s, u"Замок-пломба «Клещ-60»"_s },
        { u"Txt_SEAL_NOMER"_s, u"С-104"_s },
        { u"Txt_START_TIME"_s, u"14.03.2024 02:00:00"_s },
        { u"Txt_END_TIME"_s, u"14.03.2024 02:40:00"_s },
        { u"Txt_EMPTY_REAL"_s, u"23800"_s },
        { u"Txt_MASSA_SHIP"_s, u"60980"_s },
        { u"Txt_VOLUME_SHIP"_s, u"72.5"_s },
        { u"Txt_TEMPER_AVER"_s, u"49.5"_s },
        { u"Txt_DENSITY_AVER"_s, u"845.6"_s },
        { u"Txt_LEVEL_POS"_s, u"151"_s },
        { u"Txt_MASSA_DELTA"_s, u"-12.5"_s },
        { u"Txt_VOLUME_DELTA"_s, u".25"_s },
        { u"Combo_LSTATE"_s, u"Закрыт"_s },
        { u"Txt_ERROR"_s, u"0"_s },
    };
    // The failure message carries the name of the control and its actual text, since the loop
    // gives no other hint which entry was wrong.
    for (const auto& [control, text] : shown)
        QVERIFY2(textOf(dialog, control) == text, qPrintable(control + u": "_s + textOf(dialog, control)));
    QVERIFY(isChecked(dialog, u"Check_Active"_s));
    QCOMPARE(child<QComboBox>(dialog, u"Combo_LSTATE"_s)->count(), 6);

    // Saved unchanged but for the level, which is for information only; a
    // negative correction loaded from the database is kept.
    setTextOf(dialog, u"Txt_LEVEL_POS"_s, u"99"_s);
    // The typed level of 99 must not reach the database, where 151 stays. The other figures must
    // survive being shown and read back: .25 is stored as 0.25 again and -12.5 keeps its sign.
    QVERIFY(save(dialog, list).isEmpty());
    QCOMPARE(m_fx.db().scalar(u"SELECT OP_LEVEL_POS || '|' || OP_MASSA_DELTA || '|' || OP_VOLUM_DELTA || '|' || "
                              "OP_ERROR || '|' || OP_LSTATE FROM dbo.OPERS WHERE OP_NOMER = 4"_s),
        u"151|-12.5|0.25|0|3"_s);
    QCOMPARE(m_fx.state().CurrentOperation.OP_NOMER, 4);
}

void TestOperationDialogs::editUnloadedOperation()
{
    Form_OPERS* list = openList();
    auto* dialog = m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s);
    // What was never recorded is shown as an empty field and not as 0.
    for (const QString& control : { u"Txt_START_TIME"_s, u"Txt_END_TIME"_s, u"Txt_EMPTY_REAL"_s, u"Txt_MASSA_SHIP"_s,
             u"Txt_VOLUME_SHIP"_s, u"Txt_TEMPER_AVER"_s, u"Txt_DENSITY_AVER"_s, u"Txt_LEVEL_POS"_s,
             u"Txt_MASSA_DELTA"_s, u"Txt_VOLUME_DELTA"_s, u"Txt_ERROR"_s })
        QVERIFY2(textOf(dialog, control).isEmpty(), qPrintable(control));
    QCOMPARE(textOf(dialog, u"Combo_LSTATE"_s), u"Готов к наливу"_s);
    // Nothing shipped, no difference; nor while the loading goes on.
    QVERIFY(textOf(dialog, u"Label_MASSA_DIFF"_s).isEmpty());
    setTextOf(dialog, u"Txt_MASSA_SHIP"_s, u"20000"_s);
    QVERIFY(textOf(dialog, u"Label_MASSA_DIFF"_s).isEmpty());
    // The mass typed for the check is removed again, otherwise the save below would record it.
    setTextOf(dialog, u"Txt_MASSA_SHIP"_s, QString());

    // The empty fields go as 0, which leaves what was never recorded unrecorded.
    setTextOf(dialog, u"Txt_SEAL_NOMER2"_s, u" С-2 "_s);
    QVERIFY(save(dialog, list).isEmpty());
    // concat_ws skips NULLs, so a result of just С-2 proves that the five other columns are still
    // NULL. A stored 0 would add a part, as in "С-2|0".
    QCOMPARE(m_fx.db().scalar(u"SELECT concat_ws('|', OP_SEAL_NOMER2, OP_EMPTY_REAL, OP_MASSA_SHIP, OP_ERROR, "
                              "OP_LEVEL_POS, OP_START_TIME) FROM dbo.OPERS WHERE OP_NOMER = 1"_s),
        u"С-2"_s);
    QCOMPARE(grid(list, u"DataGrid_Opers"_s)->currentIndex().row(), 0);
}

// The closed operation: preset 61000 kg, so 305 kg at the default 0.5 %.
void TestOperationDialogs::editShowsShippedDeviation_data()
{
    // The difference is shipped mass plus correction minus preset. An empty tolerance leaves the
    // default setting in place.
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<QString>("shipped");
    QTest::addColumn<QString>("correction");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("highlighted");
    // 60980 + 12.5 - 61000 = -7.5 kg, which is -0.012 % and is shown as -0.01 %.
    QTest::newRow("as loaded, with its correction")
        << QString() << u"60980"_s << u"12.5"_s << u"-7.5 кг (-0.01%)"_s << false;
    // Exactly 305 kg does not count as outside. The next row, 305.5 kg, is 0.5008 % and also reads
    // +0.50%, yet it is highlighted: the comparison uses the exact difference, not the rounded
    // text.
    QTest::newRow("at the tolerance") << QString() << u"61305"_s << QString() << u"+305 кг (+0.50%)"_s << false;
    QTest::newRow("just outside, over") << QString() << u"61305.5"_s << QString() << u"+305.5 кг (+0.50%)"_s << true;
    QTest::newRow("just outside, under") << QString() << u"60694"_s << QString() << u"-306 кг (-0.50%)"_s << true;
    // Shipped mass alone is 200 kg over and would pass; with the correction of 106 it is 306 kg,
    // above the 305 allowed.
    QTest::newRow("outside, the correction counted")
        << QString() << u"61200"_s << u"106"_s << u"+306 кг (+0.50%)"_s << true;
    // At 1 % the limit is 610 kg, so 400 kg stays plain although it would be highlighted at the
    // default.
    QTest::newRow("inside a site's 1 %") << u"1"_s << u"61400"_s << QString() << u"+400 кг (+0.66%)"_s << false;
}

void TestOperationDialogs::editShowsShippedDeviation()
{
    QFETCH(QString, tolerance);
    QFETCH(QString, shipped);
    QFETCH(QString, correction);
    QFETCH(QString, shown);
    QFETCH(bool, highlighted);
    // The setting is changed before any window opens, so list and dialog start with the new
    // tolerance.
    if (!tolerance.isEmpty())
        QVERIFY(m_fx.db().execute(
            u"UPDATE dbo.SETTINGS SET S_VALUE = %1 WHERE S_NAME = 'SHIPPED_TOLERANCE_PERCENT'"_s.arg(tolerance)));
    auto* dialog = editClosedOperation();
    QVERIFY(dialog);
    // Before anything is typed the stored figures apply: 60980 - 12.5 - 61000 = -32.5 kg, or
    // -0.053 %.
    QCOMPARE(textOf(dialog, u"Label_MASSA_DIFF"_s), u"-32.5 кг (-0.05%)"_s);
    // It follows what the dispatcher types.
    setTextOf(dialog, u"Txt_MASSA_SHIP"_s, shipped);
    // Mass and correction are both set before the label is read, since the expected text takes in
    // the two together. Nothing is saved: the label follows the fields.
    setTextOf(dialog, u"Txt_MASSA_DELTA"_s, correction);
    auto* label = child<QLabel>(dialog, u"Label_MASSA_DIFF"_s);
    QCOMPARE(label->text(), shown);
    // Highlighting consists of a filled background and dark red text, and the two must switch
    // together.
    QCOMPARE(label->autoFillBackground(), highlighted);
    QCOMPARE(label->palette().color(QPalette::WindowText) == QColor(0xa0, 0x00, 0x00), highlighted);
}

void TestOperationDialogs::editStateByName_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("closed") << u"Закрыт"_s << u"3"_s << QString();
    QTest::newRow("selected for loading") << u"Выбран для налива"_s << u"6"_s << QString();
    // The stored value expected here is the state operation 2 had already: a refused save leaves
    // it at 1.
    QTest::newRow("a name of none") << u"Налит"_s << u"1"_s << u"Состояние заказа указано неверно!"_s;
}

void TestOperationDialogs::editStateByName()
{
    QFETCH(QString, state);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    Form_OPERS* list = openList();
    auto* view = grid(list, u"DataGrid_Opers"_s);
    // The second row is operation 2. It has to be current before the dialog opens, because the
    // dialog edits the current row.
    view->setCurrentIndex(view->model()->index(1, 0));
    auto* dialog = m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s);
    // A name outside the list can be entered this way only in an editable combo box; otherwise Qt
    // would ignore the text and the old state would be saved.
    child<QComboBox>(dialog, u"Combo_LSTATE"_s)->setCurrentText(state);
    const QList<ui::MessageRecorder::Message> shown = save(dialog, list);
    QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(shown.at(0).text, message);
    QCOMPARE(operationField(2, u"OP_LSTATE"_s), stored);
    // A name of none goes as 0: refused, and kept for correcting.
    QCOMPARE(openWindow<Form_Upd_OPER>() == dialog, !message.isEmpty());
    // Moved out of "Готов к наливу": no row stands for it.
    if (message.isEmpty()) {
        // The list still shows operations ready for loading, so the changed one drops out.
        // Selecting a neighbour instead would let the next edit hit another operation; the current
        // operation is cleared and the button disabled.
        QCOMPARE(view->currentIndex().row(), -1);
        QCOMPARE(m_fx.state().CurrentOperation.OP_ID, 0);
        QVERIFY(!isEnabled(list, u"BTN_Update"_s));
    } else {
        // After a refusal the row is still there and remains current, in the grid as well as in
        // the application state.
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(m_fx.state().CurrentOperation.OP_NOMER, 2);
    }
}

void TestOperationDialogs::editKeepsItsOperation()
{
    Form_OPERS* list = openList();
    auto* view = grid(list, u"DataGrid_Opers"_s);
    view->setCurrentIndex(view->model()->index(1, 0));
    auto* dialog = m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s);
    QCOMPARE(textOf(dialog, u"Txt_SEAL_NOMER"_s), u"С-102"_s);
    // The selection moves to operation 1 while the dialog for operation 2 is open. The save must
    // follow the dialog: 2 gets the new seal, 1 keeps its own.
    view->setCurrentIndex(view->model()->index(0, 0));
    setTextOf(dialog, u"Txt_SEAL_NOMER"_s, u"С-902"_s);
    setTextOf(list, u"Txt_NOMER_SEEK"_s, u"5001"_s);
    QVERIFY(save(dialog, list).isEmpty());
    QCOMPARE(operationField(2, u"OP_SEAL_NOMER"_s), u"С-902"_s);
    QCOMPARE(operationField(1, u"OP_SEAL_NOMER"_s), u"С-101"_s);
    // The save also brings the selection back to the operation that was edited, and clears the
    // search text.
    QCOMPARE(view->currentIndex().row(), 1);
    QCOMPARE(m_fx.state().CurrentOperation.OP_NOMER, 2);
    QVERIFY(textOf(list, u"Txt_NOMER_SEEK"_s).isEmpty());
}

void TestOperationDialogs::editOfADeletedOperation()
{
    Form_OPERS* list = openList();
    // The row is deleted behind the list, which still shows it as current. The edit button then
    // opens no dialog and shows no message.
    QVERIFY(m_fx.db().execute(u"DELETE FROM dbo.OPERS WHERE OP_NOMER = 1"_s));
    QVERIFY(click(list, u"BTN_Update"_s));
    QVERIFY(!openWindow<Form_Upd_OPER>());
    QVERIFY(m_fx.test().messages.messages().isEmpty());
}

// The rack starts loading the car while its edit dialog is open: the dialog
// holds the state and the empty figures it read, and a save would write them
// over the rack's.
void TestOperationDialogs::editOfAnOperationTheRackChangedIsRefused()
{
    Form_OPERS* list = openList();
    auto* dialog = m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    QCOMPARE(textOf(dialog, u"Txt_SEAL_NOMER"_s), u"С-101"_s);
    // The literals join into one text before arg() runs, so %1 becomes the user id in both places.
    // The three calls run in the order of a real loading and leave state 2, an empty weight of
    // 23800 and 20000 kg shipped, none of which the open dialog has seen.
    QVERIFY(m_fx.db().executeAsRack(
        u"SELECT * FROM dbo.rack_select_for_loading(1, %1); "
        "SELECT * FROM dbo.rack_start_loading(1, %1, 23800); "
        "SELECT * FROM dbo.rack_loading_progress(1, 20000, 23.5, 50, 850)"_s.arg(m_fx.state().UserId)));
    QCOMPARE(operationField(1, u"OP_LSTATE"_s), u"2"_s);
    // A harmless change to a different field: the save must be refused because the operation
    // changed, even though the rack did not touch this seal.
    setTextOf(dialog, u"Txt_SEAL_NOMER2"_s, u"С-901"_s);

    const QList<ui::MessageRecorder::Message> shown = save(dialog, list);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text,
        u"Заказ № 1 изменен после того, как его открыли для редактирования (системой налива или другим "
        "пользователем). Изменения не сохранены: откройте заказ снова."_s);
    // The rack's figures must stand as they were, and the second seal must still be an empty
    // string, since the refusal covers the whole save and not just the conflicting fields.
    QCOMPARE(operationField(1, u"OP_LSTATE"_s), u"2"_s);
    QCOMPARE(operationField(1, u"OP_EMPTY_REAL"_s), u"23800"_s);
    QCOMPARE(operationField(1, u"OP_MASSA_SHIP"_s), u"20000"_s);
    QCOMPARE(operationField(1, u"OP_SEAL_NOMER2"_s), QString());
    // The dialog closes, since the figures it holds are outdated; opening it again reads the
    // current ones.
    QVERIFY(!openWindow<Form_Upd_OPER>());
}

// Supplies main() with an application object for the widgets. The .moc include after it is needed
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestOperationDialogs)
#include "test_operation_dialogs.moc"
