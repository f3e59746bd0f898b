/*
 * Collects what a report template is filled with: single named fields and, for the summary and the
 * registry, table rows. connectionSetting finds the database and the template folder in the
 * settings file; readReportData then works on the opened connection, first presenting the report
 * key, next reading the stored parameters, and last the view that belongs to the template's kind.
 * The views are queried without a condition, so the database decides which stored parameters and
 * rows they give. Errors travel back as an exit code with a message for the user, in place of the
 * data.
 */
#include "report_data.h"

#include "core/settings_file.h"
#include "db/command.h"
#include "db/connection.h"
#include "db/proof.h"
#include "db/query.h"
#include "db/row.h"
#include "ui/shift_summary_rows.h"
#include "ui/shipment_chart.h"

#include <QBuffer>
#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace report {

namespace {

// Leaves the data empty, which is how the caller recognises a failure.
ReadData failed(ExitCode code, const QString& message)
{
    return { std::nullopt, { code, message } };
}

// `what` is the view or procedure that was asked. A statement the server
// stopped when its time was up is said as what it was: the reading of this
// report, not a busy database that saved nothing.
ReadData queryFailed(const QString& what, const QString& error)
{
    // The timeout is recognised by its complete text, so an error with anything added to that text
    // gets the general message below.
    if (error == db::busyDatabaseText())
        return failed(ExitCode::Database,
            u"Данные отчета не прочитаны: запрос к %1 не выполнен за время, отведенное ему базой данных, и "
            "прерван. Повторите печать позже; если это повторится, сообщите администратору базы данных."_s.arg(what));
    return failed(ExitCode::Database, u"Ошибка при чтении данных отчета:\n"_s + error);
}

Value textValue(const QString& text)
{
    return { db::CellKind::Text, text, false };
}

// The summary's lines as the rows of its table (the texts the window shows,
// totals in bold), the shipments outside the tolerance as one text, and the
// chart as an image the template shows with <img src="{{CHART}}">.
void fillSummary(ReportData& data, const db::RowStore& shipments)
{
    const core::ShiftSummary summary = core::summarize(ui::shipmentsOf(shipments));
    // The order is binding: cells are appended one after another without naming their column. Each
    // line must yield five texts from summaryLineTexts and then its style, six cells in all; one
    // more or less would shift the cells that follow.
    const QStringList names { u"LINE_PRODUCT"_s, u"LINE_ORDER"_s, u"LINE_CARS"_s, u"LINE_NET"_s, u"LINE_VOLUME"_s,
        u"LINE_STYLE"_s };
    QList<db::ResultColumn> columns;
    for (const QString& name : names)
        columns.append({ name, db::CellKind::Text });
    data.rows = db::RowStore(columns);
    for (const core::SummaryLine& line : summary.lines) {
        for (const QString& text : core::summaryLineTexts(line, core::Digits::Grouped))
            data.rows.appendCell(text.toUtf8());
        // Order lines get no style of their own; lines of the other kinds are set in bold.
        data.rows.appendCell(line.kind == core::SummaryLine::Kind::Order ? QByteArray() : "font-weight: bold;");
    }
    QStringList outside;
    for (const core::Shipment& shipment : summary.outside) {
        // The second arg call fills %2 to %6 in a single pass, so a percent sign inside the
        // wagon's text is not taken for a place marker.
        outside.append(u"№ %1 (цистерна %2): %3 кг при задании %4 кг, %5 кг (%6 %)"_s.arg(shipment.number)
                           .arg(shipment.wagon, core::massText(shipment.net, core::Digits::Grouped),
                               core::massText(shipment.preset, core::Digits::Grouped),
                               core::massText(shipment.deviationKg, core::Digits::Grouped),
                               core::percentText(shipment.deviationPercent)));
    }
    // With nothing outside the tolerance the field reads "нет" and the count below is 0, so the
    // template has a text to show in either case.
    data.fields.insert(u"OUTSIDE"_s, textValue(outside.isEmpty() ? u"нет"_s : outside.join(u"; "_s)));
    data.fields.insert(u"OUTSIDE_COUNT"_s, { db::CellKind::Integer, QString::number(outside.size()), false });
    // The chart is encoded in memory and embedded as a data URI, so the filled template refers to
    // no image file. The buffer writes into `png`, which therefore has to be declared before it
    // and outlive it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ui::shipmentChartImage(summary.products, QSize(900, 420)).save(&buffer, "PNG");
    data.fields.insert(u"CHART"_s, textValue(u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64())));
}

} // namespace

