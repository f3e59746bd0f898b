/*
 * Drives the archive list, its period dialog and the view of one operation through their controls,
 * then compares what they show with the shared session state and the database. The clock is fixed
 * before the windows open, because the default period is counted from it. Tests open the list with
 * openList, change its range with acceptPeriod, make a row current with standOn and press the view
 * button with viewOf. The operation numbers and figures expected here come from the SQL scripts
 * named in the fixture, so the two have to change together. The last test runs an external
 * simulator against the same database and looks for its result through the same helpers.
 */
#include "archive/form_archiv.h"
#include "archive/form_period_a.h"
#include "archive/form_view_oper_a.h"
#include "core/numbers.h"
#include "module1/module1.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The archive, its period dialog and the view of one archived operation, and
// an operation loaded by the rack's simulator that reaches the archive.
class TestArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnItsDefaultPeriod();
    void viewNeedsARowAndTheRight_data();
    void viewNeedsARowAndTheRight();
    void acceptedPeriod_data();
    void acceptedPeriod();
    void quickSearch();
    void viewShowsEveryField();
    void viewLeavesNullFieldsEmpty();
    void viewHighlightsADeviationOutsideTheTolerance();
    void viewFollowsTheCurrentRow();
    void operationGoneFromTheArchive();
    void simulatedLoadingReachesTheArchive();

private:
    Form_ARCHIV* openList();
    QTableView* grid(Form_ARCHIV* list) { return child<QTableView>(list, u"DataGrid_Arch"_s); }
    QStringList listedNumbers(Form_ARCHIV* list);
    // A failed check inside this helper marks the test as failed but returns from the helper
    // alone; the calling test goes on with whatever row is current.
    void standOn(Form_ARCHIV* list, const QString& number);
    void acceptPeriod(Form_ARCHIV* list, const QString& start, const QString& end);
    // Returns null when the view button can't be clicked; otherwise the result is whatever
    // openWindow finds, so callers check it before use.
    Form_View_OPER_A* viewOf(Form_ARCHIV* list, const QString& number);

    WindowFixture m_fx { u"archive"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s, u"archive.sql"_s } };
};

// Qt Test runs this once before the first test; a failed check here keeps the tests from running
// at all.
void TestArchive::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Runs again before every test function and every data row, so a row can't lean on what an earlier
// one left open.
void TestArchive::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The default period depends on this date. 31 May has no counterpart in February, so the start
    // has to fall back to the last day of that month, the 29th in 2024; an ordinary mid-month date
    // would not exercise that.
    m_fx.test().clock.set(QDateTime(QDate(2024, 5, 31), QTime(10, 0)));
}

// Qt Test calls this after a failed test too, so the fixture gets its closing step whatever the
// outcome.
void TestArchive::cleanup()
{
    m_fx.finishTest();
}

Form_ARCHIV* TestArchive::openList()
{
    return m_fx.open<Form_ARCHIV>(ui::WindowKind::Archive);
}

QStringList TestArchive::listedNumbers(Form_ARCHIV* list)
{
    // Column 0 holds the operation number; the texts keep the grid's row order, so a position in
    // this list is also a row index.
    return columnTexts(grid(list), 0);
}

void TestArchive::standOn(Form_ARCHIV* list, const QString& number)
{
    // indexOf gives -1 for a number that isn't listed. The check stops there, as index(-1, 0)
    // would be invalid and would clear the current row instead of choosing one.
    const int row = int(listedNumbers(list).indexOf(number));
    QVERIFY2(row >= 0, qPrintable(number));
    grid(list)->setCurrentIndex(grid(list)->model()->index(row, 0));
}

// Goes through the dialog as a user would: open, fill both ends, save. Both texts are passed on
// unchecked, so callers can hand over an empty start or an oddly written date.
void TestArchive::acceptPeriod(Form_ARCHIV* list, const QString& start, const QString& end)
{
    auto* dialog = m_fx.openDialog<Form_PERIOD_A>(list, u"Comm_PERIOD"_s);
    QVERIFY(dialog);
    setTextOf(dialog, u"Txt_Start_Time"_s, start);
    setTextOf(dialog, u"Txt_End_Time"_s, end);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(!openWindow<Form_PERIOD_A>());
    // The list is queried anew for the accepted period; without this wait a caller could still
    // read the rows of the old one.
    QVERIFY(waitLoaded(list));
}

