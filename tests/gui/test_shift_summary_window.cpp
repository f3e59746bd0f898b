#include "module1/module1.h"
#include "operations/form_opers.h"
#include "operations/form_svodka.h"
#include "report_recorder.h"
#include "window_fixture.h"

#include <QBarCategoryAxis>
#include <QChartView>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// The shift summary of the operations list: its figures against a
// hand-computed fixture in the window, in its CSV and in the text of its
// printout, and the window following the rack.
class TestShiftSummaryWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTheShift();
    void figuresEverywhere();
    void followsTheRack();
    void chartReadsWholeNames();

private:
    // Null when the list doesn't open, its button can't be clicked or the loading doesn't end in
    // time, so callers check it before use.
    Form_SVODKA* openSummary();
    [[nodiscard]] bool showPeriod(Form_SVODKA* summary);
    QList<QStringList> tableTexts(Form_SVODKA* summary, const QString& table);

    WindowFixture m_fx { u"shift_summary"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s } };
};

namespace {

// The loaded operations of the fixture, 4 to 7, end between 2024-03-14 and
// 2024-03-16, each 20 kg short of its preset with a correction of -12.5 kg
// and 72.75 m3; operation 7 is corrected by 1000 kg more, past the tolerance.
const core::PeriodBounds fixturePeriod { u"2024-03-14 00:00:00"_s, u"2024-03-16 23:59:59"_s };

// The lines with the thousands of their figures apart by a blank, as the
// printout's text gives them.
const QList<QStringList>& printedLines()
{
    static const QList<QStringList> lines {
        { u"Мазут топочный М-100"_s, u"1045"_s, u"1"_s, u"60 480"_s, u"72,750"_s }, // 7: 61500 - 1020
        { u"Мазут топочный М-100"_s, u"1046"_s, u"1"_s, u"61 968"_s, u"72,750"_s }, // 5: 61967.5
        { u"Мазут топочный М-100"_s, u"Итого"_s, u"2"_s, u"122 448"_s, u"145,500"_s },
        { u"Топливо печное"_s, u"1045"_s, u"1"_s, u"60 968"_s, u"72,750"_s }, // 4: 60967.5
        { u"Топливо печное"_s, u"1046"_s, u"1"_s, u"114 968"_s, u"72,750"_s }, // 6: 114967.5
        { u"Топливо печное"_s, u"Итого"_s, u"2"_s, u"175 935"_s, u"145,500"_s },
        { u"Всего"_s, QString(), u"4"_s, u"298 383"_s, u"291,000"_s },
    };
    return lines;
}

// The figures' blanks as the window shows them (no-break spaces, which keep
// a figure on one line) or as the CSV has them (none).
QList<QStringList> withSeparator(const QString& separator)
{
    QList<QStringList> lines = printedLines();
    for (QStringList& line : lines) {
        for (const int figure : { 3, 4 })
            line[figure].replace(u' ', separator);
    }
    return lines;
}

const QString noBreak = u"\u00a0"_s;

} // namespace

// A failure here makes Qt Test skip the test functions, so none of them runs without its database.
void TestShiftSummaryWindow::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestShiftSummaryWindow::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Lies within the days on which the fixture's operations end, and decides which shift the
    // window opens on.
    m_fx.test().clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    // Set again for each test, because followsTheRack() overwrites it.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.OPERS SET OP_MASSA_DELTA = -1000 WHERE OP_NOMER = 7"_s));
}

void TestShiftSummaryWindow::cleanup()
{
    m_fx.finishTest();
}

Form_SVODKA* TestShiftSummaryWindow::openSummary()
{
    auto* list = m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
    if (!list || !click(list, u"Comm_Svodka"_s))
        return nullptr;
    auto* summary = openWindow<Form_SVODKA>();
    // A summary that never opened skips the wait and is returned as null.
    if (summary && !QTest::qWaitFor([summary] { return !summary->isLoading(); }, eventLimit))
        return nullptr;
    return summary;
}

// The wait relies on isLoading() being true already when applyPeriod() returns; otherwise it would
// end at once and the old figures would be read.
bool TestShiftSummaryWindow::showPeriod(Form_SVODKA* summary)
{
    summary->applyPeriod(fixturePeriod);
    return QTest::qWaitFor([summary] { return !summary->isLoading(); }, eventLimit);
}

