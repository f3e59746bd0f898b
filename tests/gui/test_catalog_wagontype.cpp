/*
 * Drives the tank-car type list and its edit dialog and checks the quick search, the picker
 * button, the gross weight calculation and the rules for saving figures. The tests share one
 * WindowFixture, started afresh for each test or data row. Dialog tests open the list, then the
 * dialog, put texts in with fill and save; the outcome is read from the recorded messages, the
 * current record in the module state and the database. A refused save is recognised by three
 * things together: one message, the dialog still open and the type count still 3.
 */
#include "catalogs/wagontype/form_ins_upd_wagontype.h"
#include "catalogs/wagontype/form_wagontype.h"
#include "module1/module1.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What the tank-car type catalog does beyond the catalog pattern.
class TestCatalogWagonType : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listColumnsAndRecord();
    void quickSearch_data();
    void quickSearch();
    void emptyListDisablesSearch();
    void selectButtonOnlyForThePicker_data();
    void selectButtonOnlyForThePicker();
    void calculateGrossWeight_data();
    void calculateGrossWeight();
    void numericFieldsTakeOnlyDigitsAndPoint();
    void sizeRoundTrip_data();
    void sizeRoundTrip();
    void figuresMustBePositive_data();
    void figuresMustBePositive();
    void unchangedDialogSavesTheFiguresBack();
    void figureThatCannotBeShownExactlyIsRefused();

private:
    Form_WagonType* openList();
    Form_Ins_Upd_WagonType* openDialog(Form_WagonType* list, const QString& button);
    void fill(Form_Ins_Upd_WagonType* dialog, const QStringList& texts);
    QTableView* grid(Form_WagonType* list) { return child<QTableView>(list, u"DataGrid_WagonType"_s); }

    // wagons.sql holds three types, which the grid lists as 15-1443, 15-1500 and 15-150Б. Row
    // indexes and the count of 3 in the tests rely on that.
    WindowFixture m_fx { u"catalog_wagontype"_s, { u"users.sql"_s, u"wagons.sql"_s } };
};

namespace {

// The dialog's text fields in the order of `fill`.
const QStringList fieldNames { u"Txt_WT_CODE"_s, u"Txt_WT_NAME"_s, u"Txt_WT_EMPTY"_s, u"Txt_WT_LOADW"_s,
    u"Txt_WT_MAXW"_s, u"Txt_WT_VOLUME"_s, u"Txt_WT_LOADVOL"_s };

} // namespace

void TestCatalogWagonType::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Tests add types and even empty the table, while others expect exactly three, so each one depends
// on this fresh start.
void TestCatalogWagonType::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogWagonType::cleanup()
{
    m_fx.finishTest();
}

Form_WagonType* TestCatalogWagonType::openList()
{
    return m_fx.open<Form_WagonType>(ui::WindowKind::WagonTypes);
}

Form_Ins_Upd_WagonType* TestCatalogWagonType::openDialog(Form_WagonType* list, const QString& button)
{
    return m_fx.openDialog<Form_Ins_Upd_WagonType>(list, button);
}

// Texts are matched to fieldNames by position, so there may be fewer than seven but not more. They
// are set directly and not typed, which gets past the key filter: calculateGrossWeight relies on
// this to enter "23700 kg".
void TestCatalogWagonType::fill(Form_Ins_Upd_WagonType* dialog, const QStringList& texts)
{
    for (int i = 0; i < texts.size(); ++i)
        setTextOf(dialog, fieldNames.at(i), texts.at(i));
}

void TestCatalogWagonType::listColumnsAndRecord()
{
    Form_WagonType* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Список типов цистерн"_s);
    QTableView* view = grid(list);
    const QStringList captions { u"Название"_s, u"Код"_s, u"Объем взлива, м3"_s, u"Объем цистерны, м3"_s,
        u"Вес тары, кг"_s, u"Макс.вес брутто, кг"_s, u"Макс.вес нетто, кг"_s, u"Размер"_s, QString() };
    // The last caption is empty and belongs to column 8, which is hidden. Column 1 is the code,
    // the one the search tests read.
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(view->model()->headerData(i, Qt::Horizontal).toString(), captions.at(i));
    QVERIFY(view->isColumnHidden(8));
    QCOMPARE(cellText(view, 0, 2), u"72.6"_s);

    const WagonTypeRecord& record = m_fx.state().CurrentWagonType;
    QCOMPARE(record.WT_CODE, u"15-1443"_s);
    QCOMPARE(record.WT_NAME, u"Цистерна 4-осная для темных нефтепродуктов"_s);
    QCOMPARE(record.WT_LOADVOL, 72.6);
    QCOMPARE(record.WT_VOLUME, 73.1);
    QCOMPARE(record.WT_EMPTY, 23700.0);
    QCOMPARE(record.WT_MAXW, 93500.0);
    QCOMPARE(record.WT_LOADW, 69800.0);
    QCOMPARE(record.WT_SIZE, 1.0);
    QCOMPARE(QString::number(record.WT_ID),
        m_fx.db().scalar(u"SELECT WT_ID FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1443'"_s));
}

