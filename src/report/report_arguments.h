#pragma once

#include "report/report_failure.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace report {

// veks-report TEMPLATE [/show] [/pdf FILE]
struct Arguments
{
    QString templatePath;
    bool show = false; // a print preview
    QString pdfPath; // a PDF file written without a window; empty for none
};

// The arguments after the program's name. The switches may come in any
// order after the template and in any letter case; at least one of them is
// needed.
struct ParsedArguments
{
    std::optional<Arguments> arguments;
    Failure failure;
};
ParsedArguments parseArguments(const QStringList& arguments);

// What --help prints.
QString usageText();

} // namespace report
