/*
 * Runs the tank-car list and its create and edit dialog as a user would, by clicking, typing and
 * choosing filters, against a real test database. A test opens the list through the window fixture
 * and acts on named widgets. After an action that may query, it waits for the list to load and
 * only then compares the grid, the shared module state, the recorded messages and the table
 * itself. Expected rows come from a small register of five cars, three active and two blocked.
 * Tests that change the table behind the list's back use the stale rows to tell whether a query
 * was sent.
 */
#include "catalogs/wagons/form_ins_upd_wagons.h"
#include "catalogs/wagons/form_wagons.h"
#include "catalogs/wagontype/form_wagontype.h"
#include "module1/module1.h"
#include "operation_dialog_stub.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What the tank-car register does beyond the catalog pattern.
class TestCatalogWagons : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name: initTestCase runs once, while init and cleanup surround
    // each test, and each data row of a test that has a _data slot.
    void initTestCase();
    void init();
    void cleanup();

    void opensWithActiveCars();
    void filters_data();
    void filters();
    void numberSearchThenCreate();
    void numberSearchFindingNothing();
    void pastedControlCharacterIsRefused();
    void emptyNumberSearch();
    void searchBoxTakesOnlyDigits();
    void deleteOnlyBlockedCars_data();
    void deleteOnlyBlockedCars();
    void checkDigitComesFirst();
    void typePickerFillsTheDialog();
    void editKeepsTheCertificate();
    void calculateGrossWeightWithoutBlank();
    void numberBoxTakesOnlyDigits();
    void thousandsOfCars();
    void pickForOperationDialogs_data();
    void pickForOperationDialogs();

private:
    // Opens the list through the fixture. Tests that need another login or pick mode must set it
    // before this call.
    Form_WAGONS* openList();
    Form_Ins_Upd_Wagons* openDialog(Form_WAGONS* list, const QString& button);
    QTableView* grid(Form_WAGONS* list) { return child<QTableView>(list, u"DataGrid_Wagons"_s); }
    // The car numbers in the order the grid shows them, so comparisons check sorting as well as
    // content.
    QStringList listedNumbers(Form_WAGONS* list);
    // Chooses a filter by its visible text and waits for the load. A failed check in this helper
    // or in searchNumber leaves only the helper: the calling test is marked failed but runs on.
    void chooseFilter(Form_WAGONS* list, const QString& item);
    void searchNumber(Form_WAGONS* list, const QString& digits);

    // No test here puts back the cars it inserts, changes or deletes, yet the others count on the
    // same five at their start. That rests on the fixture calls in init and cleanup.
    WindowFixture m_fx { u"catalog_wagons"_s, { u"users.sql"_s, u"wagons.sql"_s } };
};

// The fixture reports trouble as text, and an empty string means success. If this check fails, Qt
// Test runs none of the tests.
void TestCatalogWagons::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogWagons::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Runs after a failed test too, so windows and data are handed back to the fixture even when a
// check returned early.
void TestCatalogWagons::cleanup()
{
    m_fx.finishTest();
}

Form_WAGONS* TestCatalogWagons::openList()
{
    return m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
}

Form_Ins_Upd_Wagons* TestCatalogWagons::openDialog(Form_WAGONS* list, const QString& button)
{
    return m_fx.openDialog<Form_Ins_Upd_Wagons>(list, button);
}

QStringList TestCatalogWagons::listedNumbers(Form_WAGONS* list)
{
    // Column 0 holds the car number.
    return columnTexts(grid(list), 0);
}

void TestCatalogWagons::chooseFilter(Form_WAGONS* list, const QString& item)
{
    QVERIFY(chooseItem(list, u"Combo_ACTIVE"_s, item));
    QVERIFY(waitLoaded(list));
}