Form_View_OPER_A* TestArchive::viewOf(Form_ARCHIV* list, const QString& number)
{
    standOn(list, number);
    if (!click(list, u"BTN_View"_s))
        return nullptr;
    return openWindow<Form_View_OPER_A>();
}

// 31 May of a leap year: from 29 February to 31 March, both ends included;
// the operations not loaded yet are outside any period.
void TestArchive::opensOnItsDefaultPeriod()
{
    Form_ARCHIV* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Архив заказов"_s);
    QCOMPARE(m_fx.state().ArchivePeriodStart, u"2024-02-29 00:00:00"_s);
    QCOMPARE(m_fx.state().ArchivePeriodEnd, u"2024-03-31 23:59:59"_s);
    QCOMPARE(textOf(list, u"Txt_Period"_s), u"Записи за период с 2024-02-29 00:00:00 по 2024-03-31 23:59:59"_s);
    // Operations 10 and 11 sit exactly on the bounds: 10 ended on 29.02.2024 at 00:00:00 and 11 on
    // 31.03.2024 at 23:59:59. They would drop out first if either comparison became strict.
    QCOMPARE(listedNumbers(list), (QStringList { u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"10"_s, u"11"_s }));

    QTableView* view = grid(list);
    QCOMPARE(view->model()->columnCount(), 23);
    QCOMPARE(view->model()->headerData(8, Qt::Horizontal).toString(), u"Дата налива"_s);
    // Columns 0 to 12 are visible and 13 to 22 hidden, so inserting a column shifts this limit as
    // well as the count above.
    for (int column = 0; column < 23; ++column)
        QCOMPARE(view->isColumnHidden(column), column >= 13);
    // Opening makes the first row, operation 4, current without a click. Its id is looked up by
    // number, so the test doesn't depend on how ids were handed out.
    QCOMPARE(QString::number(m_fx.state().CurrentArchiveRow.OP_ID),
        m_fx.db().scalar(u"SELECT OP_ID FROM dbo.OPERS WHERE OP_NOMER = 4"_s));

    const std::pair<QString, QString> captions[]
        = { { u"BTN_View"_s, u"Просмотр"_s }, { u"Comm_PERIOD"_s, u"Период"_s }, { u"Label1"_s, u"№ цистерны:"_s } };
    for (const auto& [control, caption] : captions)
        QCOMPARE(textOf(list, control), caption);
    QCOMPARE(child<QWidget>(list, u"BTN_View"_s)->toolTip(), u"Просмотр текущей записи со всеми параметрами"_s);
    QCOMPARE(child<QWidget>(list, u"Comm_PERIOD"_s)->toolTip(), u"Увазать период времени"_s);
    QCOMPARE(child<QWidget>(list, u"Txt_NOMER_SEEK"_s)->toolTip(), u"Быстрый посик номера цистерны"_s);
}

void TestArchive::viewNeedsARowAndTheRight_data()
{
    // An empty periodEnd keeps the default period. The guest row separates the two conditions:
    // there is a row to search, yet the view button stays disabled for want of the right.
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("periodEnd");
    QTest::addColumn<bool>("view");
    QTest::addColumn<bool>("search");
    QTest::newRow("operator") << u"oper"_s << QString() << true << true;
    QTest::newRow("administrator") << u"admin"_s << QString() << true << true;
    QTest::newRow("guest") << u"guest"_s << QString() << false << true;
    QTest::newRow("empty period") << u"oper"_s << u"2000-01-01 00:00:00"_s << false << false;
}

void TestArchive::viewNeedsARowAndTheRight()
{
    QFETCH(QString, login);
    QFETCH(QString, periodEnd);
    QFETCH(bool, view);
    QFETCH(bool, search);
    // logIn answers with an error text, so empty means success. It comes before the list opens,
    // because the button's state is checked against the user logged in.
    QVERIFY(m_fx.logIn(login).isEmpty());
    Form_ARCHIV* list = openList();
    // A period ending on 2000-01-01 lies before all the test operations, which leaves the grid
    // empty.
    if (!periodEnd.isEmpty())
        acceptPeriod(list, u"1999-01-01 00:00:00"_s, periodEnd);
    QCOMPARE(isEnabled(list, u"BTN_View"_s), view);
    QCOMPARE(isEnabled(list, u"Txt_NOMER_SEEK"_s), search);
    // The search column doubles as "the list has a row": with no row the current record's id has
    // to be 0, otherwise it must be set.
    QCOMPARE(m_fx.state().CurrentArchiveRow.OP_ID == 0, !search);
}

