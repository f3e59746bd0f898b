/*
 * Works the charge list and its insert and update dialog through filters, searches, picks and
 * saves. Opening the list switches the shared tank and product modes, so that the lists its dialog
 * opens act as pickers; closing it sets them back to browsing. The current charge in the same
 * shared state follows the grid's row and is what the update dialog starts from. Results are
 * therefore checked in three places: the grid, that state and the database, the last one mostly
 * through storedCharge.
 */
#include "catalogs/charges/form_charges.h"
#include "catalogs/charges/form_ins_upd_charge.h"
#include "catalogs/products/form_products.h"
#include "catalogs/tanks/form_tanks.h"
#include "module1/module1.h"
#include "operation_dialog_stub.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What the charge catalog does beyond the catalog pattern, with the tank and
// product lists as its dialog's pickers.
class TestCatalogCharges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithActiveCharges();
    void captionsFitTheirColumns();
    void filters_data();
    void filters();
    void buttonsKeepTheirStateOnAnEmptyList();
    void numberSearch_data();
    void numberSearch();
    void nameSearchDoesNothing();
    void twoTankRoundTrip();
    void unchosenTankReachesTheDatabase();
    void pickForOperationDialogs_data();
    void pickForOperationDialogs();

private:
    Form_CHARGES* openList();
    QTableView* grid(Form_CHARGES* list) { return child<QTableView>(list, u"DataGrid_Charges"_s); }
    QStringList listedNumbers(Form_CHARGES* list);
    // Waits for the list even when the choice starts no query, which filters relies on when it
    // picks the same item twice.
    void chooseFilter(Form_CHARGES* list, const QString& item);
    // Presses a button of the charge dialog that opens a list, and picks the
    // row of that list whose cell in `column` shows `cell`.
    template <class List> void pickFrom(QWidget* dialog, const QString& button, int column, const QString& cell);
    // Joins the stored fields of one charge into a single text, so that a whole save is checked
    // with one comparison.
    QString storedCharge(const QString& number);

    WindowFixture m_fx { u"catalog_charges"_s, { u"users.sql"_s, u"tanks_products.sql"_s, u"charges.sql"_s } };
};

namespace {

// The second tank's controls, shown only in two-tank mode.
const QStringList secondTankControls { u"Label7"_s, u"Txt_CH_T_NOMER2"_s, u"Comm_Select_Tank2"_s, u"Label8"_s,
    u"Txt_CH_PASSPORT2"_s };

} // namespace

// A fixture error is reported by its own text and, coming before the first test, stops the whole
// run.
void TestCatalogCharges::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Called before every data row as well as every plain test, so changes such as blocking all
// charges have to be undone between rows.
void TestCatalogCharges::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogCharges::cleanup()
{
    m_fx.finishTest();
}

Form_CHARGES* TestCatalogCharges::openList()
{
    return m_fx.open<Form_CHARGES>(ui::WindowKind::Charges);
}

QStringList TestCatalogCharges::listedNumbers(Form_CHARGES* list)
{
    // The charge number is in column 0, and the order is that of the grid, so the first text
    // belongs to the row made current after a load.
    return columnTexts(grid(list), 0);
}

void TestCatalogCharges::chooseFilter(Form_CHARGES* list, const QString& item)
{
    QVERIFY(chooseItem(list, u"Combo_ACTIVE"_s, item));
    QVERIFY(waitLoaded(list));
}

// The list's type can't be deduced from the arguments, so callers name it; openWindow uses it both
// to find the list and to see that it has closed.
template <class List>
void TestCatalogCharges::pickFrom(QWidget* dialog, const QString& button, int column, const QString& cell)
{
    QVERIFY(click(dialog, button));
    auto* list = openWindow<List>();
    // The rows have to be there before the cell is looked up, otherwise a valid text could seem to
    // be missing.
    QVERIFY(waitLoaded(list));
    // The type of list depends on the template argument, so the keyword "template" is needed for
    // the compiler to read the "<" as the start of arguments.
    auto* view = list->template findChild<QTableView*>();
    QVERIFY(view);
    const int row = int(columnTexts(view, column).indexOf(cell));
    QVERIFY2(row >= 0, qPrintable(u"no row shows "_s + cell));
    // A double click picks the row and also closes the list. The check below therefore proves that
    // the list was opened as a picker, not for browsing.
    doubleClickRow(view, row);
    QVERIFY(!openWindow<List>());
}