// Types the digits key by key, so the box's own key filter applies, and starts the search with
// Enter. An empty string is a valid input: it leaves the box cleared and still presses Enter.
void TestCatalogWagons::searchNumber(Form_WAGONS* list, const QString& digits)
{
    auto* seek = child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s);
    QVERIFY(seek);
    seek->clear();
    typeInto(seek, digits);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));
}

void TestCatalogWagons::opensWithActiveCars()
{
    // Starts from the other mode, so that both the switch made by opening the list and the return
    // made by closing it can be seen.
    m_fx.state().WagonTypeMode = Module1::WagonTypePick::Browse;
    Form_WAGONS* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Список цистерн"_s);
    auto* combo = child<QComboBox>(list, u"Combo_ACTIVE"_s);
    QCOMPARE(combo->count(), 4);
    const QStringList items { u"Все записи"_s, u"Активные"_s, u"Блокированные"_s, u"по номеру вагона"_s };
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(combo->itemText(i), items.at(i));
    QCOMPARE(combo->currentText(), u"Активные"_s);
    QCOMPARE(listedNumbers(list), (QStringList { u"50012343"_s, u"50012509"_s, u"73014565"_s }));
    // The stored filter is one more than the combo's index: the second item gives 2, and the
    // search by number, the fourth item, gives 4.
    QCOMPARE(m_fx.state().WagonActiveFilter, qint16(2));
    QCOMPARE(m_fx.state().WagonTypeMode, Module1::WagonTypePick::WagonDialog);

    QTableView* view = grid(list);
    QCOMPARE(view->model()->columnCount(), 15);
    QCOMPARE(view->model()->headerData(8, Qt::Horizontal).toString(), u"Блокировка"_s);
    // The last five of the fifteen columns stay in the model but out of the user's sight.
    for (int hidden = 10; hidden < 15; ++hidden)
        QVERIFY(view->isColumnHidden(hidden));

    // The first row becomes current as soon as the list is read, without a click, and its values
    // are copied into the shared state.
    const WagonRecord& record = m_fx.state().CurrentWagon;
    QCOMPARE(record.W_NOMER, u"50012343"_s);
    QCOMPARE(record.WT_CODE, u"15-1443"_s);
    QCOMPARE(record.W_LOAD_VOL, 72.6);
    QCOMPARE(record.W_SIZE, qint16(1));
    QCOMPARE(record.W_COMMENT, u"после ремонта"_s);
    QCOMPARE(record.W_PASS_NOMER, u"П-101"_s);
    QCOMPARE(record.W_ZEUGN_NOMER, u"С-1"_s);
    // An active car is -1 in this record but 1 in the table, as editKeepsTheCertificate reads it
    // back. A blocked car is 0 in both.
    QCOMPARE(record.W_KEY_ACTIVE, qint16(-1));
    QCOMPARE(QString::number(record.W_TYPE_ID),
        m_fx.db().scalar(u"SELECT WT_ID FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1443'"_s));

    list->close();
    QCOMPARE(m_fx.state().WagonTypeMode, Module1::WagonTypePick::Browse);
}

// The active filter has no row here because the list opens with it, and choosing the filter in
// force queries nothing.
void TestCatalogWagons::filters_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("all") << u"Все записи"_s
                         << QStringList { u"50012343"_s, u"50012509"_s, u"50017771"_s, u"73014565"_s, u"76543214"_s };
    QTest::newRow("blocked") << u"Блокированные"_s << QStringList { u"50017771"_s, u"76543214"_s };
    // No digits have been searched yet, so the filter by number has nothing to narrow the list
    // with.
    QTest::newRow("by number right after opening lists every car")
        << u"по номеру вагона"_s
        << QStringList { u"50012343"_s, u"50012509"_s, u"50017771"_s, u"73014565"_s, u"76543214"_s };
}

