/*
 * Drives the catalog import and the list export through the real windows against a live database,
 * then checks the outcome in the window texts, in the tables and in the files written. A test
 * opens a list from the shared fixture and hands a path to importInto() or exportTo(), which
 * answer the modal dialogs from timers while the click is still blocked inside them. The import
 * window first shows a plan, and pressing its import button stores it, so tests compare snapshots
 * of the wagons and the change history around each step. Files and remembered columns live in
 * temporary folders shared by the whole run.
 */
#include "catalogs/orders/form_orderdat.h"
#include "catalogs/wagons/form_wagons.h"
#include "catalogs/wagontype/form_wagontype.h"
#include "core/wagon_number.h"
#include "db/reconnect.h"
#include "exchange/cell_values.h"
#include "exchange/table_source.h"
#include "module1/module1.h"
#include "ui/form_import.h"
#include "ui/form_import_columns.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// "Импорт" of the catalogs and "Экспорт" of the lists, on the real windows
// and database, with the files of tests/data/import.
class TestImportExport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this one once, before the first test; init() and cleanup() run around each
    // test function, and again for each row of a _data table.
    void initTestCase();
    void init();
    void cleanup();

    void importTankCars();
    void allOrNothingStoresNothing();
    void unreachableServerStoresNothing();
    void unknownColumnIsAskedOnce();
    // Qt Test pairs a slot with its _data twin by name: the twin fills the table and the test then
    // runs once per row, reading it with QFETCH. Renaming one without the other breaks the
    // pairing.
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void workbookSheetOfTheCatalog();
    void sheetThatIsRefusedLeavesNothingToStore();
    void cancelStopsAtTheRowUnderWay();
    void exportReadsBack_data();
    void exportReadsBack();
    void roundTripChangesNothing_data();
    void roundTripChangesNothing();
    void everyListExports();
    void exportThatFailsIsSaid();
    void exportOfAListReadInPartIsRefused();

private:
    // The folder comes from the VEKS_TEST_DATA environment variable. When that is unset the path
    // becomes "/import/" plus the name, so the files are not found.
    static QString data(const QString& name) { return qEnvironmentVariable("VEKS_TEST_DATA") + u"/import/"_s + name; }
    // Presses the list's "Импорт", answers the file dialog with `path` (and
    // the columns dialog with `field`, if it asks), and gives the import
    // window that opened, or nullptr.
    ui::Form_Import* importInto(ui::ListWindow* list, const QString& path, const QString& field = {});
    // Presses "Экспорт" and writes to `path`.
    bool exportTo(ui::ListWindow* list, const QString& path);
    QString summary(const ui::Form_Import* window) { return textOf(window, u"Label_Summary"_s); }
    QString wagons();
    // Counts rows of the change history. Comparing it before and after a step shows whether
    // anything was logged, even where the wagon data ends up the same.
    int history() { return m_fx.db().scalar(u"SELECT count(*) FROM dbo.CHANGE_HISTORY"_s).toInt(); }
    // What the file holds, each row's cell texts.
    static QList<QStringList> fileRows(const QString& path);

    WindowFixture m_fx { u"import_export"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"tanks_products.sql"_s, u"orders.sql"_s } };
    // One folder serves all tests of the run, so files from earlier tests are still there. Since
    // exportTo() takes the file's existence as success, each export needs a file name that no
    // other test or data row has used.
    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    // Set when the columns dialog had to be answered. importInto() sets it but does not clear it,
    // so a test that imports twice and cares about the second answer must reset it in between.
    bool m_asked = false;
    // True if a progress dialog object existed at the moment the columns question was on screen,
    // whether it was visible or not.
    bool m_progressWhileAsked = false;
};