void TestCatalogWagonType::quickSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("notFound");
    // Both 15-1500 and 15-150Б begin with 15-15; the first in list order is taken.
    QTest::newRow("beginning of a code") << u"15-15"_s << u"15-1500"_s << false;
    QTest::newRow("whole code") << u"15-150Б"_s << u"15-150Б"_s << false;
    QTest::newRow("trailing blanks ignored") << u"15-150Б  "_s << u"15-150Б"_s << false;
    QTest::newRow("empty text") << QString() << u"15-1443"_s << false;
    // Case matters: the small "б" does not match "15-150Б". Blanks are dropped at the end of the
    // text but count at its beginning, as the next row shows.
    QTest::newRow("small letters") << u"15-150б"_s << u"15-1443"_s << true;
    QTest::newRow("leading blanks") << u" 15-1500"_s << u"15-1443"_s << true;
    QTest::newRow("not there") << u"99"_s << u"15-1443"_s << true;
}

void TestCatalogWagonType::quickSearch()
{
    QFETCH(QString, typed);
    QFETCH(QString, current);
    QFETCH(bool, notFound);

    Form_WagonType* list = openList();
    // Starts away from the first row, so that the return to 15-1443 can be seen. It happens for an
    // empty text without a message and for a failed search with one.
    grid(list)->setCurrentIndex(grid(list)->model()->index(1, 0));
    auto* seek = child<QLineEdit>(list, u"Txt_CODE_SEEK"_s);
    typeInto(seek, typed);
    QTest::keyClick(seek, Qt::Key_Return);

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), notFound ? 1 : 0);
    if (notFound) {
        QCOMPARE(shown.at(0).title, u"Поиск"_s);
        QCOMPARE(shown.at(0).text, u"Указанный тип вагона не найден!"_s);
    }
    QCOMPARE(m_fx.state().CurrentWagonType.WT_CODE, current);
    // Record and grid are checked separately, because the search has to move both to the same
    // type.
    QCOMPARE(cellText(grid(list), grid(list)->currentIndex().row(), 1), current);
    QVERIFY(grid(list)->isVisible());
    QVERIFY(grid(list)->isEnabled());
}

void TestCatalogWagonType::emptyListDisablesSearch()
{
    // The cars go first because they refer to the types through W_TYPE_ID.
    QVERIFY(m_fx.db().execute(u"DELETE FROM dbo.WAGONS; DELETE FROM dbo.WAGONTYPE"_s));
    Form_WagonType* list = openList();
    QVERIFY(!isEnabled(list, u"Txt_CODE_SEEK"_s));
    QVERIFY(!isEnabled(list, u"BTN_Update"_s));
    QVERIFY(!isEnabled(list, u"BTN_Delete"_s));
    // Adding stays possible, otherwise an empty catalog could not be filled from this window.
    QVERIFY(isEnabled(list, u"BTN_Insert"_s));
}

void TestCatalogWagonType::selectButtonOnlyForThePicker_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("picker for the tank-car dialog") << 2 << true;
    QTest::newRow("browse") << 1 << false;
}

void TestCatalogWagonType::selectButtonOnlyForThePicker()
{
    QFETCH(int, mode);
    QFETCH(bool, shown);
    m_fx.state().WagonTypeMode = static_cast<Module1::WagonTypePick>(mode);
    Form_WagonType* list = openList();
    auto* select = child<QPushButton>(list, u"Comm_Select"_s);
    // isVisible is true only if the window itself is shown too, so this checks what the user
    // really sees.
    QCOMPARE(select->isVisible(), shown);
    QCOMPARE(select->isEnabled(), shown);

    // Browsing, a double-click changes nothing and the list stays.
    if (!shown) {
        doubleClickRow(grid(list), 1);
        QCOMPARE(openWindow<Form_WagonType>(), list);
    }
}