void TestCatalogWagons::filters()
{
    QFETCH(QString, item);
    QFETCH(QStringList, numbers);
    Form_WAGONS* list = openList();
    chooseFilter(list, item);
    QCOMPARE(listedNumbers(list), numbers);
    QCOMPARE(m_fx.state().CurrentWagon.W_NOMER, numbers.first());

    // The filter in force chosen again queries nothing: a car added by another
    // workstation stays unseen; "by number" always queries.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.WAGONS SET W_KEY_ACTIVE = 0 WHERE W_NOMER = '73014565'"_s));
    // The car just blocked tells the cases apart. Under the blocked filter a new query would add
    // it, so its absence proves that none was sent. Under the filters that show the whole register
    // it is listed whatever its state.
    chooseFilter(list, item);
    const bool requeries = item == u"по номеру вагона"_s;
    QCOMPARE(listedNumbers(list).contains(u"73014565"_s), item != u"Блокированные"_s || requeries);
    // A change of filter does query: the blocked car drops out and two of the three active ones
    // remain.
    chooseFilter(list, u"Активные"_s);
    QCOMPARE(listedNumbers(list), (QStringList { u"50012343"_s, u"50012509"_s }));
}

void TestCatalogWagons::numberSearchThenCreate()
{
    Form_WAGONS* list = openList();
    searchNumber(list, u"5001"_s);
    QCOMPARE(textOf(list, u"Combo_ACTIVE"_s), u"по номеру вагона"_s);
    QCOMPARE(m_fx.state().WagonActiveFilter, qint16(4));
    // The digits match the start of the number, and the search looks past the active filter:
    // 50017771 is blocked and still found.
    QCOMPARE(listedNumbers(list), (QStringList { u"50012343"_s, u"50012509"_s, u"50017771"_s }));
    QCOMPARE(textOf(list, u"Txt_NOMER_SEEK"_s), u"5001"_s);

    Form_Ins_Upd_Wagons* dialog = openDialog(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Создание цистерны"_s);
    // The digits searched for are carried into the new car's number box, so a user who did not
    // find a car need not type them again.
    QCOMPARE(textOf(dialog, u"Txt_W_NOMER"_s), u"5001"_s);
    QVERIFY(textOf(dialog, u"Txt_WT_CODE"_s).isEmpty());
    QVERIFY(isChecked(dialog, u"Opt_W_SIZE4"_s));
    // The box reads the opposite of its name: checked means blocked. A new car therefore starts as
    // active.
    QVERIFY(!isChecked(dialog, u"Check_W_KEY_ACTIVE"_s));

    // Another filter empties the searched digits again.
    dialog->close();
    chooseFilter(list, u"Все записи"_s);
    QVERIFY(m_fx.state().WagonNumberFilter.isEmpty());
    QVERIFY(textOf(list, u"Txt_NOMER_SEEK"_s).isEmpty());
}

// An empty result is no error and shows no message. It disables the search box along with the edit
// and delete buttons, so the way back is another filter, which enables the box again once there
// are rows.
void TestCatalogWagons::numberSearchFindingNothing()
{
    Form_WAGONS* list = openList();
    searchNumber(list, u"9999"_s);
    QCOMPARE(grid(list)->model()->rowCount(), 0);
    QVERIFY(!isEnabled(list, u"Txt_NOMER_SEEK"_s));
    QVERIFY(!isEnabled(list, u"BTN_Update"_s));
    QVERIFY(!isEnabled(list, u"BTN_Delete"_s));
    QVERIFY(m_fx.test().messages.messages().isEmpty());

    chooseFilter(list, u"Блокированные"_s);
    QCOMPARE(grid(list)->model()->rowCount(), 2);
    QVERIFY(isEnabled(list, u"Txt_NOMER_SEEK"_s));
}

void TestCatalogWagons::pastedControlCharacterIsRefused()
{
    Form_WAGONS* list = openList();
    auto* seek = child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s);
    QVERIFY(seek);
    // Pasted text is not filtered by the keys: the list must refuse it itself.
    seek->setText(u"5001"_s + QChar(0) + u"2343"_s);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text,
        u"Текст содержит недопустимые символы (управляющие, скрытые или неполные символы Юникода)!"_s);
    // The refused search leaves the list empty instead of keeping the three cars shown before, so
    // no row is left to edit.
    QCOMPARE(grid(list)->model()->rowCount(), 0);
    QVERIFY(!isEnabled(list, u"BTN_Update"_s));
}