void TestImportExport::initTestCase()
{
    // The columns remembered go to a folder of this process's own: another
    // run of the tests at the same time (another clone) clears its own.
    QVERIFY(m_config.isValid());
    // Must come before anything looks up the configuration folder: on Linux QStandardPaths takes
    // GenericConfigLocation from this variable, and init() deletes a file below that location.
    // Without the redirection it would delete the user's own remembered columns.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// The result of the removal is ignored because the file is normally absent, and only an import
// that asked about a column is expected to have written one. The flags are cleared here as well,
// so a test starts with nothing asked.
void TestImportExport::init()
{
    // No columns remembered from an earlier test.
    QFile::remove(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/veks/import-columns.ini"_s);
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_asked = false;
    m_progressWhileAsked = false;
}

// Runs after a failed test too, since a failing QVERIFY or QCOMPARE merely returns from the test
// function. Tests therefore leave early without closing their windows themselves.
void TestImportExport::cleanup()
{
    m_fx.finishTest();
}

namespace {

// Answers a file dialog as the user would, typing the file's path: what
// selectFile() selects depends on the folder's listing having arrived.
void chooseFile(QFileDialog* dialog, const QString& path)
{
    // Looks up the name field by the object name it has in Qt's own widget dialog; a native
    // platform dialog has no such child, and the path would not be entered.
    if (auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s))
        name->setText(path);
    // accept() is protected in QFileDialog, so it is called by name through the meta-object
    // system, which does not check C++ access.
    QMetaObject::invokeMethod(dialog, "accept");
}

// The file dialog the next click opens is answered with `path`.
void answerFileDialog(QObject* context, const QString& path)
{
    // Call this before the click. The click blocks in the dialog's own event loop, and it is that
    // loop that fires the zero timer, when the dialog is already the active modal widget. The path
    // is captured by value because the lambda runs after this function has returned. It answers
    // once: if some other widget is modal at that moment, nothing is done.
    QTimer::singleShot(0, context, [path] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            chooseFile(files, path);
    });
}

} // namespace

ui::Form_Import* TestImportExport::importInto(ui::ListWindow* list, const QString& path, const QString& field)
{
    // The modal dialogs come one after another: the file, then the columns.
    QTimer answer;
    // A repeating timer is used because the number of dialogs is not known beforehand: each tick
    // looks at whichever modal widget is on top and answers it. The lambda captures locals by
    // reference, which holds because the timer is itself a local and stops firing when this
    // function returns.
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            chooseFile(files, path);
        } else if (auto* columns = qobject_cast<ui::Form_Import_Columns*>(modal)) {
            m_asked = true;
            // A progress bar alive meanwhile would show itself over the
            // question, modal, once its half second is up.
            for (QWidget* window : QApplication::topLevelWidgets())
                m_progressWhileAsked = m_progressWhileAsked || qobject_cast<QProgressDialog*>(window);
            // Only the first column asked about gets an answer, so a test file may contain one
            // unknown heading at most. The field is found by the item's data, such as W_NOMER, and
            // not by the text shown.
            auto* combo = columns->findChild<QComboBox*>(u"Combo_Field_0"_s);
            if (combo)
                combo->setCurrentIndex(combo->findData(field));
            QMetaObject::invokeMethod(columns, "accept");
        }
    });
    // Has to be running before the click, which does not return until the dialogs are dealt with.
    answer.start(10);
    if (!click(list, u"BTN_Import"_s))
        return nullptr;
    // Gives nullptr when the file was refused and no import window came up; badFilesAreRefused()
    // relies on that.
    return openWindow<ui::Form_Import>();
}

bool TestImportExport::exportTo(ui::ListWindow* list, const QString& path)
{
    // The answer is armed first, then the click opens the dialog. Success means that the file
    // exists afterwards; whether its content is right is left to the caller, and so is any message
    // shown.
    answerFileDialog(this, path);
    return click(list, u"BTN_Export"_s) && QFileInfo::exists(path);
}

QString TestImportExport::wagons()
{
    // Packs the table into one string, so a single comparison notices a change in any listed field
    // of any car. The ORDER BY keeps the text stable between calls, and concat_ws skips NULL
    // fields where || would turn the car's whole text into NULL.
    return m_fx.db().scalar(u"SELECT string_agg(concat_ws('/', W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W, "
                            "W_VOLUME, W_LOAD_VOL, W_SIZE, W_KEY_ACTIVE, W_COMMENT, W_PASS_NOMER, W_ZEUGN_NOMER), ';' "
                            "ORDER BY W_NOMER) FROM dbo.WAGONS"_s);
}

QList<QStringList> TestImportExport::fileRows(const QString& path)
{
    // Reads through the program's own table reader, so the same code handles CSV and XLSX. A file
    // that does not open has no source and yields an empty list, which the callers notice by the
    // row count. The heading row is included as row 0.
    exchange::OpenedTable opened = exchange::openTable(path);
    QList<QStringList> rows;
    while (opened.source) {
        const std::optional<exchange::Record> record = opened.source->next();
        if (!record)
            break;
        QStringList cells;
        for (const exchange::Cell& cell : record->cells)
            cells.append(exchange::cellText(cell));
        rows.append(cells);
    }
    return rows;
}