void TestArchive::acceptedPeriod_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("numbers");
    // One whole day, from midnight to its last second; of the operations in the default period
    // only 4 and 7 ended on it.
    QTest::newRow("a day") << u"2024-03-14 00:00:00"_s << u"2024-03-14 23:59:59"_s << QStringList { u"4"_s, u"7"_s };
    // Those not loaded yet (1, 2, 3 and 8) have no end of loading.
    QTest::newRow("open at its start") << QString() << u"9999-12-31 23:59:59"_s
                                       << QStringList { u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"9"_s, u"10"_s, u"11"_s,
                                              u"12"_s, u"13"_s };
    // Compared as text: "2024-3" comes after every month of 2024 written with
    // two digits, and before 2025.
    QTest::newRow("no leading zeros") << u"2024-3-5 00:00:00"_s << u"2025-12-31 23:59:59"_s << QStringList { u"13"_s };
}

void TestArchive::acceptedPeriod()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, numbers);
    Form_ARCHIV* list = openList();
    auto* dialog = m_fx.openDialog<Form_PERIOD_A>(list, u"Comm_PERIOD"_s);
    QVERIFY(dialog);
    // The first dialog is opened just to read what it proposes, the period in force, and is closed
    // unsaved. acceptPeriod then opens another one for the real change.
    QCOMPARE(dialog->windowTitle(), u"Укажите период"_s);
    QCOMPARE(textOf(dialog, u"Txt_Start_Time"_s), u"2024-02-29 00:00:00"_s);
    QCOMPARE(textOf(dialog, u"Txt_End_Time"_s), u"2024-03-31 23:59:59"_s);
    dialog->close();

    acceptPeriod(list, start, end);
    QCOMPARE(listedNumbers(list), numbers);
    // Both ends are kept exactly as typed: "2024-3-5 00:00:00" is neither padded nor rejected, and
    // the caption below repeats it in the same form.
    QCOMPARE(m_fx.state().ArchivePeriodStart, start);
    QCOMPARE(m_fx.state().ArchivePeriodEnd, end);
    QCOMPARE(textOf(list, u"Txt_Period"_s), u"Записи за период с "_s + start + u" по "_s + end);

    // Reopened, the archive proposes its default period again.
    list->close();
    // Qt carries out a deferred deletion when control returns to the event loop, which doesn't
    // happen inside a test function. Sending the event by hand gets rid of the closed window
    // before the list is opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    list = openList();
    QCOMPARE(m_fx.state().ArchivePeriodStart, u"2024-02-29 00:00:00"_s);
    QCOMPARE(listedNumbers(list).size(), 6);
}

void TestArchive::quickSearch()
{
    Form_ARCHIV* list = openList();
    auto* seek = child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s);
    // The box drops what isn't a digit while typing: the Latin "a" and the Cyrillic "б" disappear
    // from "50a01б25" and "500125" is left.
    typeInto(seek, u"50a01б25"_s);
    QCOMPARE(seek->text(), u"500125"_s);
    // Return starts the search. The six digits are the beginning of a car number such as 50012509,
    // so a partial number is enough for a match.
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));
    // 5 and 11 are on this car: the first in number order.
    QCOMPARE(cellText(grid(list), grid(list)->currentIndex().row(), 0), u"5"_s);
    QCOMPARE(QString::number(m_fx.state().CurrentArchiveRow.OP_ID),
        m_fx.db().scalar(u"SELECT OP_ID FROM dbo.OPERS WHERE OP_NOMER = 5"_s));
    QVERIFY(m_fx.test().messages.messages().isEmpty());

    seek->clear();
    typeInto(seek, u"7777"_s);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Поиск"_s);
    QCOMPARE(shown.at(0).text, u"Указанный номер вагона не найден!"_s);
    // The search before this one had left operation 5, the second row, current; a failed search
    // moves back to the first row.
    QCOMPARE(grid(list)->currentIndex().row(), 0);
    // A failed search must leave the grid usable, so it is checked to be both visible and enabled
    // again after the message.
    QVERIFY(!isHidden(list, u"DataGrid_Arch"_s));
    QVERIFY(isEnabled(list, u"DataGrid_Arch"_s));

    // A new period empties the box.
    acceptPeriod(list, u"2024-03-14 00:00:00"_s, u"2024-03-14 23:59:59"_s);
    QVERIFY(seek->text().isEmpty());
}