// An empty search means the whole register, and the combo moves from the active filter to the one
// for all records to say so.
void TestCatalogWagons::emptyNumberSearch()
{
    Form_WAGONS* list = openList();
    auto* combo = child<QComboBox>(list, u"Combo_ACTIVE"_s);
    searchNumber(list, QString());
    QCOMPARE(combo->currentText(), u"Все записи"_s);
    QCOMPARE(grid(list)->model()->rowCount(), 5);

    // With every car listed already, nothing is queried.
    QVERIFY(m_fx.db().execute(u"DELETE FROM dbo.WAGONS WHERE W_NOMER = '76543214'"_s));
    searchNumber(list, QString());
    // The car deleted above is still counted. A query would have given four rows.
    QCOMPARE(grid(list)->model()->rowCount(), 5);
}

void TestCatalogWagons::searchBoxTakesOnlyDigits()
{
    Form_WAGONS* list = openList();
    auto* seek = child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s);
    // A Latin letter, a Cyrillic letter, a space and a dot are dropped one by one, and the digits
    // around them stay in order.
    typeInto(seek, u"5a0б0 1."_s);
    QCOMPARE(seek->text(), u"5001"_s);
}

// The two flags tell whether the delete button is enabled on an active and on a blocked car. Even
// the operator may not delete an active one.
void TestCatalogWagons::deleteOnlyBlockedCars_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("onActive");
    QTest::addColumn<bool>("onBlocked");
    QTest::newRow("operator") << u"oper"_s << false << true;
    QTest::newRow("guest") << u"guest"_s << false << false;
}

void TestCatalogWagons::deleteOnlyBlockedCars()
{
    QFETCH(QString, login);
    QFETCH(bool, onActive);
    QFETCH(bool, onBlocked);
    // The login comes before the list is opened, so the buttons are judged by this user's rights.
    QVERIFY(m_fx.logIn(login).isEmpty());
    Form_WAGONS* list = openList();
    chooseFilter(list, u"Все записи"_s);
    auto* remove = child<QPushButton>(list, u"BTN_Delete"_s);
    QTableView* view = grid(list);
    // With all records shown, row 0 is the active 50012343 and row 2 the blocked 50017771.
    view->setCurrentIndex(view->model()->index(0, 0));
    QCOMPARE(remove->isEnabled(), onActive);
    view->setCurrentIndex(view->model()->index(2, 0));
    QCOMPARE(m_fx.state().CurrentWagon.W_NOMER, u"50017771"_s);
    QCOMPARE(m_fx.state().CurrentWagon.W_KEY_ACTIVE, qint16(0));
    QCOMPARE(remove->isEnabled(), onBlocked);
    // Editing needs only the right to change data, which the operator has and the guest lacks, so
    // the flag for the blocked car serves here too.
    QCOMPARE(isEnabled(list, u"BTN_Update"_s), onBlocked);

    if (onBlocked) {
        // The answer to the confirmation is prepared first, since the click below raises the
        // question.
        m_fx.test().messages.answerNext(true);
        QVERIFY(click(list, u"BTN_Delete"_s));
        QVERIFY(waitLoaded(list));
        QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.WAGONS WHERE W_NOMER = '50017771'"_s), u"0"_s);
        QCOMPARE(grid(list)->model()->rowCount(), 4);
    }
}

