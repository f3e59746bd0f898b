#pragma once

#include "report/report_values.h"

#include "db/row_store.h"

#include <QString>

#include <optional>

namespace report {

// The report templates: HTML for Qt's rich text with placeholders.
//  - <meta name="veks-report" content="waybill"> (or "registry", "summary") says which
//    document the template prints;
//    <meta name="veks-orientation" content="landscape"> turns the page.
//  - {{FIELD}} or {{FIELD|FORMAT}} is replaced by the value of a field of the
//    report's data (see displayText for the formats).
//  - {{#ROWS}} ... {{/ROWS}}, once at most, is repeated for every row of the
//    document's table; inside it the row's fields and {{ROW_NO}} (1, 2, ...),
//    outside it {{ROW_COUNT}} and {{SUM_FIELD}} of every numeric row field.
enum class TemplateKind { Waybill, Registry, Summary };

struct Template
{
    TemplateKind kind = TemplateKind::Waybill;
    bool landscape = false;
    QString text;
};

struct ParsedTemplate
{
    std::optional<Template> parsed;
    QString problem; // why the text is not a template
};
ParsedTemplate parseTemplate(const QString& text);

// Whether a template of this kind prints the stored report type (1 and 2
// waybills, 3 the registry, 4 the shift summary).
bool printsReportType(TemplateKind kind, int reportType);
// What a template prints, as in "печатает накладную": "накладную", "реестр",
// "сводку".
QString kindName(TemplateKind kind);
QString reportTypeName(int reportType);

struct FilledTemplate
{
    QString html;
    QString problem; // a placeholder that names no field or has a wrong format
};
// The template with every placeholder replaced, values HTML-escaped. Every
// placeholder is checked, also when the table has no rows.
FilledTemplate fillTemplate(const Template& report, const Record& fields, const db::RowStore& rows);

} // namespace report
