/*
 * Feeds command lines and template texts to the report code and compares the results as strings,
 * without reading a file or laying out a page. A template goes through two steps: parseTemplate()
 * reads its kind and orientation from the meta tags, then fillTemplate() joins it with one record
 * of single fields and a store of rows to make HTML. Both report a failure as a problem text.
 * fill() runs the two steps in that order on the fixed data of fields() and rows(), so the
 * expected texts depend on those values.
 */
#include "report/report_arguments.h"
#include "report/report_template.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The report program's command line and its templates: kinds, placeholders,
// formats and the repeated rows of a table.
class TestReportTemplate : public QObject
{
    Q_OBJECT
private slots:
    void arguments_data();
    void arguments();
    void parse_data();
    void parse();
    void fill_data();
    void fill();
};

namespace {

// parseTemplate() refuses a text without a kind, so fill() puts this tag before each body.
const QString registryMeta = u"<meta name=\"veks-report\" content=\"registry\">"_s;

// One value for each formatting case, given as text with its kind and a flag that is true for
// NULL. 935.20000000000005 is 935.2 written with 17 digits and has to print as 935,2; -0.2 is
// there to round to zero.
report::Record fields()
{
    using db::CellKind;
    return {
        { u"W_NOMER"_s, { CellKind::Text, u"50012343"_s, false } },
        { u"P_NAME"_s, { CellKind::Text, u"Мазут <М-100> & Co"_s, false } },
        { u"OP_NOMER"_s, { CellKind::Integer, u"17"_s, false } },
        { u"OP_MASSA_NETTO"_s, { CellKind::Real, u"59990.6"_s, false } },
        { u"CH_DENSITY15"_s, { CellKind::Real, u"935.20000000000005"_s, false } },
        { u"OP_DELTA"_s, { CellKind::Real, u"-0.2"_s, false } },
        { u"OP_VOLUM_NETTO"_s, { CellKind::Real, QString(), true } },
        { u"OP_END_TIME"_s, { CellKind::DateTime, u"2024-03-05 09:05:47"_s, false } },
        { u"OD_ORDER_DATE"_s, { CellKind::Date, u"2024-03-01"_s, false } },
    };
}

// Gives at most two rows, as many as the list of values holds; a larger count would index past its
// end. The column names are in lower case while the templates write them in capitals, so the rows
// also test that letter case is ignored.
db::RowStore rows(int count)
{
    db::RowStore store({ { u"w_nomer"_s, db::CellKind::Text }, { u"massa"_s, db::CellKind::Real } });
    const QList<std::pair<QByteArray, QByteArray>> values { { "A-1", "100.5" }, { "B-2", "200.26" } };
    for (int row = 0; row < count; ++row) {
        // appendCell() is told neither row nor column, so the cells have to come row by row in the
        // order of the columns above.
        store.appendCell(values.at(row).first);
        store.appendCell(values.at(row).second);
    }
    return store;
}

} // namespace

void TestReportTemplate::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("pdf");
    QTest::newRow("preview") << QStringList { u"/r/Waybill_4.fr3"_s, u"/show"_s } << true << true << QString();
    // The argument after /pdf is its file, and the switches match in any letter case.
    QTest::newRow("pdf, any letter case")
        << QStringList { u"t.fr3"_s, u"/PDF"_s, u"out.pdf"_s } << true << false << u"out.pdf"_s;
    QTest::newRow("both, either order") << QStringList { u"t.fr3"_s, u"/pdf"_s, u"o.pdf"_s, u"/Show"_s } << true << true
                                        << u"o.pdf"_s;
    // A template alone is refused: at least one of /show and /pdf has to say what to do with it.
    QTest::newRow("nothing to do") << QStringList { u"t.fr3"_s } << false << false << QString();
    QTest::newRow("pdf without a file") << QStringList { u"t.fr3"_s, u"/pdf"_s } << false << false << QString();
    QTest::newRow("unknown switch") << QStringList { u"t.fr3"_s, u"/print"_s } << false << false << QString();
    QTest::newRow("no template") << QStringList {} << false << false << QString();
}