// Two faults are present at once, a wrong number and empty required fields, and only the number is
// reported. Once the number is right, the same save reports the missing fields. Neither attempt
// closes the dialog or stores a car.
void TestCatalogWagons::checkDigitComesFirst()
{
    Form_WAGONS* list = openList();
    Form_Ins_Upd_Wagons* dialog = openDialog(list, u"BTN_Insert"_s);
    auto* number = child<QLineEdit>(dialog, u"Txt_W_NOMER"_s);
    // The register holds 50012343, so 3 is the check digit for 5001234 and the 0 typed here cannot
    // be right.
    typeInto(number, u"50012340"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Номер цистерны введен некорректно!"_s);
    QCOMPARE(openWindow<Form_Ins_Upd_Wagons>(), dialog);

    // setText goes around the key filter, so the blanks do reach the dialog. The number passes in
    // spite of them, because the next message is about other fields.
    number->setText(u" 50012608 "_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, u"Не все реквизиты указаны!"_s);
    QCOMPARE(openWindow<Form_Ins_Upd_Wagons>(), dialog);
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.WAGONS"_s), u"5"_s);
}

// Follows a new car from the type picker to the table: the picked type fills in the weights,
// volumes and size, and the save stores them.
void TestCatalogWagons::typePickerFillsTheDialog()
{
    Form_WAGONS* list = openList();
    Form_Ins_Upd_Wagons* dialog = openDialog(list, u"BTN_Insert"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_W_NOMER"_s), u"50012608"_s);

    QVERIFY(click(dialog, u"Comm_Select_WT"_s));
    auto* types = openWindow<Form_WagonType>();
    QVERIFY(waitLoaded(types));
    QVERIFY(!isHidden(types, u"Comm_Select"_s));
    auto* typeGrid = child<QTableView>(types, u"DataGrid_WagonType"_s);
    QCOMPARE(cellText(typeGrid, 1, 1), u"15-1500"_s);
    // A double click picks the type and closes the picker, like its select button.
    doubleClickRow(typeGrid, 1);

    QVERIFY(!openWindow<Form_WagonType>());
    QCOMPARE(textOf(dialog, u"Txt_WT_CODE"_s), u"15-1500"_s);
    // Only the picker fills the type: read-only, and filled in to the eye,
    // not greyed out.
    auto* code = child<QLineEdit>(dialog, u"Txt_WT_CODE"_s);
    QVERIFY(code->isEnabled() && code->isReadOnly());
    QCOMPARE(code->palette().color(QPalette::Base), code->palette().color(QPalette::Window));
    QCOMPARE(code->palette().color(QPalette::Text), dialog->palette().color(QPalette::Text));
    QCOMPARE(textOf(dialog, u"Txt_W_TYPE_ID"_s),
        m_fx.db().scalar(u"SELECT WT_ID FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1500'"_s));
    QCOMPARE(textOf(dialog, u"Txt_W_EMPTY_W"_s), u"48800"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_LOAD_W"_s), u"125000"_s);
    // The type's own figure, not a sum: 48800 and 125000 would give 173800.
    QCOMPARE(textOf(dialog, u"Txt_W_MAX_W"_s), u"188000"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_VOLUME"_s), u"140"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_LOAD_VOL"_s), u"138.5"_s);
    QVERIFY(isChecked(dialog, u"Opt_W_SIZE8"_s));

    // A blocked car saved while the list shows active ones: no current row.
    setChecked(dialog, u"Check_W_KEY_ACTIVE"_s, true);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    QVERIFY(!openWindow<Form_Ins_Upd_Wagons>());
    // The brackets prove that the certificate number is stored as an empty string. With a NULL,
    // PostgreSQL would make the whole joined text NULL.
    QCOMPARE(
        m_fx.db().scalar(u"SELECT W_SIZE || ' ' || W_KEY_ACTIVE || ' ' || W_LOAD_VOL || ' [' || W_ZEUGN_NOMER || ']' "
                         "FROM dbo.WAGONS WHERE W_NOMER = '50012608'"_s),
        u"3 0 138.5 []"_s);
    // The new car is outside the active filter and has no row to select. The list then selects
    // nothing at all, clears the shared record and disables the search box, though it still shows
    // cars.
    QCOMPARE(grid(list)->currentIndex().row(), -1);
    QVERIFY(!isEnabled(list, u"Txt_NOMER_SEEK"_s));
    QVERIFY(m_fx.state().CurrentWagon.W_NOMER.isEmpty());
}

// The test never touches the certificate number, yet the save must write it back unchanged. It
// also checks that the save goes to the car the dialog was opened for, not to the one current at
// that moment.
void TestCatalogWagons::editKeepsTheCertificate()
{
    Form_WAGONS* list = openList();
    Form_Ins_Upd_Wagons* dialog = openDialog(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Изменение цистерны"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_NOMER"_s), u"50012343"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_PASS_NOMER"_s), u"П-101"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_COMMENT"_s), u"после ремонта"_s);
    QCOMPARE(textOf(dialog, u"Txt_W_LOAD_VOL"_s), u"72.6"_s);
    QVERIFY(!isChecked(dialog, u"Check_W_KEY_ACTIVE"_s));

    // Another car becomes current meanwhile; the dialog keeps its own.
    grid(list)->setCurrentIndex(grid(list)->model()->index(2, 0));
    setTextOf(dialog, u"Txt_W_COMMENT"_s, u"  осмотрена  "_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    // The comment is stored without the blanks around it, the certificate is kept, and the
    // unchecked box is written as 1, active.
    QCOMPARE(m_fx.db().scalar(u"SELECT W_COMMENT || '|' || W_ZEUGN_NOMER || '|' || W_KEY_ACTIVE FROM dbo.WAGONS "
                              "WHERE W_NOMER = '50012343'"_s),
        u"осмотрена|С-1|1"_s);
    QCOMPARE(m_fx.db().scalar(u"SELECT W_COMMENT FROM dbo.WAGONS WHERE W_NOMER = '73014565'"_s), QString());
    // The save also moves the selection back from 73014565 to the edited car.
    QCOMPARE(m_fx.state().CurrentWagon.W_NOMER, u"50012343"_s);
}

// The gross weight is the sum of the two boxes, 23700 + 69800 = 93500, and needs neither a number
// nor a type. The exact comparison would fail on a leading blank.
void TestCatalogWagons::calculateGrossWeightWithoutBlank()
{
    Form_WAGONS* list = openList();
    Form_Ins_Upd_Wagons* dialog = openDialog(list, u"BTN_Insert"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_W_EMPTY_W"_s), u"23700"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_W_LOAD_W"_s), u"69800"_s);
    QVERIFY(click(dialog, u"Comm_CALC"_s));
    QCOMPARE(textOf(dialog, u"Txt_W_MAX_W"_s), u"93500"_s);
}