QString TestCatalogCharges::storedCharge(const QString& number)
{
    // The left join keeps charges with one tank, and coalesce puts "-" for the missing one, as
    // joining NULL with || would make the whole text NULL. A charge with two tanks reads "Мазут
    // март|М40|956.25|5|ПК-3|12|ПК-3б|1", one without a second tank ends in "-||1".
    return m_fx.db().scalar(
        u"SELECT c.CH_NAME || '|' || p.P_CODE || '|' || c.CH_DENSITY15 || '|' || t1.T_NOMER || '|' "
        "|| c.CH_PASSPORT || '|' || coalesce(t2.T_NOMER::text, '-') || '|' || c.CH_PASSPORT2 || '|' "
        "|| c.CH_KEY_ACTIVE FROM dbo.CHARGES c JOIN dbo.PRODUCTS p ON p.P_ID = c.CH_PRODUCT_ID "
        "JOIN dbo.TANKS t1 ON t1.T_ID = c.CH_TANK_ID LEFT JOIN dbo.TANKS t2 ON t2.T_ID = "
        "c.CH_TANK2_ID WHERE c.CH_NOMER = '"_s
        + number + u'\'');
}

void TestCatalogCharges::opensWithActiveCharges()
{
    Form_CHARGES* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Список загрузок"_s);
    auto* combo = child<QComboBox>(list, u"Combo_ACTIVE"_s);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), u"Все"_s);
    QCOMPARE(combo->itemText(1), u"Активные"_s);
    QCOMPARE(combo->itemText(2), u"Блокированные"_s);
    QCOMPARE(combo->currentText(), u"Активные"_s);
    // The second item of the box is in force, and the shared state holds 2 for it, so the value is
    // not the item's index, 1.
    QCOMPARE(m_fx.state().ChargeActiveFilter, qint16(2));
    // These modes are set by the list itself when it opens, before any dialog exists; the first
    // tank is the default target of a pick.
    QCOMPARE(m_fx.state().TanksMode, Module1::TankPick::ChargeFirstTank);
    QCOMPARE(m_fx.state().ProductsMode, Module1::ProductPick::ChargeDialog);
    // The third charge, 2301, is blocked and must not be listed here.
    QCOMPARE(listedNumbers(list), (QStringList { u"2401"_s, u"2402"_s }));

    QTableView* view = grid(list);
    QCOMPARE(view->model()->columnCount(), 14);
    QCOMPARE(view->model()->headerData(6, Qt::Horizontal).toString(), u"№ второго резервуара"_s);
    // Columns 9 to 13 are hidden, which leaves the nine that captionsFitTheirColumns measures.
    for (int hidden = 9; hidden < 14; ++hidden)
        QVERIFY(view->isColumnHidden(hidden));

    // Moving to the second row must refill the shared record. Charge 2402 is chosen because it has
    // a second tank, so those fields are checked with real values.
    view->setCurrentIndex(view->model()->index(1, 0));
    const ChargeRecord& record = m_fx.state().CurrentCharge;
    QCOMPARE(record.CH_NOMER, u"2402"_s);
    QCOMPARE(record.CH_NAME, u"Мазут февраль"_s);
    QCOMPARE(record.P_NAME, u"Мазут топочный М-40"_s);
    QCOMPARE(record.CH_DENSITY15, 957.0);
    QCOMPARE(record.T_NOMER, u"5"_s);
    QCOMPARE(record.T_NOMER2, u"6"_s);
    QCOMPARE(record.CH_PASSPORT2, u"ПК-2б"_s);
    // -1 counts as active just as the 1 stored for a charge saved from the dialog does; code that
    // tests for exactly 1 would lose this charge.
    QCOMPARE(record.CH_KEY_ACTIVE, qint16(-1));
    QCOMPARE(QString::number(record.CH_TANK2_ID), m_fx.db().scalar(u"SELECT T_ID FROM dbo.TANKS WHERE T_NOMER = 6"_s));
    QCOMPARE(QString::number(record.CH_PRODUCT_ID),
        m_fx.db().scalar(u"SELECT P_ID FROM dbo.PRODUCTS WHERE P_CODE = 'М40'"_s));

    list->close();
    // Without this reset, a tank or product list opened later on its own would still behave as a
    // picker.
    QCOMPARE(m_fx.state().TanksMode, Module1::TankPick::Browse);
    QCOMPARE(m_fx.state().ProductsMode, Module1::ProductPick::Browse);
}