void TestImportExport::importTankCars()
{
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    // Both snapshots are taken before the import window opens, so they also catch anything stored
    // by the preview alone.
    const QString before = wagons();
    const int historyBefore = history();
    ui::Form_Import* window = importInto(list, data(u"wagons-1251.csv"_s));
    QVERIFY(window);
    QVERIFY(!m_asked);
    // The preview: the program's checks and the database's, nothing stored.
    QCOMPARE(summary(window), u"Будет создано: 2, изменено: 1, без изменений: 1, отклонено: 7."_s);
    QCOMPARE(textOf(window, u"Label_Format"_s), u"CSV, Windows-1251, разделитель «;»"_s);
    const QTableView* preview = child<QTableView>(window, u"DataGrid_Preview"_s);
    // The preview has a row for each record, refused ones included: 2 + 1 + 1 + 7 = 11.
    QCOMPARE(preview->model()->rowCount(), 11);
    QCOMPARE(cellText(preview, 7, 0), u"10"_s);
    QCOMPARE(cellText(preview, 7, 2), u"Отказ"_s);
    QCOMPARE(cellText(preview, 7, 3), u"Максимальный вес нетто больше максимального веса брутто!"_s);
    QCOMPARE(wagons(), before);
    QCOMPARE(history(), historyBefore);

    // The same counts come back in the past tense: what the preview promised is what was stored.
    // The button is then disabled, so the plan cannot be stored a second time.
    QVERIFY(click(window, u"Comm_Import"_s));
    QCOMPARE(summary(window), u"Создано: 2, изменено: 1, без изменений: 1, отклонено: 7."_s);
    QCOMPARE(cellText(preview, 0, 2), u"Создана"_s);
    QVERIFY(!isEnabled(window, u"Comm_Import"_s));
    // Stored through the procedures: the change history names the user.
    QCOMPARE(m_fx.db().scalar(
                 u"SELECT string_agg(H_ROW_TEXT || ' ' || H_ACTION || ' ' || H_U_ID, ', ' ORDER BY H_ID) "
                 "FROM dbo.CHANGE_HISTORY WHERE H_ID > (SELECT coalesce(max(H_ID), 0) - 3 FROM dbo.CHANGE_HISTORY)"_s),
        u"51010007 I %1, 50012509 U %1, 51010031 I %1"_s.arg(m_fx.state().UserId));
    // Two created and one changed car make three entries; the unchanged car and the seven refused
    // ones add none. The query above picks exactly these by taking the last three H_ID values.
    QCOMPARE(history(), historyBefore + 3);
    // A car without figures took its type's; the changed one keeps its passport.
    QCOMPARE(m_fx.db().scalar(u"SELECT concat_ws('/', W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, W_LOAD_VOL, W_SIZE, "
                              "W_KEY_ACTIVE) FROM dbo.WAGONS WHERE W_NOMER = '51010031'"_s),
        u"48800/188000/125000/140/138.5/3/1"_s);
    // The two columns are joined without a separator: "0" is W_KEY_ACTIVE and "П-102" is
    // W_PASS_NOMER.
    QCOMPARE(m_fx.db().scalar(u"SELECT W_KEY_ACTIVE || W_PASS_NOMER FROM dbo.WAGONS WHERE W_NOMER = '50012509'"_s),
        u"0П-102"_s);
    // The list shows them.
    QVERIFY(waitLoaded(list));
    // The list reloads on its own after the import, so the test waits for the loading to end
    // before it reads the grid.
    QVERIFY(columnTexts(child<QTableView>(list, u"DataGrid_Wagons"_s), 0).contains(u"51010007"_s));

    // The rows not stored, with their reasons, in a file that imports again.
    const QString refused = m_dir.filePath(u"отклоненные.csv"_s);
    answerFileDialog(this, refused);
    QVERIFY(click(window, u"Comm_Refused"_s));
    const QList<QStringList> rows = fileRows(refused);
    // A heading row and the seven refused rows. The heading has the reason as its last column, and
    // that is why last() is used on the rows below.
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows.at(0).last(), u"Причина отказа"_s);
    QCOMPARE(rows.at(1).at(0), u"50012340"_s);
    QCOMPARE(rows.at(1).last(),
        u"Строка 5: Номер цистерны «50012340» введен некорректно: нужны 8 цифр с верной "
        "контрольной цифрой."_s);
    window->close();
    ui::Form_Import* again = importInto(list, refused);
    QVERIFY(again);
    QVERIFY(!m_asked);
    // The extra reason column must not trigger the columns question, and all seven rows must fail
    // again, since nothing in them was corrected.
    QCOMPARE(summary(again), u"Будет создано: 0, изменено: 0, без изменений: 0, отклонено: 7."_s);
    // Refused again, the rows carry their new reasons in place of the old.
    const QString refusedAgain = m_dir.filePath(u"отклоненные снова.csv"_s);
    answerFileDialog(this, refusedAgain);
    QVERIFY(click(again, u"Comm_Refused"_s));
    const QList<QStringList> againRows = fileRows(refusedAgain);
    QCOMPARE(againRows.size(), 8);
    // Equal headings prove that the reason column was replaced and not added a second time. The
    // row number in the text does change: the car on row 5 of the first file is now right below
    // the heading, on row 2.
    QCOMPARE(againRows.at(0), rows.at(0));
    QCOMPARE(againRows.at(1).last(),
        u"Строка 2: Номер цистерны «50012340» введен некорректно: нужны 8 цифр с верной "
        "контрольной цифрой."_s);
}