QList<QStringList> TestShiftSummaryWindow::tableTexts(Form_SVODKA* summary, const QString& table)
{
    auto* grid = child<QTableWidget>(summary, table);
    QList<QStringList> rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        // A cell without an item counts as empty text, which compares equal to the empty order
        // cell of the grand total line.
        for (int column = 0; column < grid->columnCount(); ++column)
            cells.append(grid->item(row, column) ? grid->item(row, column)->text() : QString());
        rows.append(cells);
    }
    return rows;
}

// At 10:00 the day shift: nothing has ended in it.
void TestShiftSummaryWindow::opensOnTheShift()
{
    // Stored before the window opens, as the period is checked right after. 10:00 falls between
    // the two starts, so the shift begins at 07:30:00 and ends one second before the next, at
    // 19:29:59.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.SETTINGS SET S_TEXT = '07:30 19:30' WHERE S_NAME = 'SHIFT_STARTS'"_s));
    Form_SVODKA* summary = openSummary();
    QVERIFY(summary);
    QCOMPARE(summary->windowTitle(), u"Сводка"_s);
    QCOMPARE(summary->period().start, u"2024-03-15 07:30:00"_s);
    QCOMPARE(summary->period().end, u"2024-03-15 19:29:59"_s);
    QCOMPARE(textOf(summary, u"Txt_Period"_s), u"Записи за период с 2024-03-15 07:30:00 по 2024-03-15 19:29:59"_s);
    // An empty period still shows the grand total line, with zeros, but no product lines.
    QCOMPARE(tableTexts(summary, u"DataGrid_Svodka"_s),
        (QList<QStringList> { { u"Всего"_s, QString(), u"0"_s, u"0"_s, u"0,000"_s } }));
    QCOMPARE(child<QTableWidget>(summary, u"DataGrid_Outside"_s)->rowCount(), 0);
}