void TestCatalogCharges::captionsFitTheirColumns()
{
    Form_CHARGES* list = openList();
    QVERIFY(list);
    QHeaderView* header = grid(list)->horizontalHeader();
    const QFontMetrics metrics(header->font());
    // The style's header margin is taken off on both sides, so the caption is measured against the
    // space left for text, not the full section.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // "Паспорт второго резервуара" needs more than one line of its column.
    QVERIFY(header->height() >= 2 * metrics.height());
    for (int column = 0; column < 9; ++column) {
        const QString caption = header->model()->headerData(column, Qt::Horizontal).toString();
        // The height of 0 sets no limit: the bounding rectangle grows downwards as the text wraps
        // within the width.
        const QRect room(0, 0, header->sectionSize(column) - 2 * margin, 0);
        const QRect needed = metrics.boundingRect(room, Qt::AlignHCenter | Qt::TextWordWrap, caption);
        // Wrapping breaks between words, so one word wider than the column makes the rectangle
        // wider than the room. The width check catches that, the height check catches too many
        // lines.
        QVERIFY2(
            needed.width() <= room.width() && needed.height() <= header->height() - 2 * margin, qPrintable(caption));
    }
}

void TestCatalogCharges::filters_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("numbers");
    // The active filter has no row here: it is in force from the start, and choosing it again
    // would query nothing.
    QTest::newRow("all") << u"Все"_s << QStringList { u"2301"_s, u"2401"_s, u"2402"_s };
    QTest::newRow("blocked") << u"Блокированные"_s << QStringList { u"2301"_s };
}

void TestCatalogCharges::filters()
{
    QFETCH(QString, item);
    QFETCH(QStringList, numbers);
    Form_CHARGES* list = openList();
    // The spy is attached once the list is open, so it counts loads caused by the filter and not
    // the first one.
    QSignalSpy queries(list, &ui::ListWindow::loaded);
    chooseFilter(list, item);
    QCOMPARE(listedNumbers(list), numbers);
    QCOMPARE(m_fx.state().CurrentCharge.CH_NOMER, numbers.first());
    QCOMPARE(queries.count(), 1);

    // The filter in force chosen again queries nothing.
    chooseFilter(list, item);
    QCOMPARE(queries.count(), 1);
}

void TestCatalogCharges::buttonsKeepTheirStateOnAnEmptyList()
{
    // With every charge active, the blocked filter has nothing to show.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.CHARGES SET CH_KEY_ACTIVE = 1"_s));
    Form_CHARGES* list = openList();
    chooseFilter(list, u"Блокированные"_s);
    QCOMPARE(grid(list)->model()->rowCount(), 0);
    QCOMPARE(m_fx.state().CurrentCharge.CH_ID, 0);
    // Unlike the current record, which is emptied, the buttons don't react to the missing row; the
    // steps below show what each of two presses then leads to.
    for (const QString& button : { u"BTN_Insert"_s, u"BTN_Update"_s, u"BTN_Delete"_s })
        QVERIFY2(isEnabled(list, button), qPrintable(button));

    // Deleting nothing: the database answers.
    m_fx.test().messages.answerNext(true);
    QVERIFY(click(list, u"BTN_Delete"_s));
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    // The first message is the question before deleting, answered yes in advance; the second is
    // the refusal, as there is no charge with id 0.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).text, u"Загрузка не найдена!"_s);

    // The update dialog opens on the emptied record, so its number is blank and its product id
    // reads "0".
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Charge>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Изменение загрузки"_s);
    QVERIFY(textOf(dialog, u"Txt_CH_NOMER"_s).isEmpty());
    QCOMPARE(textOf(dialog, u"Txt_CH_Product_ID"_s), u"0"_s);
}