// Operation 10 as the view shows it: number texts keep their blank, track
// and route lose it.
void TestArchive::viewShowsEveryField()
{
    const std::pair<QString, QString> fields[] = {
        { u"Txt_W_NOMER"_s, u"73014565"_s },
        { u"Txt_WAGON_TYPE"_s, u"15-1500"_s },
        { u"Txt_W_LOAD_VOL"_s, u" 138.5"_s },
        { u"Txt_W_LOAD_MASS"_s, u" 124900"_s },
        { u"Txt_CH_NOMER"_s, u"2402"_s },
        { u"Txt_P_NAME"_s, u"Топливо печное"_s },
        { u"Txt_TANK_NOMER"_s, u" 7"_s },
        { u"Txt_DENSITY15"_s, u" 870"_s },
        { u"Txt_MASSA_PRESET"_s, u" 61000"_s },
        { u"Txt_DENSITY_SET"_s, u" 845.3"_s },
        { u"Txt_TEMPER_SET"_s, u" 50.5"_s },
        { u"Txt_ORDER_NOMER"_s, u"1046"_s },
        { u"Txt_TRACK"_s, u"2"_s },
        { u"Txt_RASCH"_s, u"3"_s },
        { u"Txt_SealType"_s, u"Стержневое пломбировочное устройство"_s },
        { u"Txt_SEAL_NOMER"_s, u"А-110"_s },
        { u"Txt_SEAL_NOMER2"_s, u"А-110/2"_s },
        { u"Txt_START_TIME"_s, u"28.02.2024 23:20:00"_s },
        { u"Txt_END_TIME"_s, u"29.02.2024 00:00:00"_s },
        { u"Txt_EMPTY_REAL"_s, u" 23800"_s },
        { u"Txt_MASSA_SHIP"_s, u" 60980"_s },
        { u"Txt_VOLUME_SHIP"_s, u" 72.1"_s },
        { u"Txt_TEMPER_AVER"_s, u" 49.5"_s },
        { u"Txt_DENSITY_AVER"_s, u" 845.6"_s },
        { u"Txt_LEVEL_POS"_s, u" 151"_s },
        { u"Txt_MASSA_DELTA"_s, u" .5"_s },
        { u"Txt_VOLUME_DELTA"_s, u"-.25"_s },
        { u"Txt_L_STATE"_s, u"Закрыт"_s },
        { u"Txt_ERROR"_s, u" 7"_s },
        { u"Txt_USER_DISPO"_s, u"Операторова Анна"_s },
        { u"Txt_USER_LOAD"_s, u"Админов Илья"_s },
    };
    Form_ARCHIV* list = openList();
    Form_View_OPER_A* view = viewOf(list, u"10"_s);
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), u"Просмотр заказа из архива"_s);
    // The checks in the loop carry the control's name in their failure text, since the line number
    // alone wouldn't tell which of the fields differs.
    for (const auto& [control, text] : fields) {
        auto* box = child<QLineEdit>(view, control);
        QVERIFY(box);
        QVERIFY2(box->text() == text, qPrintable(control + u": "_s + box->text()));
        QVERIFY2(box->isReadOnly(), qPrintable(control));
        // Setting a text leaves a line edit's cursor at the end, and a long value would then show
        // its tail; position 0 keeps the beginning in sight.
        QVERIFY2(box->cursorPosition() == 0, qPrintable(control));
    }
    // Beside the shipped mass, its net with the correction against the preset.
    QCOMPARE(textOf(view, u"Label_MASSA_DIFF"_s), u"-19.5 кг (-0.03%)"_s);
    // The difference is 60980 + 0.5 - 61000 = -19.5 kg, and -19.5 / 61000 is about -0.03 %. That
    // is within the tolerance, so the label keeps its plain background.
    QVERIFY(!child<QLabel>(view, u"Label_MASSA_DIFF"_s)->autoFillBackground());
    auto* close = child<QPushButton>(view, u"Comm_Exit"_s);
    QCOMPARE(close->text(), u"Закрыть"_s);
    QCOMPARE(close->toolTip(), u"Закрыть окно"_s);
    QVERIFY(close->font().bold());
}