void TestImportExport::allOrNothingStoresNothing()
{
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    const QString before = wagons();
    const int historyBefore = history();
    ui::Form_Import* window = importInto(list, data(u"wagons-1251.csv"_s));
    QVERIFY(window);
    // The same file would store three cars without this option. With it, the seven refused rows
    // hold back the good ones too, and the first row, "Создана" in importTankCars(), ends as "Не
    // сохранена".
    setChecked(window, u"Check_All_Or_Nothing"_s, true);
    QVERIFY(click(window, u"Comm_Import"_s));
    QVERIFY2(summary(window).contains(u"Ничего не сохранено: выбрано «Все или ничего»"_s), qPrintable(summary(window)));
    QCOMPARE(wagons(), before);
    QCOMPARE(history(), historyBefore);
    QCOMPARE(cellText(child<QTableView>(window, u"DataGrid_Preview"_s), 0, 2), u"Не сохранена"_s);

    // A file the database accepts whole is stored whole.
    window->close();
    window = importInto(list, data(u"wagons-utf8.csv"_s));
    QVERIFY(window);
    QCOMPARE(summary(window), u"Будет создано: 1, изменено: 1, без изменений: 0, отклонено: 0."_s);
    setChecked(window, u"Check_All_Or_Nothing"_s, true);
    QVERIFY(click(window, u"Comm_Import"_s));
    QCOMPARE(summary(window), u"Создано: 1, изменено: 1, без изменений: 0, отклонено: 0."_s);
    QCOMPARE(m_fx.db().scalar(u"SELECT W_COMMENT || '/' || W_PASS_NOMER FROM dbo.WAGONS WHERE W_NOMER = '52010006'"_s),
        u"Мазут, экспорт/П-555"_s);
    QCOMPARE(m_fx.db().scalar(u"SELECT W_KEY_ACTIVE FROM dbo.WAGONS WHERE W_NOMER = '73014565'"_s), u"0"_s);
}