void TestReportTemplate::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QFETCH(bool, show);
    QFETCH(QString, pdf);
    const report::ParsedArguments parsed = report::parseArguments(arguments);
    QCOMPARE(parsed.arguments.has_value(), valid);
    // A refused command line has no arguments to look at. Returning here also keeps
    // arguments.first() below from being called on the empty list of the last row.
    if (!valid) {
        QCOMPARE(parsed.failure.code, report::ExitCode::Usage);
        QVERIFY(parsed.failure.message.contains(u"Использование: veks-report ШАБЛОН [/show] [/pdf ФАЙЛ]"_s));
        return;
    }
    QCOMPARE(parsed.arguments->templatePath, arguments.first());
    QCOMPARE(parsed.arguments->show, show);
    QCOMPARE(parsed.arguments->pdfPath, pdf);
}

void TestReportTemplate::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("waybill");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("waybill") << u"<html><head><meta name=\"veks-report\" content=\"waybill\"></head></html>"_s << true
                             << true << false;
    // Tag names and the kind match in any letter case, and single quotes, a closing slash and
    // content before name are all accepted.
    QTest::newRow("registry, landscape, attributes in any order")
        << u"<META content='Registry' name='veks-report'/><meta name=\"veks-orientation\" content=\"landscape\">"_s
        << true << false << true;
    QTest::newRow("no kind") << u"<html><body>{{W_NOMER}}</body></html>"_s << false << false << false;
    QTest::newRow("unknown kind") << u"<meta name=\"veks-report\" content=\"invoice\">"_s << false << false << false;
    QTest::newRow("unknown orientation") << registryMeta + u"<meta name=\"veks-orientation\" content=\"sideways\">"_s
                                         << false << false << false;
}

void TestReportTemplate::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, waybill);
    QFETCH(bool, landscape);
    const report::ParsedTemplate parsed = report::parseTemplate(text);
    QCOMPARE(parsed.parsed.has_value(), valid);
    // Exactly one of the two is set: a parsed template or a problem.
    QCOMPARE(parsed.problem.isEmpty(), valid);
    if (!valid)
        return;
    QCOMPARE(parsed.parsed->kind == report::TemplateKind::Waybill, waybill);
    QCOMPARE(parsed.parsed->landscape, landscape);
}