void TestCatalogWagons::numberBoxTakesOnlyDigits()
{
    Form_WAGONS* list = openList();
    Form_Ins_Upd_Wagons* dialog = openDialog(list, u"BTN_Insert"_s);
    auto* number = child<QLineEdit>(dialog, u"Txt_W_NOMER"_s);
    typeInto(number, u"50a0.1 2-3"_s);
    QCOMPARE(number->text(), u"500123"_s);
    // Enter in the number box, here with six digits in it, must neither raise the box's signal nor
    // close the dialog.
    QSignalSpy enter(number, &QLineEdit::returnPressed);
    QTest::keyClick(number, Qt::Key_Return);
    QCOMPARE(enter.count(), 0);
    QCOMPARE(openWindow<Form_Ins_Upd_Wagons>(), dialog);
}

void TestCatalogWagons::thousandsOfCars()
{
    // Each number is a 6, the counter padded to six digits and a check digit computed by the
    // database. Counter 1000 gives 6001000 and its check digit. Odd counters are active and even
    // ones blocked, 1500 of each.
    QVERIFY2(m_fx.db().execute(u"INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, "
                               "W_LOAD_VOL, W_SIZE, W_KEY_ACTIVE) "
                               "SELECT g.n || dbo.wagon_check_digit(g.n), t.WT_ID, 23700, 93500, 69800, 73.1, 72.6, 1, "
                               "g.i % 2 FROM (SELECT i, '6' || lpad(i::text, 6, '0') AS n "
                               "FROM generate_series(1, 3000) AS i) AS g "
                               "JOIN dbo.WAGONTYPE t ON t.WT_CODE = '15-1443'"_s),
        qPrintable(m_fx.db().error()));
    Form_WAGONS* list = openList();
    // The 1500 odd counters and the three active cars of the register. The full list below has
    // 3000 + 5.
    QCOMPARE(grid(list)->model()->rowCount(), 1503);
    chooseFilter(list, u"Все записи"_s);
    QCOMPARE(grid(list)->model()->rowCount(), 3005);

    // The prefix leaves two free digits before the check digit, so it matches counters 1000 to
    // 1099, a hundred cars, and the last starts with 6001099.
    searchNumber(list, u"60010"_s);
    QCOMPARE(grid(list)->model()->rowCount(), 100);
    QVERIFY(cellText(grid(list), 99, 0).startsWith(u"6001099"_s));

    // Saved among thousands, the car is found and made current.
    chooseFilter(list, u"Все записи"_s);
    // Three cars starting with 50 come first, so row 2800 is counter 2798. It is even and thus
    // blocked, and would be missing under the active filter.
    grid(list)->setCurrentIndex(grid(list)->model()->index(2800, 0));
    Form_Ins_Upd_Wagons* dialog = openDialog(list, u"BTN_Update"_s);
    const QString number = textOf(dialog, u"Txt_W_NOMER"_s);
    setTextOf(dialog, u"Txt_W_COMMENT"_s, u"проверена"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QCOMPARE(grid(list)->currentIndex().row(), 2800);
    QCOMPARE(m_fx.state().CurrentWagon.W_NOMER, number);
    QCOMPARE(m_fx.state().CurrentWagon.W_COMMENT, u"проверена"_s);
}

// The mode is the number behind the pick enum: 2 picks for the create dialog, 3 for the edit
// dialog.
void TestCatalogWagons::pickForOperationDialogs_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("targetOpen");
    QTest::newRow("create dialog") << 2 << true;
    QTest::newRow("edit dialog") << 3 << true;
    // With the target hidden, the pick must reach nobody, yet the list closes all the same.
    QTest::newRow("create dialog not open") << 2 << false;
}