ConnectionSetting connectionSetting(const QString& folder)
{
    const QString name = u"Project_VEKS.INI"_s;
    const QString path = core::findSettingsFile(folder, name);
    if (path.isEmpty())
        return { {}, {},
            { ExitCode::Database, u"Не найден файл настроек ("_s + QDir(folder).filePath(name) + u") !"_s } };
    QString problem;
    const std::optional<core::SettingsValues> values
        = core::readSettingsFile(path, { QString(), QString(), u"to_VEKS"_s }, &problem);
    if (!values) {
        // The reader may fail without giving a reason; the user then still gets a message with the
        // path.
        if (problem.isEmpty())
            problem = u"Не удается прочитать файл настроек ("_s + path + u") !"_s;
        return { {}, {}, { ExitCode::Database, problem } };
    }
    // The failure is left at its default, which has to carry ExitCode::Done, because run takes any
    // other code as an error.
    return { values->connectionString, values->reportDir, {} };
}

ReadData readReportData(const db::Connection& connection, TemplateKind kind, const QString& reportKey)
{
    // The key is presented on the same connection and ahead of the views, so that they are read
    // after the database has accepted it. Without a key this step is skipped.
    if (!reportKey.isEmpty()) {
        const db::CommandOutcome presented = db::proveOn(connection, u"Proc_REPORT_SESSION"_s, reportKey);
        // A failed call or a lost answer says nothing about the key and is reported as a database
        // error; a refusal is a real answer and asks the user to print again.
        if (presented.kind == db::CommandOutcome::Kind::Failed
            || presented.kind == db::CommandOutcome::Kind::AnswerLost)
            return queryFailed(u"dbo.Proc_REPORT_SESSION"_s, presented.message);
        if (presented.kind == db::CommandOutcome::Kind::Refused)
            return failed(ExitCode::Parameters,
                u"Параметры отчета, сохраненные программой, не найдены. Напечатайте документ еще раз."_s);
    }

    const db::QueryResult params = db::runQuery(
        connection, u"SELECT TYPE_REP, OP_ID, START_TIME, END_TIME, RP_TIME, SHIPPER_NAME FROM dbo.V_REPORT_PARAM"_s);
    if (!params.ok)
        return queryFailed(u"dbo.V_REPORT_PARAM"_s, params.error);
    if (params.rows.rowCount() == 0)
        return failed(ExitCode::Parameters,
            u"Параметры отчета не найдены: на этом рабочем месте документ еще не печатался из программы."_s);
    // Column 0 is TYPE_REP, so it has to stay first in the SELECT above.
    const int reportType = db::Row(params.rows, 0).int32(0);
    // Keeps a template from being filled with the parameters of another document, for instance a
    // waybill template when a registry was stored last.
    if (!printsReportType(kind, reportType))
        return failed(ExitCode::Parameters,
            u"Сохранены параметры документа \""_s + reportTypeName(reportType) + u"\", а шаблон печатает "_s
                + kindName(kind) + u'.');

    ReportData data;
    data.fields = recordOf(params.rows, 0);
    if (kind == TemplateKind::Waybill) {
        const db::QueryResult waybill = db::runQuery(connection, u"SELECT * FROM dbo.V_REPORT_WAYBILL"_s);
        if (!waybill.ok)
            return queryFailed(u"dbo.V_REPORT_WAYBILL"_s, waybill.error);
        if (waybill.rows.rowCount() == 0)
            return failed(ExitCode::Parameters, u"Заказ, сохраненный для накладной, не найден."_s);
        // Added to the parameters already in place; where a column of the view has the same name
        // as a parameter, the view's value replaces it.
        data.fields.insert(recordOf(waybill.rows, 0));
    } else if (kind == TemplateKind::Summary) {
        const db::QueryResult shipments = db::runQuery(connection, ui::shipmentsSelect(u"dbo.V_REPORT_SUMMARY"_s));
        if (!shipments.ok)
            return queryFailed(u"dbo.V_REPORT_SUMMARY"_s, shipments.error);
        // Unlike the registry, the shipments are not passed on as rows: fillSummary condenses them
        // into lines, two fields on the tolerance and a chart.
        fillSummary(data, shipments.rows);
    } else {
        // Takes each kind other than waybill and summary, so a new kind needs its own branch
        // above. The result is not const, because its rows are moved out below, and ORDER BY fixes
        // their order in the table.
        db::QueryResult registry
            = db::runQuery(connection, u"SELECT * FROM dbo.V_REPORT_REGISTRY ORDER BY OP_END_TIME, OP_NOMER"_s);
        if (!registry.ok)
            return queryFailed(u"dbo.V_REPORT_REGISTRY"_s, registry.error);
        data.rows = std::move(registry.rows);
    }
    return { std::move(data), {} };
}

} // namespace report