void TestCatalogCharges::numberSearch_data()
{
    // The current column is the charge expected after the search. "24 " shows that a trailing
    // blank is ignored and that the first of several matches wins; an empty text matches any row,
    // yet on an empty list it still reports nothing found.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("notFound");
    QTest::newRow("whole number") << u"2402"_s << false << u"2402"_s << false;
    QTest::newRow("beginning") << u"24 "_s << false << u"2401"_s << false;
    QTest::newRow("empty text: the first row") << QString() << false << u"2401"_s << false;
    QTest::newRow("not there") << u"99"_s << false << u"2401"_s << true;
    QTest::newRow("empty list") << QString() << true << QString() << true;
}

void TestCatalogCharges::numberSearch()
{
    QFETCH(QString, typed);
    QFETCH(bool, emptyList);
    QFETCH(QString, current);
    QFETCH(bool, notFound);
    // The list opens with the active filter, so blocking every charge leaves it empty.
    if (emptyList)
        QVERIFY(m_fx.db().execute(u"UPDATE dbo.CHARGES SET CH_KEY_ACTIVE = 0"_s));
    Form_CHARGES* list = openList();
    // Starting on the second row makes a jump to the first one visible. That is what the rows
    // expecting 2401 need, including the one whose number isn't there.
    if (!emptyList)
        grid(list)->setCurrentIndex(grid(list)->model()->index(1, 0));
    auto* seek = child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s);
    typeInto(seek, typed);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), notFound ? 1 : 0);
    if (notFound) {
        QCOMPARE(shown.at(0).title, u"Поиск"_s);
        QCOMPARE(shown.at(0).text, u"Указанный номер загрузки не найден!"_s);
    }
    QCOMPARE(m_fx.state().CurrentCharge.CH_NOMER, current);
    // The grid must be visible again after the search, found or not.
    QVERIFY(grid(list)->isVisible());
}

void TestCatalogCharges::nameSearchDoesNothing()
{
    Form_CHARGES* list = openList();
    // The second row is made current first, so a search that fell back to the first row would be
    // noticed.
    grid(list)->setCurrentIndex(grid(list)->model()->index(1, 0));
    QSignalSpy queries(list, &ui::ListWindow::loaded);
    auto* seek = child<QLineEdit>(list, u"Txt_NAME_SEEK"_s);
    typeInto(seek, u"Мазут январь"_s);
    QTest::keyClick(seek, Qt::Key_Return);
    QCOMPARE(seek->text(), u"Мазут январь"_s);
    QCOMPARE(m_fx.state().CurrentCharge.CH_NOMER, u"2402"_s);
    // No load and no message: Return in this box leaves the typed text, the row and the list as
    // they were.
    QCOMPARE(queries.count(), 0);
    QVERIFY(m_fx.test().messages.messages().isEmpty());

    // A refresh empties both search boxes.
    typeInto(child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s), u"24"_s);
    // The item has to differ from the filter in force, otherwise no query runs and the boxes keep
    // their text.
    chooseFilter(list, u"Все"_s);
    QVERIFY(textOf(list, u"Txt_NAME_SEEK"_s).isEmpty());
    QVERIFY(textOf(list, u"Txt_NOMER_SEEK"_s).isEmpty());
}

