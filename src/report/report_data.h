#pragma once

#include "report/report_failure.h"
#include "report/report_template.h"
#include "report/report_values.h"

#include "db/row_store.h"

#include <QString>

#include <optional>

namespace db {
class Connection;
}

namespace report {

// What a document prints: its fields and the rows of its table.
struct ReportData
{
    Record fields;
    db::RowStore rows;
};

struct ReadData
{
    std::optional<ReportData> data;
    Failure failure;
};

// The connection string of line 3 of the settings file in `folder` and the
// template folder of line 2; a failure when there is no readable settings
// file.
struct ConnectionSetting
{
    QString connectionString;
    QString templateFolder;
    Failure failure;
};
ConnectionSetting connectionSetting(const QString& folder);

// Reads the document that a template of this kind prints. With a report key
// (handed over by the program that stored the parameters) the parameters of
// that program's session, else the last ones stored at this workstation.
ReadData readReportData(const db::Connection& connection, TemplateKind kind, const QString& reportKey);

} // namespace report