// A server that cannot be reached at all has been sent nothing: the rows
// are not stored, not "perhaps stored", and the message says so.
void TestImportExport::unreachableServerStoresNothing()
{
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    const QString before = wagons();
    ui::Form_Import* window = importInto(list, data(u"wagons-utf8.csv"_s));
    QVERIFY(window);
    QCOMPARE(summary(window), u"Будет создано: 1, изменено: 1, без изменений: 0, отклонено: 0."_s);
    // No new connection of the program's login is let in (the owner's are),
    // and the program's own are ended.
    const QString database = m_fx.db().name();
    // The limit is set before the sessions are ended. In the other order the program could
    // reconnect in between and the import would go through.
    QVERIFY(m_fx.db().execute(u"ALTER DATABASE \"%1\" CONNECTION LIMIT 0"_s.arg(database)));
    // Leaves out the backend that runs this statement, or the test would cut its own connection
    // and could not lift the limit afterwards.
    QVERIFY(m_fx.db().execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                              "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s));
    QVERIFY(click(window, u"Comm_Import"_s));
    // A limit of -1 means no limit. It is lifted before the results are compared, so that a failed
    // comparison does not leave the database closed to the program for the tests that follow.
    QVERIFY(m_fx.db().execute(u"ALTER DATABASE \"%1\" CONNECTION LIMIT -1"_s.arg(database)));
    // Empties the recorder. What was shown is not compared here; the summary and the preview carry
    // the checks.
    m_fx.test().messages.take();
    // Both planned rows, one new and one changed, count as not stored: 1 + 1 = 2, with zeros in
    // all the other counts.
    QVERIFY2(
        summary(window).startsWith(u"Создано: 0, изменено: 0, без изменений: 0, отклонено: 0. Не сохранено: 2. "_s),
        qPrintable(summary(window)));
    const QTableView* preview = child<QTableView>(window, u"DataGrid_Preview"_s);
    QCOMPARE(cellText(preview, 0, 2), u"Не сохранена"_s);
    QCOMPARE(cellText(preview, 0, 3), db::reconnect::unreachableText());
    QCOMPARE(wagons(), before);
}

void TestImportExport::unknownColumnIsAskedOnce()
{
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    const QString path = m_dir.filePath(u"инвентарь.csv"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "Инв. №" is the heading the import does not recognise; the other two columns are matched
    // without a question.
    file.write(u"Инв. №;Тип;Комментарий\r\n51010072;15-1443;из инвентаря\r\n"_s.toUtf8());
    file.close();
    ui::Form_Import* window = importInto(list, path, u"W_NOMER"_s);
    QVERIFY(window);
    QVERIFY(m_asked);
    QVERIFY(!m_progressWhileAsked);
    QCOMPARE(summary(window), u"Будет создано: 1, изменено: 0, без изменений: 0, отклонено: 0."_s);
    // Closed without pressing the import button. The answer must therefore be remembered from the
    // columns dialog itself, and the car is still new when the same file is planned again.
    window->close();
    m_asked = false;
    window = importInto(list, path, u"W_NOMER"_s);
    QVERIFY(window);
    QVERIFY(!m_asked);
    QCOMPARE(summary(window), u"Будет создано: 1, изменено: 0, без изменений: 0, отклонено: 0."_s);
}

void TestImportExport::badFilesAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // The messages are fragments: the test looks for them inside the text shown, so a row need not
    // give the full wording.
    QTest::newRow("empty") << data(u"empty.csv"_s) << u"Файл не загружен: Файл пуст."_s;
    QTest::newRow("binary") << data(u"picture.csv"_s) << u"двоичные данные"_s;
    QTest::newRow("truncated workbook") << data(u"truncated.xlsx"_s) << u"поврежден или записан не до конца"_s;
    QTest::newRow("another catalog") << data(u"wagontypes.csv"_s)
                                     << u"это, похоже, файл справочника «Типы цистерн», а не «Цистерны»."_s;
    // An empty path tells the test to build the file itself, as a 200 MB file is not kept among
    // the test data.
    QTest::newRow("200 MB") << QString() << u"Файл больше 64 МБ (200 МБ)"_s;
}

void TestImportExport::badFilesAreRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    if (file.isEmpty()) {
        // Sparse: it takes no room on the disk, and it is never read.
        file = m_dir.filePath(u"big.csv"_s);
        QFile big(file);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("№ цистерны;Тип\r\n");
        QVERIFY(big.resize(200 * 1024 * 1024));
    }
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    const QString before = wagons();
    // No import window may open, and exactly one message must say why.
    QVERIFY(!importInto(list, file));
    const QList<ui::MessageRecorder::Message> messages = m_fx.test().messages.take();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).title, u"Внимание!"_s);
    QVERIFY2(messages.at(0).text.contains(message), qPrintable(messages.at(0).text));
    QCOMPARE(wagons(), before);
}

void TestImportExport::workbookSheetOfTheCatalog()
{
    // The orders are on the workbook's second sheet: that is the one read.
    auto* orders = m_fx.open<Form_OrderDat>(ui::WindowKind::Orders);
    QVERIFY(orders);
    ui::Form_Import* window = importInto(orders, data(u"catalogs.xlsx"_s));
    QVERIFY(window);
    QCOMPARE(textOf(window, u"Combo_Sheet"_s), u"Приказы"_s);
    QCOMPARE(summary(window), u"Будет создано: 1, изменено: 1, без изменений: 1, отклонено: 0."_s);
    QVERIFY(click(window, u"Comm_Import"_s));
    // The expected text also fixes the order: 123 stands before 1045, so order numbers sort as
    // numbers; as text "1045" would come first.
    QCOMPARE(m_fx.db().scalar(u"SELECT string_agg(OD_ORDER_NOMER || '=' || OD_ORDER_DATE || '=' || OD_DEST_STATION, "
                              "';' ORDER BY OD_ORDER_NOMER) FROM dbo.ORDERDAT"_s),
        u"123=2009-01-01=Нефтяная;1045=2007-03-05=Ярославль-Главный;1200=2006-01-15=Кстово;2001=2024-03-15=Кстово"_s);
    window->close();
    orders->close();

    // The types from its first sheet: the formula's stored value.
    auto* types = m_fx.open<Form_WagonType>(ui::WindowKind::WagonTypes);
    QVERIFY(types);
    window = importInto(types, data(u"catalogs.xlsx"_s));
    QVERIFY(window);
    QCOMPARE(textOf(window, u"Combo_Sheet"_s), u"Типы"_s);
    QCOMPARE(summary(window), u"Будет создано: 1, изменено: 1, без изменений: 0, отклонено: 0."_s);
    QVERIFY(click(window, u"Comm_Import"_s));
    QCOMPARE(m_fx.db().scalar(u"SELECT WT_MAXW || '/' || WT_NAME FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1566'"_s),
        u"93800/Цистерна 4-осная для светлых"_s);
    QCOMPARE(m_fx.db().scalar(u"SELECT WT_MAXW FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1500'"_s), u"180000"_s);
}