void TestCatalogCharges::twoTankRoundTrip()
{
    Form_CHARGES* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Charge>(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Создание загрузки"_s);
    // A new charge starts with one tank, so the second tank's controls are hidden and its id is
    // "0", meaning none.
    QVERIFY(isChecked(dialog, u"Opt_Tank_One"_s));
    for (const QString& control : secondTankControls)
        QVERIFY2(isHidden(dialog, control), qPrintable(control));
    QCOMPARE(textOf(dialog, u"Txt_CH_TANK2_ID"_s), u"0"_s);
    setTextOf(dialog, u"Txt_CH_NAME"_s, u"Мазут март"_s);
    setTextOf(dialog, u"Txt_CH_NOMER"_s, u"2403"_s);
    setTextOf(dialog, u"Txt_CH_PASSPORT"_s, u"ПК-3"_s);

    // The product proposes its density, which the user may change.
    pickFrom<Form_Products>(dialog, u"Comm_Select_Product"_s, 2, u"М40"_s);
    QCOMPARE(textOf(dialog, u"Txt_CH_P_NAME"_s), u"Мазут топочный М-40"_s);
    QCOMPARE(textOf(dialog, u"Txt_CH_Product_ID"_s),
        m_fx.db().scalar(u"SELECT P_ID FROM dbo.PRODUCTS WHERE P_CODE = 'М40'"_s));
    // The product's own density is 955.5. It is overwritten with 956.25 so that the stored text
    // shows whether the user's value or the proposal was saved.
    QCOMPARE(textOf(dialog, u"Txt_CH_DENSITY15"_s), u"955.5"_s);
    setTextOf(dialog, u"Txt_CH_DENSITY15"_s, u"956.25"_s);

    pickFrom<Form_Tanks>(dialog, u"Comm_Select_Tank"_s, 0, u"5"_s);
    QCOMPARE(m_fx.state().TanksMode, Module1::TankPick::ChargeFirstTank);
    // Two-tank mode has to come before the second pick, as its button is hidden until then.
    setChecked(dialog, u"Opt_Tank_Two"_s, true);
    for (const QString& control : secondTankControls)
        QVERIFY2(!isHidden(dialog, control), qPrintable(control));
    pickFrom<Form_Tanks>(dialog, u"Comm_Select_Tank2"_s, 0, u"12"_s);
    // The mode now points at the second tank, so tank 12 goes to the second field and the first
    // one keeps its 5.
    QCOMPARE(m_fx.state().TanksMode, Module1::TankPick::ChargeSecondTank);
    QCOMPARE(textOf(dialog, u"Txt_CH_T_NOMER"_s), u"5"_s);
    QCOMPARE(textOf(dialog, u"Txt_CH_T_NOMER2"_s), u"12"_s);
    QCOMPARE(
        textOf(dialog, u"Txt_CH_TANK2_ID"_s), m_fx.db().scalar(u"SELECT T_ID FROM dbo.TANKS WHERE T_NOMER = 12"_s));
    // The blanks around the passport are there to be trimmed: the database and the grid both show
    // it without them.
    setTextOf(dialog, u"Txt_CH_PASSPORT2"_s, u" ПК-3б "_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    QCOMPARE(storedCharge(u"2403"_s), u"Мазут март|М40|956.25|5|ПК-3|12|ПК-3б|1"_s);
    // After saving, the list stands on the new charge; the update dialog opened next depends on
    // that.
    QCOMPARE(m_fx.state().CurrentCharge.CH_NOMER, u"2403"_s);
    QCOMPARE(m_fx.state().CurrentCharge.T_NOMER2, u"12"_s);
    QCOMPARE(cellText(grid(list), grid(list)->currentIndex().row(), 7), u"ПК-3б"_s);

    // Reopened, then saved from one tank: the second tank is gone.
    dialog = m_fx.openDialog<Form_Ins_Upd_Charge>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    // The dialog works out the mode from the record: a charge with a second tank opens with its
    // controls shown.
    QVERIFY(isChecked(dialog, u"Opt_Tank_Two"_s));
    for (const QString& control : secondTankControls)
        QVERIFY2(!isHidden(dialog, control), qPrintable(control));
    QCOMPARE(textOf(dialog, u"Txt_CH_T_NOMER2"_s), u"12"_s);
    QCOMPARE(textOf(dialog, u"Txt_CH_PASSPORT2"_s), u"ПК-3б"_s);
    QCOMPARE(textOf(dialog, u"Txt_CH_DENSITY15"_s), u"956.25"_s);
    setChecked(dialog, u"Opt_Tank_One"_s, true);
    for (const QString& control : secondTankControls)
        QVERIFY2(isHidden(dialog, control), qPrintable(control));
    QVERIFY(!isEnabled(dialog, u"Comm_Select_Tank2"_s));
    // Switching to one tank hides the second tank's controls but keeps their values, so switching
    // back before saving loses nothing.
    QCOMPARE(textOf(dialog, u"Txt_CH_T_NOMER2"_s), u"12"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    // Saving in one-tank mode ignores the hidden values: the tank becomes "-" and the passport is
    // an empty text, not NULL, which would have made the whole result NULL.
    QCOMPARE(storedCharge(u"2403"_s), u"Мазут март|М40|956.25|5|ПК-3|-||1"_s);
    QCOMPARE(m_fx.state().CurrentCharge.CH_TANK2_ID, 0);
}

void TestCatalogCharges::unchosenTankReachesTheDatabase()
{
    Form_CHARGES* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Charge>(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    setTextOf(dialog, u"Txt_CH_NAME"_s, u"Мазут март"_s);
    setTextOf(dialog, u"Txt_CH_NOMER"_s, u"2403"_s);
    setTextOf(dialog, u"Txt_CH_PASSPORT"_s, u"ПК-3"_s);
    // The product is picked but no tank, so the save can fail on the tank alone.
    pickFrom<Form_Products>(dialog, u"Comm_Select_Product"_s, 2, u"М100"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Не выбран резервуар загрузки!"_s);
    // The same dialog stays open with its input, and the count of 3 below shows that nothing was
    // inserted.
    QCOMPARE(openWindow<Form_Ins_Upd_Charge>(), dialog);
    QCOMPARE(textOf(dialog, u"Txt_CH_P_NAME"_s), u"Мазут топочный М-100"_s);
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.CHARGES"_s), u"3"_s);

    // The refused dialog is completed and saved again, which shows that the failure left it in
    // working order.
    pickFrom<Form_Tanks>(dialog, u"Comm_Select_Tank"_s, 0, u"6"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    // 965 is the density proposed by the product, saved as it was since the user didn't change it.
    QCOMPARE(storedCharge(u"2403"_s), u"Мазут март|М100|965|6|ПК-3|-||1"_s);
}

void TestCatalogCharges::pickForOperationDialogs_data()
{
    // The mode is kept as a number and cast to OperationPick in the test: 2 picks for the create
    // dialog, 3 for the edit dialog and 1 just browses.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("targetOpen");
    QTest::addColumn<bool>("listCloses");
    QTest::newRow("create dialog") << 2 << true << true;
    QTest::newRow("edit dialog") << 3 << true << true;
    QTest::newRow("create dialog not open") << 2 << false << true;
    // The create dialog is open in this row, which proves that browsing ignores an available
    // target instead of merely lacking one.
    QTest::newRow("browse") << 1 << true << false;
}

void TestCatalogCharges::pickForOperationDialogs()
{
    QFETCH(int, mode);
    QFETCH(bool, targetOpen);
    QFETCH(bool, listCloses);
    OperationDialogStub target;
    // The stub is registered for the dialog that matches the mode; it is a local object that
    // outlives the double click, so the pointer stays valid while a pick can arrive.
    m_fx.test().pickTargets.setTarget(
        mode == 3 ? ui::PickTarget::EditOperation : ui::PickTarget::CreateOperation, &target);
    if (targetOpen)
        target.show();
    m_fx.state().ChargesMode = static_cast<Module1::OperationPick>(mode);

    Form_CHARGES* list = openList();
    doubleClickRow(grid(list), 0);

    QCOMPARE(!openWindow<Form_CHARGES>(), listCloses);
    // A charge arrives when the target is open and the list was in a picking mode. With the target
    // closed, the list still closes but hands over nothing.
    QCOMPARE(target.charges.size(), targetOpen && listCloses ? 1 : 0);
    if (!target.charges.isEmpty()) {
        const ui::PickedCharge& charge = target.charges.at(0);
        // The id is handed over as text, so it can be compared directly with the text the database
        // query returns.
        QCOMPARE(charge.id, m_fx.db().scalar(u"SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2401'"_s));
        QCOMPARE(charge.number, u"2401"_s);
        QCOMPARE(charge.productName, u"Мазут топочный М-100"_s);
        // Tank number and density come as number texts with a leading blank, while the charge
        // number is plain text without one.
        QCOMPARE(charge.tankNumber, u" 5"_s);
        QCOMPARE(charge.density15, u" 950.5"_s);
    }
}

// The test class is defined in this .cpp file, so its moc output is included here, after the full
// definition, or the slots couldn't be found and run.
QTEST_MAIN(TestCatalogCharges)
#include "test_catalog_charges.moc"