void TestReportTemplate::fill_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("html"); // what the body becomes
    QTest::addColumn<QString>("problem"); // the beginning of the problem, or empty
    QTest::newRow("text, integer, any letter case")
        << u"{{W_NOMER}} № {{ op_nomer }}"_s << 0 << u"50012343 № 17"_s << QString();
    // Only the value is escaped; the template's own tags pass through as they are.
    QTest::newRow("values are escaped") << u"<b>{{P_NAME}}</b>"_s << 0 << u"<b>Мазут &lt;М-100&gt; &amp; Co</b>"_s
                                        << QString();
    QTest::newRow("a number as it is, with a decimal comma")
        << u"{{CH_DENSITY15}} {{OP_MASSA_NETTO}}"_s << 0 << u"935,2 59990,6"_s << QString();
    // The number after the bar is the count of decimals, rounded and padded with zeros: 59990.6
    // with 0 gives 59991, 935.2 with 3 gives 935,200.
    QTest::newRow("a number with decimals")
        << u"{{OP_MASSA_NETTO|0}} {{CH_DENSITY15|3}}"_s << 0 << u"59991 935,200"_s << QString();
    // In the format the comma marks thousands and the point decimals. The output has a no-break
    // space and a decimal comma instead, so a figure is not split at the end of a line; 935,2 is
    // too short to be grouped.
    QTest::newRow("thousands grouped, as FastReport writes it")
        << u"{{OP_MASSA_NETTO|#,##0}} {{OP_MASSA_NETTO|#,##0.000}} {{CH_DENSITY15|#,##0.0}}"_s << 0
        << u"59\u00a0991 59\u00a0990,600 935,2"_s << QString();
    // -0.2 rounds to a zero that still carries its sign in a double, and the minus has to be
    // dropped in both formats.
    QTest::newRow("no negative zero") << u"{{OP_DELTA|0}} {{OP_DELTA|#,##0}}"_s << 0 << u"0 0"_s << QString();
    QTest::newRow("NULL shows nothing") << u"[{{OP_VOLUM_NETTO|3}}]"_s << 0 << u"[]"_s << QString();
    // Without a format the seconds are cut off, 09:05:47 to 09:05, and a field of kind Date shows
    // no time.
    QTest::newRow("dates") << u"{{OP_END_TIME}} | {{OD_ORDER_DATE}} | {{OP_END_TIME|dd.MM.yy}}"_s << 0
                           << u"05.03.2024 09:05 | 01.03.2024 | 05.03.24"_s << QString();
    // Inside the block a column of the row hides the record's field of the same name: W_NOMER
    // gives A-1, not 50012343, while OP_NOMER is no column and comes from the record in each row.
    // The total adds the unrounded values, 100.5 + 200.26 = 300.76; adding the printed 100,5 and
    // 200,3 would give 300,80.
    QTest::newRow("rows, numbers and totals")
        << u"<table>{{#ROWS}}<tr><td>{{ROW_NO}}</td><td>{{W_NOMER}}</td><td>{{MASSA|1}}</td><td>{{OP_NOMER}}</td></tr>"
           "{{/ROWS}}</table>{{ROW_COUNT}}: {{SUM_MASSA|2}}"_s
        << 2
        << u"<table><tr><td>1</td><td>A-1</td><td>100,5</td><td>17</td></tr>"
           "<tr><td>2</td><td>B-2</td><td>200,3</td><td>17</td></tr></table>2: 300,76"_s
        << QString();
    // With no rows the block leaves nothing behind and the sum is 0 rather than blank.
    QTest::newRow("an empty table") << u"<table>{{#ROWS}}<tr><td>{{MASSA}}</td></tr>{{/ROWS}}</table>{{SUM_MASSA}}"_s
                                    << 0 << u"<table></table>0"_s << QString();
    QTest::newRow("unknown field") << u"{{W_NOMER}} {{W_NUMBER}}"_s << 0 << QString()
                                   << u"неизвестное поле {{W_NUMBER}}"_s;
    // Names inside the block are checked even when no row is printed, so a misspelt field shows up
    // before there is any data.
    QTest::newRow("unknown field in an empty table")
        << u"{{#ROWS}}{{MASS}}{{/ROWS}}"_s << 0 << QString() << u"неизвестное поле {{MASS}}"_s;
    // A column is known only inside the block; outside it, only its SUM_ total can be used.
    QTest::newRow("a row field outside the rows")
        << u"{{MASSA}}"_s << 2 << QString() << u"неизвестное поле {{MASSA}}"_s;
    QTest::newRow("wrong number format") << u"{{OP_MASSA_NETTO|#.##}}"_s << 0 << QString()
                                         << u"поле {{OP_MASSA_NETTO|#.##}}: "_s;
    // Grouping allows only zeros after the point, as in #,##0.000, so an optional decimal is
    // refused.
    QTest::newRow("grouped, decimals not zeros")
        << u"{{OP_MASSA_NETTO|#,##0.#}}"_s << 0 << QString() << u"поле {{OP_MASSA_NETTO|#,##0.#}}: "_s;
    QTest::newRow("two row blocks") << u"{{#ROWS}}{{/ROWS}}{{#ROWS}}{{/ROWS}}"_s << 0 << QString()
                                    << u"блок {{#ROWS}} может быть только один"_s;
    QTest::newRow("unclosed block") << u"{{#ROWS}}{{MASSA}}"_s << 0 << QString() << u"{{#ROWS}} без {{/ROWS}}"_s;
    QTest::newRow("unknown block") << u"{{#PAGES}}{{/PAGES}}"_s << 0 << QString() << u"неизвестный блок {{#PAGES}}"_s;
}

void TestReportTemplate::fill()
{
    QFETCH(QString, body);
    QFETCH(int, rowCount);
    QFETCH(QString, html);
    QFETCH(QString, problem);
    const report::ParsedTemplate parsed = report::parseTemplate(registryMeta + body);
    QVERIFY(parsed.parsed);
    const report::FilledTemplate filled = report::fillTemplate(*parsed.parsed, fields(), rows(rowCount));
    // A problem is compared by its beginning only, which leaves the wording after it free to
    // change.
    if (problem.isEmpty()) {
        QCOMPARE(filled.problem, QString());
        // The meta tag has to come through filling unchanged.
        QCOMPARE(filled.html, registryMeta + html);
    } else {
        QVERIFY2(filled.problem.startsWith(problem), qPrintable(filled.problem));
    }
}

QTEST_GUILESS_MAIN(TestReportTemplate)
#include "test_report_template.moc"