// A sheet chosen that cannot be imported leaves nothing of the sheet before
// it to store; choosing that one again plans it again.
void TestImportExport::sheetThatIsRefusedLeavesNothingToStore()
{
    auto* orders = m_fx.open<Form_OrderDat>(ui::WindowKind::Orders);
    QVERIFY(orders);
    ui::Form_Import* window = importInto(orders, data(u"catalogs.xlsx"_s));
    QVERIFY(window);
    QVERIFY(isEnabled(window, u"Comm_Import"_s));
    auto* sheets = child<QComboBox>(window, u"Combo_Sheet"_s);
    // setCurrentText() does not emit activated(), which Qt reserves for a choice made by the user.
    // The lambda emits it by hand to act as such a choice.
    const auto choose = [sheets](const QString& sheet) {
        sheets->setCurrentText(sheet);
        emit sheets->activated(sheets->currentIndex());
    };
    choose(u"Типы"_s);
    // take() returns the messages and empties the recorder, so the count covers this one choice of
    // a sheet.
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.startsWith(u"Файл не загружен: это, похоже, файл справочника"_s),
        qPrintable(shown.at(0).text));
    // The button was enabled for the orders sheet a moment ago. If it stayed so, or the old rows
    // stayed in the preview, the user could store orders while another sheet is selected.
    QVERIFY(!isEnabled(window, u"Comm_Import"_s));
    QCOMPARE(child<QTableView>(window, u"DataGrid_Preview"_s)->model()->rowCount(), 0);

    choose(u"Приказы"_s);
    QCOMPARE(summary(window), u"Будет создано: 1, изменено: 1, без изменений: 1, отклонено: 0."_s);
    QVERIFY(isEnabled(window, u"Comm_Import"_s));
}

void TestImportExport::cancelStopsAtTheRowUnderWay()
{
    // New cars enough for the progress bar to show while they are stored.
    const int cars = 3000;
    const QString path = m_dir.filePath(u"много.csv"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file starts with the UTF-8 byte order mark. A hex escape in C++ runs on for as long as
    // hex digits follow; "№" is not one, so \xBF ends where it should.
    file.write("\xEF\xBB\xBF№ цистерны;Тип\r\n");
    for (int i = 1; i <= cars; ++i) {
        const QString seven = QString::number(5300000 + i);
        // Seven digits are fixed and the eighth is the check digit, so the values 0 to 9 are tried
        // until the number is valid. The break keeps it to one car for each i, from 5300001 to
        // 5303000, and the summary below confirms that all 3000 were written.
        for (int digit = 0; digit <= 9; ++digit) {
            if (core::IsValidWagonNumber(seven + QString::number(digit))) {
                file.write((seven + QString::number(digit) + u";15-1443\r\n"_s).toUtf8());
                break;
            }
        }
    }
    file.close();
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    ui::Form_Import* window = importInto(list, path);
    QVERIFY(window);
    QCOMPARE(summary(window), u"Будет создано: %1, изменено: 0, без изменений: 0, отклонено: 0."_s.arg(cars));

    // "Прервать" once the rows are being stored.
    QTimer cancel;
    // Runs every 20 ms while the click below is still storing rows. The label is checked so that
    // only the progress of the storing is cancelled, not some other progress dialog.
    connect(&cancel, &QTimer::timeout, this, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            if (progress && progress->isVisible() && progress->labelText().startsWith(u"Загрузка"_s))
                progress->cancel();
        }
    });
    cancel.start(20);
    QVERIFY(click(window, u"Comm_Import"_s));
    cancel.stop();
    QVERIFY2(summary(window).contains(u"Загрузка прервана."_s), qPrintable(summary(window)));
    // All generated numbers begin with 53, so this counts in the database what the plan claims to
    // have created.
    const int stored = m_fx.db().scalar(u"SELECT count(*) FROM dbo.WAGONS WHERE W_NOMER LIKE '53%'"_s).toInt();
    QCOMPARE(window->plan().count(exchange::RowResult::Created), stored);
    QVERIFY(stored < cars);
    // Rows stored before the cancel stay stored, and every other row must be marked as not stored.
    // With 400 stored, for example, 2600 must remain. If the storing finished before the timer
    // could cancel it, the check for fewer than 3000 fails.
    QCOMPARE(window->plan().count(exchange::RowResult::NotStored), cars - stored);
    // What was stored is in the list; the rest goes to the file of rows not stored.
    QVERIFY(isEnabled(window, u"Comm_Refused"_s));
}