void TestCatalogWagons::pickForOperationDialogs()
{
    QFETCH(int, mode);
    QFETCH(bool, targetOpen);
    OperationDialogStub target;
    m_fx.test().pickTargets.setTarget(
        mode == 2 ? ui::PickTarget::CreateOperation : ui::PickTarget::EditOperation, &target);
    if (targetOpen)
        target.show();
    // Set before the list is opened, as the mode decides what a double click on a row means.
    m_fx.state().WagonsMode = static_cast<Module1::OperationPick>(mode);

    Form_WAGONS* list = openList();
    doubleClickRow(grid(list), 0);

    QVERIFY(!openWindow<Form_WAGONS>());
    QCOMPARE(target.wagons.size(), targetOpen ? 1 : 0);
    if (targetOpen) {
        // The picked car travels as text, decimals with a point, so the volume is compared as a
        // string and not as a number.
        const ui::PickedWagon& wagon = target.wagons.at(0);
        QCOMPARE(wagon.id, m_fx.db().scalar(u"SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'"_s));
        QCOMPARE(wagon.number, u"50012343"_s);
        QCOMPARE(wagon.typeCode, u"15-1443"_s);
        QCOMPARE(wagon.loadVolume, u"72.6"_s);
        QCOMPARE(wagon.loadWeight, u"69800"_s);
    }
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestCatalogWagons)
#include "test_catalog_wagons.moc"