void TestCatalogWagonType::calculateGrossWeight_data()
{
    QTest::addColumn<QString>("tare");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("gross");
    // The result carries a leading blank. Saving accepts it: the test saves this row and finds
    // 93500 in the database.
    QTest::newRow("whole") << u"23700"_s << u"69800"_s << u" 93500"_s;
    QTest::newRow("empty net weight") << u"23700.5"_s << QString() << u" 23700.5"_s;
    QTest::newRow("fractions, not rounded") << u"23700.25"_s << u"69800.5"_s << u" 93500.75"_s;
    // Reading stops at the first character that does not fit a number. "23700 kg" counts as 23700
    // and "12,5" as 12 because of the comma, so the sum is 23712. An empty text counts as 0.
    QTest::newRow("text read by its leading number") << u"23700 kg"_s << u"12,5"_s << u" 23712"_s;
}

void TestCatalogWagonType::calculateGrossWeight()
{
    QFETCH(QString, tare);
    QFETCH(QString, net);
    QFETCH(QString, gross);
    Form_WagonType* list = openList();
    Form_Ins_Upd_WagonType* dialog = openDialog(list, u"BTN_Insert"_s);
    fill(dialog, { u"15-1600"_s, u"Новый тип"_s, tare, net, QString(), u"75"_s, u"74"_s });
    QVERIFY(click(dialog, u"Comm_CALC"_s));
    QCOMPARE(textOf(dialog, u"Txt_WT_MAXW"_s), gross);
    // The calculation writes the gross weight and leaves the entered texts as they were. It does
    // not save either, hence the count of 3 below.
    QCOMPARE(textOf(dialog, u"Txt_WT_EMPTY"_s), tare);
    QVERIFY(m_fx.test().messages.messages().isEmpty());
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.WAGONTYPE"_s), u"3"_s);

    if (gross == u" 93500"_s) {
        QVERIFY(click(dialog, u"Comm_Save"_s));
        QVERIFY(waitLoaded(list));
        QCOMPARE(m_fx.db().scalar(u"SELECT WT_MAXW FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1600'"_s), u"93500"_s);
    }
}

void TestCatalogWagonType::numericFieldsTakeOnlyDigitsAndPoint()
{
    Form_WagonType* list = openList();
    Form_Ins_Upd_WagonType* dialog = openDialog(list, u"BTN_Insert"_s);
    auto* tare = child<QLineEdit>(dialog, u"Txt_WT_EMPTY"_s);
    // Letters, the comma and the blank are dropped one key at a time. The second point stays,
    // since the filter looks at single characters and not at the number as a whole. The code field
    // takes everything.
    typeInto(tare, u"2a3,7б0 0.5."_s);
    QCOMPARE(tare->text(), u"23700.5."_s);
    auto* code = child<QLineEdit>(dialog, u"Txt_WT_CODE"_s);
    typeInto(code, u"Ц-1,a"_s);
    QCOMPARE(code->text(), u"Ц-1,a"_s);
}

void TestCatalogWagonType::sizeRoundTrip_data()
{
    QTest::addColumn<bool>("eightAxle");
    QTest::addColumn<QString>("stored");
    QTest::newRow("eight axles stored as 3") << true << u"3"_s;
    QTest::newRow("four axles stored as 1") << false << u"1"_s;
}

void TestCatalogWagonType::sizeRoundTrip()
{
    QFETCH(bool, eightAxle);
    QFETCH(QString, stored);
    Form_WagonType* list = openList();
    Form_Ins_Upd_WagonType* dialog = openDialog(list, u"BTN_Insert"_s);
    // Four axles is the preset for a new type, so the second data row saves the choice the dialog
    // opened with.
    QVERIFY(isChecked(dialog, u"Opt_WT_SIZE4"_s));
    fill(dialog, { u"15-1600"_s, u"Новый тип"_s, u"24000"_s, u"70000"_s, u"94000"_s, u"75.5"_s, u"74.25"_s });
    setChecked(dialog, eightAxle ? u"Opt_WT_SIZE8"_s : u"Opt_WT_SIZE4"_s, true);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY(m_fx.test().messages.messages().isEmpty());
    QCOMPARE(m_fx.db().scalar(u"SELECT WT_SIZE || ' ' || WT_LOADVOL FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1600'"_s),
        stored + u" 74.25"_s);

    // The saved type is current; editing it shows what was stored.
    QCOMPARE(m_fx.state().CurrentWagonType.WT_CODE, u"15-1600"_s);
    // The first dialog closed on saving, so the pointer is taken anew. The edit button works on
    // the current type, which makes this a reading of the stored values.
    dialog = openDialog(list, u"BTN_Update"_s);
    QCOMPARE(dialog->windowTitle(), u"Изменение типа цистерны"_s);
    QCOMPARE(isChecked(dialog, u"Opt_WT_SIZE8"_s), eightAxle);
    QCOMPARE(isChecked(dialog, u"Opt_WT_SIZE4"_s), !eightAxle);
    QCOMPARE(textOf(dialog, u"Txt_WT_LOADVOL"_s), u"74.25"_s);
    QCOMPARE(textOf(dialog, u"Txt_WT_MAXW"_s), u"94000"_s);
}