void TestImportExport::exportReadsBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV") << u"цистерны.csv"_s;
    QTest::newRow("XLSX") << u"цистерны.xlsx"_s;
}

void TestImportExport::exportReadsBack()
{
    QFETCH(QString, name);
    // A comment that looks like a formula must come back as the text "=1+1", not as 2. It is set
    // before the list opens, so that the list loads it.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.WAGONS SET W_COMMENT = '=1+1' WHERE W_NOMER = '50012509'"_s));
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    // The list's own filter: the active cars.
    const QTableView* grid = child<QTableView>(list, u"DataGrid_Wagons"_s);
    const QString path = m_dir.filePath(name);
    QVERIFY(exportTo(list, path));
    const QList<QStringList> rows = fileRows(path);
    // One more than the grid, for the heading row.
    QCOMPARE(rows.size(), grid->model()->rowCount() + 1);
    QCOMPARE(rows.at(0),
        (QStringList { u"№ цистерны"_s, u"Тип"_s, u"Вес тары, кг"_s, u"Макс.вес брутто, кг"_s, u"Макс.вес нетто, кг"_s,
            u"Объем взлива, м3"_s, u"Объем цистерны, м3"_s, u"Размер"_s, u"Блокировка"_s, u"Комментарий"_s }));
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        for (int column = 0; column < 10; ++column) {
            QString shown = cellText(grid, row, column);
            // Numbers as the export writes them: no digit groups, a decimal comma.
            if (column >= 2 && column <= 7) {
                // The grid separates digit groups with a no-break space, so "23 650" becomes
                // 23650.
                shown.remove(QChar(0x00A0));
                if (exchange::decimalNumber(shown))
                    shown.replace(u'.', u',');
            }
            // value() gives an empty string past the end of a row, so a row that is cut short
            // fails the comparison instead of running out of range.
            QCOMPARE(rows.at(row + 1).value(column), shown);
        }
    }
    QVERIFY(rows.contains(QStringList { u"50012509"_s, u"15-1443"_s, u"23650"_s, u"93500"_s, u"69850"_s, u"72,6"_s,
        u"73,1"_s, u"1"_s, u"Нет"_s, u"=1+1"_s }));
}

void TestImportExport::roundTripChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV") << u"все цистерны.csv"_s;
    QTest::newRow("XLSX") << u"все цистерны.xlsx"_s;
}

void TestImportExport::roundTripChangesNothing()
{
    QFETCH(QString, name);
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    // The list filters to active cars by default. The import has to be tried on all five, and the
    // filter change reloads the list, hence the wait before exporting.
    QVERIFY(chooseItem(list, u"Combo_ACTIVE"_s, u"Все записи"_s));
    QVERIFY(waitLoaded(list));
    const QString before = wagons();
    const int historyBefore = history();
    const QString path = m_dir.filePath(name);
    QVERIFY(exportTo(list, path));
    ui::Form_Import* window = importInto(list, path);
    QVERIFY(window);
    QCOMPARE(summary(window), u"Будет создано: 0, изменено: 0, без изменений: 5, отклонено: 0."_s);
    // With nothing to create or change there is nothing to store, so the button stays disabled.
    // The matching snapshots then cover the export and the preview.
    QVERIFY(!isEnabled(window, u"Comm_Import"_s));
    QCOMPARE(wagons(), before);
    QCOMPARE(history(), historyBefore);
}