void TestArchive::viewLeavesNullFieldsEmpty()
{
    // Operation 11 is archived with many fields NULL. They must come out blank, as a 0 would read
    // like a measured value.
    Form_ARCHIV* list = openList();
    Form_View_OPER_A* view = viewOf(list, u"11"_s);
    QVERIFY(view);
    for (const QString& control : { u"Txt_START_TIME"_s, u"Txt_EMPTY_REAL"_s, u"Txt_MASSA_SHIP"_s, u"Txt_VOLUME_SHIP"_s,
             u"Txt_TEMPER_AVER"_s, u"Txt_DENSITY_AVER"_s, u"Txt_LEVEL_POS"_s, u"Txt_MASSA_DELTA"_s,
             u"Txt_VOLUME_DELTA"_s, u"Txt_ERROR"_s, u"Txt_SEAL_NOMER2"_s, u"Txt_USER_LOAD"_s })
        QVERIFY2(textOf(view, control).isEmpty(), qPrintable(control));
    // Without a shipped mass there is nothing to compare with the preset, so the label stays empty
    // too.
    QVERIFY(textOf(view, u"Label_MASSA_DIFF"_s).isEmpty());
    QCOMPARE(textOf(view, u"Txt_END_TIME"_s), u"31.03.2024 23:59:59"_s);
    QCOMPARE(textOf(view, u"Txt_W_NOMER"_s), u"50012509"_s);
    QCOMPARE(textOf(view, u"Txt_L_STATE"_s), u"Закрыт"_s);
    QCOMPARE(textOf(view, u"Txt_USER_DISPO"_s), u"Операторова Анна"_s);
    QVERIFY(click(view, u"Comm_Exit"_s));
    QVERIFY(!openWindow<Form_View_OPER_A>());
}

// "Просмотр" on another row shows that row in the open window; the window
// closes with the archive.
void TestArchive::viewHighlightsADeviationOutsideTheTolerance()
{
    // The archive and the operations table get the same figures so that they agree. With the
    // correction NULL the shipped mass counts alone: 61400 - 61000 = +400 kg, and 400 / 61000 is
    // about +0.66 %, beyond the tolerance.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.OPERS_ARCHIV SET OP_MASSA_SHIP = 61400, OP_MASSA_DELTA = NULL "
                              "WHERE OP_NOMER = 10; UPDATE dbo.OPERS SET OP_MASSA_SHIP = 61400, "
                              "OP_MASSA_DELTA = NULL WHERE OP_NOMER = 10"_s));
    Form_ARCHIV* list = openList();
    Form_View_OPER_A* view = viewOf(list, u"10"_s);
    QVERIFY(view);
    auto* label = child<QLabel>(view, u"Label_MASSA_DIFF"_s);
    QCOMPARE(label->text(), u"+400 кг (+0.66%)"_s);
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xa0, 0x00, 0x00));
}

void TestArchive::viewFollowsTheCurrentRow()
{
    Form_ARCHIV* list = openList();
    Form_View_OPER_A* view = viewOf(list, u"10"_s);
    QVERIFY(view);
    QCOMPARE(textOf(view, u"Txt_W_NOMER"_s), u"73014565"_s);
    // The same pointer comes back: the open window is filled again instead of a second one being
    // created.
    QCOMPARE(viewOf(list, u"11"_s), view);
    QCOMPARE(textOf(view, u"Txt_W_NOMER"_s), u"50012509"_s);
    // Operation 10 had a shipped mass and 11 has none, so this fails if a value of the previous
    // row is left standing.
    QVERIFY(textOf(view, u"Txt_MASSA_SHIP"_s).isEmpty());
    // findChildren also counts hidden windows, which openWindow alone might not reveal.
    QCOMPARE(list->findChildren<Form_View_OPER_A*>().size(), 1);

    list->close();
    QVERIFY(!openWindow<Form_View_OPER_A>());
}

void TestArchive::operationGoneFromTheArchive()
{
    Form_ARCHIV* list = openList();
    Form_View_OPER_A* view = viewOf(list, u"10"_s);
    QVERIFY(view);
    // The row is deleted after the list was loaded, so the grid still shows 11 and standOn can
    // find it although the table no longer has it.
    QVERIFY(m_fx.db().execute(u"DELETE FROM dbo.OPERS_ARCHIV WHERE OP_NOMER = 11"_s));
    standOn(list, u"11"_s);
    QVERIFY(click(list, u"BTN_View"_s));
    // The window open on operation 10 closes instead of keeping figures that don't belong to the
    // current row, and no message appears.
    QVERIFY(!openWindow<Form_View_OPER_A>());
    QVERIFY(m_fx.test().messages.messages().isEmpty());
    // Pressed once more, now with no view open: a missing operation must not open an empty window
    // either.
    QVERIFY(click(list, u"BTN_View"_s));
    QVERIFY(!openWindow<Form_View_OPER_A>());
    QVERIFY(m_fx.test().messages.messages().isEmpty());
}