void TestCatalogWagonType::figuresMustBePositive_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("no filling-mark volume")
        << QStringList { u"15-1600"_s, u"Тип"_s, u"24000"_s, u"70000"_s, u"94000"_s, u"75"_s, QString() };
    QTest::newRow("zero tare") << QStringList { u"15-1600"_s, u"Тип"_s, u"0"_s, u"70000"_s, u"94000"_s, u"75"_s,
        u"74"_s };
    // The name is a single blank and all the figures are valid, so the refusal can come from the
    // name alone: a blank counts as missing.
    QTest::newRow("no name") << QStringList { u"15-1600"_s, u" "_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s };
}

void TestCatalogWagonType::figuresMustBePositive()
{
    QFETCH(QStringList, texts);
    Form_WagonType* list = openList();
    Form_Ins_Upd_WagonType* dialog = openDialog(list, u"BTN_Insert"_s);
    fill(dialog, texts);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    // A missing figure, a zero and a blank name all give this same message.
    QCOMPARE(shown.at(0).text, u"Не все реквизиты указаны!"_s);
    QCOMPARE(openWindow<Form_Ins_Upd_WagonType>(), dialog);
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.WAGONTYPE"_s), u"3"_s);
}

void TestCatalogWagonType::unchangedDialogSavesTheFiguresBack()
{
    // Two values at the ends of the range that would normally be written with an exponent. The
    // dialog has to show them in plain digits, and saving must read back the very same numbers.
    // The large one has 15 significant digits followed by eight zeros, 23 digits in all.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.WAGONTYPE SET WT_LOADVOL = 0.00001, WT_MAXW = 1.23456789012346e22 "
                              "WHERE WT_CODE = '15-1443'"_s));
    Form_WagonType* list = openList();
    Form_Ins_Upd_WagonType* dialog = openDialog(list, u"BTN_Update"_s);
    QCOMPARE(textOf(dialog, u"Txt_WT_LOADVOL"_s), u".00001"_s);
    QCOMPARE(textOf(dialog, u"Txt_WT_MAXW"_s), u"12345678901234600000000"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    // The database does the comparing and answers "t" for true, so no conversion of the figures to
    // text can hide a difference.
    QCOMPARE(m_fx.db().scalar(u"SELECT WT_LOADVOL = 0.00001 AND WT_MAXW = 1.23456789012346e22 "
                              "FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1443'"_s),
        u"t"_s);
}

void TestCatalogWagonType::figureThatCannotBeShownExactlyIsRefused()
{
    Form_WagonType* list = openList();
    Form_Ins_Upd_WagonType* dialog = openDialog(list, u"BTN_Insert"_s);
    // This tare is also 23 digits long, like the figure in the previous test, but nearly all of
    // them are significant. A double is sure to keep only 15 decimal digits, so the save is
    // refused rather than storing a changed number.
    fill(dialog, { u"15-1600"_s, u"Тип"_s, u"12345678901234567890123"_s, u"70000"_s, u"94000"_s, u"75"_s, u"74"_s });
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text,
        u"Число в поле «Вес тары [кг]» нельзя сохранить точно так, как оно введено: введите не более 15 значащих цифр!"_s);
    QCOMPARE(openWindow<Form_Ins_Upd_WagonType>(), dialog);
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.WAGONTYPE"_s), u"3"_s);
}

// Supplies main; the .moc include below is needed because the Q_OBJECT class is defined in this
// .cpp.
QTEST_MAIN(TestCatalogWagonType)
#include "test_catalog_wagontype.moc"