void TestShiftSummaryWindow::figuresEverywhere()
{
    Form_SVODKA* summary = openSummary();
    QVERIFY(summary);
    QVERIFY(showPeriod(summary));
    QCOMPARE(tableTexts(summary, u"DataGrid_Svodka"_s), withSeparator(noBreak));
    QCOMPARE(tableTexts(summary, u"DataGrid_Outside"_s),
        (QList<QStringList> { { u"7"_s, u"50012343"_s, u"Мазут топочный М-100"_s, u"1045"_s,
            u"61"_s + noBreak + u"500"_s, u"60"_s + noBreak + u"480"_s, u"-1"_s + noBreak + u"020"_s, u"-1,66"_s } }));

    // The CSV, written where the file dialog says.
    QTemporaryDir folder;
    const QString csvPath = folder.filePath(u"сводка.csv"_s);
    QTimer::singleShot(0, [csvPath] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->selectFile(csvPath);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QVERIFY(click(summary, u"Comm_Export"_s));
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QByteArray expectedCsv = "\xEF\xBB\xBFПродукт;Приказ;Вагонов;Масса нетто, кг;Объем, м³\r\n";
    for (const QStringList& line : withSeparator(QString()))
        expectedCsv += line.join(u';').toUtf8() + "\r\n";
    QCOMPARE(csv.readAll(), expectedCsv);

    // The printout: the report program, handed the stored period, on the template.
    ReportRecorder recorder;
    m_fx.state().ReportToolDir = recorder.folder();
    m_fx.state().ReportDir = QStringLiteral(VEKS_REPORT_TEMPLATES);
    QVERIFY(click(summary, u"Comm_Print"_s));
    QVERIFY(recorder.waitForStart());
    QCOMPARE(recorder.arguments().value(0), QDir(QStringLiteral(VEKS_REPORT_TEMPLATES)).filePath(u"Svodka.fr3"_s));
    QVERIFY(m_fx.test().messages.messages().isEmpty());

    QTemporaryDir work;
    QFile settings(work.filePath(u"Project_VEKS.INI"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("\r\n" VEKS_REPORT_TEMPLATES "\r\nto_VEKS\r\n");
    settings.close();
    QProcess report;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VEKS_REPORT_KEY"_s, recorder.reportKey());
    report.setProcessEnvironment(environment);
    report.setWorkingDirectory(work.path());
    const QString pdf = work.filePath(u"svodka.pdf"_s);
    report.start(QStringLiteral(VEKS_REPORT_BINARY), { u"Svodka.fr3"_s, u"/pdf"_s, pdf });
    QVERIFY(report.waitForFinished(eventLimit));
    QVERIFY2(report.exitCode() == 0, report.readAllStandardError().constData());
    QProcess text;
    text.start(u"pdftotext"_s, { u"-layout"_s, pdf, u"-"_s });
    QVERIFY(text.waitForFinished(eventLimit));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    QVERIFY2(printed.contains(u"за период с 2024-03-14 00:00:00 по 2024-03-16 23:59:59"_s), qPrintable(printed));
    for (const QStringList& line : printedLines()) {
        const QString shown = QStringList(line).join(u' ').simplified();
        QVERIFY2(printed.contains(shown), qPrintable(shown + u" in "_s + printed));
    }
    QVERIFY2(
        printed.contains(u"больше допуска (1): № 7 (цистерна 50012343): 60 480 кг при задании 61 500 кг, -1 020 кг "
                         "(-1,66 %)"_s),
        qPrintable(printed));
}

// A loading that ends in the period is summed as soon as the rack reports it.
void TestShiftSummaryWindow::followsTheRack()
{
    Form_SVODKA* summary = openSummary();
    QVERIFY(summary);
    QVERIFY(showPeriod(summary));
    QSignalSpy shown(summary, &Form_SVODKA::figuresShown);
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.OPERS SET OP_MASSA_DELTA = -12.5 WHERE OP_NOMER = 7"_s));
    QVERIFY(shown.wait(eventLimit));
    QCOMPARE(tableTexts(summary, u"DataGrid_Svodka"_s).last(),
        (QStringList { u"Всего"_s, QString(), u"4"_s, u"299"_s + noBreak + u"370"_s, u"291,000"_s }));
    QCOMPARE(child<QTableWidget>(summary, u"DataGrid_Outside"_s)->rowCount(), 0);
}

// Names that differ only at their end read whole beside their bars, on the
// window as it opens and as the dispatcher narrows it.
void TestShiftSummaryWindow::chartReadsWholeNames()
{
    QVERIFY(m_fx.db().execute(
        u"UPDATE dbo.PRODUCTS SET P_NAME = 'Битум нефтяной дорожный БНД 60/90' WHERE P_CODE = 'М100';"
        "UPDATE dbo.PRODUCTS SET P_NAME = 'Битум нефтяной дорожный БНД 90/130' WHERE P_CODE = 'ТП'"_s));
    Form_SVODKA* summary = openSummary();
    QVERIFY(summary);
    QVERIFY(showPeriod(summary));
    QChart* chart = child<QChartView>(summary, u"Chart_Products"_s)->chart();
    const QList<QAbstractAxis*> axes = chart->axes(Qt::Vertical);
    QCOMPARE(axes.size(), 1);
    auto* names = qobject_cast<QBarCategoryAxis*>(axes.first());
    QVERIFY(names);
    for (const int width : { 1200, summary->minimumWidth() }) {
        summary->resize(width, summary->height());
        // The window's layout sizes the chart, whose own layout then sets
        // out the axis with the names as they are for that width.
        summary->layout()->activate();
        for (int pass = 0; pass < 2; ++pass) {
            QCoreApplication::sendPostedEvents();
            chart->layout()->activate();
        }
        QVERIFY2(!names->labelsTruncated(), qPrintable(u"%1 px: "_s.arg(width) + names->categories().join(u" | "_s)));
        QStringList read;
        for (const QString& category : names->categories())
            read.append(QString(category).replace(u"<br>"_s, u" "_s));
        QCOMPARE(
            read, (QStringList { u"Битум нефтяной дорожный БНД 90/130"_s, u"Битум нефтяной дорожный БНД 60/90"_s }));
    }
}

QTEST_MAIN(TestShiftSummaryWindow)
#include "test_shift_summary_window.moc"