void TestImportExport::everyListExports()
{
    // The catalogs that can be imported. The other lists must not have an import button at all,
    // whatever the login.
    const QList<ui::WindowKind> imported { ui::WindowKind::Tanks, ui::WindowKind::Products, ui::WindowKind::WagonTypes,
        ui::WindowKind::Wagons, ui::WindowKind::Orders };
    for (const QString& login : { u"oper"_s, u"guest"_s }) {
        // logIn() returns an error text, so an empty one means success.
        QVERIFY2(m_fx.logIn(login).isEmpty(), qPrintable(login));
        for (ui::WindowKind kind : { ui::WindowKind::SealTypes, ui::WindowKind::Tanks, ui::WindowKind::Products,
                 ui::WindowKind::WagonTypes, ui::WindowKind::Wagons, ui::WindowKind::Charges, ui::WindowKind::Orders,
                 ui::WindowKind::Operations, ui::WindowKind::Archive }) {
            auto* list = m_fx.open<ui::ListWindow>(kind);
            QVERIFY2(list, qPrintable(login));
            QVERIFY(isEnabled(list, u"BTN_Export"_s));
            // Searched for directly because its absence is a valid result here. Whether it exists
            // depends on the list, and whether it is enabled depends on the login: "oper" may
            // import and "guest" may not.
            auto* importButton = list->findChild<QPushButton*>(u"BTN_Import"_s);
            QCOMPARE(importButton != nullptr, imported.contains(kind));
            // Import creates records: the levels that may.
            if (importButton)
                QCOMPARE(importButton->isEnabled(), login == u"oper");
            list->close();
        }
    }
}

// A file that cannot be written is said, and the message is not left under a
// progress bar that shows itself modal over it.
void TestImportExport::exportThatFailsIsSaid()
{
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    // The folder does not exist, so the file cannot be created.
    const QString path = m_dir.filePath(u"нет такой папки/цистерны.xlsx"_s);
    bool progressUnder = false;
    // Called as the message is shown, the only moment when a progress dialog beneath it can be
    // observed; after the click returns it could be gone already.
    m_fx.test().messages.onMessage = [&](const ui::MessageRecorder::Message&) {
        for (QWidget* window : QApplication::topLevelWidgets())
            progressUnder = progressUnder || qobject_cast<QProgressDialog*>(window);
    };
    QVERIFY(!exportTo(list, path));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    // Only the beginning is compared; after the colon comes the reason, which is not fixed here.
    QVERIFY2(
        shown.at(0).text.startsWith(u"Не удалось записать файл ("_s + path + u"): "_s), qPrintable(shown.at(0).text));
    QVERIFY(!progressUnder);
}

// A list whose rows could not all be read is not written as if it were whole.
void TestImportExport::exportOfAListReadInPartIsRefused()
{
    // Another connection holds the tank cars: the list's reading runs into
    // its lock timeout.
    QProcess holder;
    // psql runs the -c commands one after another in a single session, so the transaction opened
    // by BEGIN keeps the lock while pg_sleep runs. ACCESS EXCLUSIVE is the one table lock that
    // blocks even a plain SELECT, which is what the list needs to do.
    holder.start(u"psql"_s,
        { u"-X"_s, u"-q"_s, u"-d"_s, m_fx.db().name(), u"-c"_s, u"BEGIN"_s, u"-c"_s,
            u"LOCK TABLE dbo.WAGONS IN ACCESS EXCLUSIVE MODE"_s, u"-c"_s, u"SELECT pg_sleep(600)"_s });
    // The process starts asynchronously. Without waiting until the lock is granted, the list could
    // read the table first and load in full.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_fx.db().scalar(u"SELECT EXISTS (SELECT 1 FROM pg_locks WHERE relation = "
                         "'dbo.wagons'::regclass AND granted AND mode = 'AccessExclusiveLock')"_s),
        u"t"_s, eventLimit);
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), eventLimit);
    // Ends the session on the server, which releases the lock. Killing psql alone is not enough,
    // because a backend inside pg_sleep does not notice at once that its client is gone. The query
    // text matches exactly, so only the holder is hit.
    m_fx.db().scalar(u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                     "WHERE datname = current_database() AND query = 'SELECT pg_sleep(600)'"_s);
    holder.kill();
    holder.waitForFinished();
    QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, db::busyDatabaseText());

    const QString path = m_dir.filePath(u"не все цистерны.csv"_s);
    // The table is free again by now, but the list still holds its incomplete reading and must
    // refuse for that reason. No file may appear, and the message repeats why the loading failed.
    QVERIFY(!exportTo(list, path));
    shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text,
        u"Не удалось записать файл ("_s + path + u"): список загружен не полностью: "_s + db::busyDatabaseText());
}

QTEST_MAIN(TestImportExport)
#include "test_import_export.moc"
