#pragma once

#include <QString>

namespace report {

// The exit status of veks-report: what failed, for the scripts that start it.
enum class ExitCode {
    Done = 0,
    Usage = 1, // the command line is wrong
    Template = 2, // the template cannot be read or is not a report template
    Database = 3, // no settings file, no database, or a query failed
    Parameters = 4, // no report parameters for this program or workstation
    Output = 5, // the PDF file cannot be written
};

// Why a report was not made, in words for the user.
struct Failure
{
    ExitCode code = ExitCode::Done;
    QString message;
};

} // namespace report