// The simulator, with only the control system's rights, loads the first
// ready operation (1): it is closed with its shipped figures and journaled,
// and the archive lists it for the day its loading ended.
void TestArchive::simulatedLoadingReachesTheArchive()
{
    // The same query serves before and after the run: the state goes from 1, ready, to 3, which
    // the view shows as closed.
    const QString ready = u"SELECT OP_LSTATE FROM dbo.OPERS WHERE OP_NOMER = 1"_s;
    QCOMPARE(m_fx.db().scalar(ready), u"1"_s);
    QProcess simulator;
    // The system environment is the base, so the script still finds its programs and any
    // connection settings; the two libpq variables then choose the test database and the role.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PGDATABASE"_s, m_fx.db().name());
    environment.insert(u"PGOPTIONS"_s, u"-c role=veks_rack"_s);
    simulator.setProcessEnvironment(environment);
    // The two steps match the two "Налив" entries expected in the journal further down; changing
    // the count changes that text.
    simulator.start(u"bash"_s,
        { QStringLiteral(VEKS_RACK_SIMULATOR), u"--once"_s, u"--interval"_s, u"0"_s, u"--steps"_s, u"2"_s, u"--user"_s,
            u"oper"_s });
    // waitForFinished also returns false when the process couldn't start, so this covers a missing
    // shell as well as a run longer than a minute.
    QVERIFY(simulator.waitForFinished(60000));
    QVERIFY2(simulator.exitCode() == 0, simulator.readAllStandardError().constData());

    QCOMPARE(m_fx.db().scalar(ready), u"3"_s);
    const QString shipped = m_fx.db().scalar(u"SELECT OP_MASSA_SHIP FROM dbo.OPERS WHERE OP_NOMER = 1"_s);
    // The accepted range is above 61249 and up to 61369, the upper end included.
    QVERIFY2(shipped.toDouble() > 61369 - 120 && shipped.toDouble() <= 61369, qPrintable(shipped));
    QCOMPARE(m_fx.db().scalar(u"SELECT string_agg(Status_N, '|' ORDER BY Event_Time) FROM dbo.V_Journal_Events "
                              "WHERE OP_NOMER = 1"_s),
        u"Выбран для налива|Начало налива|Налив|Налив|Окончание налива"_s);

    // The loading ends when the simulator runs, not on the test's fixed date, so the day is read
    // back from the database.
    const QString endDay = m_fx.db().scalar(u"SELECT left(dbo.dt19(OP_END_TIME), 10) FROM dbo.OPERS "
                                            "WHERE OP_NOMER = 1"_s);
    Form_ARCHIV* list = openList();
    // The default period ends in March 2024, so the new operation must be absent until the period
    // is moved to its day.
    QVERIFY(!listedNumbers(list).contains(u"1"_s));
    acceptPeriod(list, endDay + u" 00:00:00"_s, endDay + u" 23:59:59"_s);
    QCOMPARE(listedNumbers(list), QStringList { u"1"_s });
    Form_View_OPER_A* view = viewOf(list, u"1"_s);
    QVERIFY(view);
    QCOMPARE(textOf(view, u"Txt_L_STATE"_s), u"Закрыт"_s);
    // The expected text goes through the same number formatting as the other fields; a plain
    // number would lack the leading blank.
    QCOMPARE(textOf(view, u"Txt_MASSA_SHIP"_s), core::numberText(shipped.toDouble()));
    QVERIFY(!textOf(view, u"Txt_VOLUME_SHIP"_s).isEmpty());
    QVERIFY(!textOf(view, u"Txt_START_TIME"_s).isEmpty());
    // The loading user is the one named to the simulator by --user, shown here by full name
    // instead of login.
    QCOMPARE(textOf(view, u"Txt_USER_LOAD"_s), u"Операторова Анна"_s);
}

// Q_OBJECT is used in a .cpp file, so moc's output for the class has to be included at the end,
// once the class is complete.
QTEST_MAIN(TestArchive)
#include "test_archive.moc"
