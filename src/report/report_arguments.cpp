/*
 * Turns the command line into a template path and the wanted outputs, or into a usage failure that
 * carries both the problem and the correct form. Parsing stops at the first problem, and a result
 * holds either arguments or a failure.
 */
#include "report_arguments.h"

using namespace Qt::Literals::StringLiterals;

namespace report {

namespace {

ParsedArguments usage(const QString& problem)
{
    return { std::nullopt,
        { ExitCode::Usage, problem + u"\nИспользование: veks-report ШАБЛОН [/show] [/pdf ФАЙЛ]"_s } };
}

} // namespace

// The codes listed here have to agree with the values of ExitCode.
QString usageText()
{
    return u"usage: veks-report TEMPLATE [/show] [/pdf FILE]\n"
           "Fills a report template with the report parameters the program stored in the\n"
           "database and shows it in a print preview (/show) or writes a PDF file (/pdf).\n"
           "  TEMPLATE   a template file; a bare name is looked for in the template folder\n"
           "             of line 2 of Project_VEKS.INI in the current folder\n"
           "  /show      a print preview (print, page set-up, zoom)\n"
           "  /pdf FILE  a PDF file, written without a window\n"
           "  --version  print the version and end\n"
           "  --help, -h print this text and end\n"
           "Exit codes: 0 done, 1 a wrong command line, 2 a template that cannot be read,\n"
           "3 no settings file or no database, 4 no report parameters, 5 a PDF file that\n"
           "cannot be written. Its log is ~/.local/state/veks/veks.log.\n"_s;
}

ParsedArguments parseArguments(const QStringList& arguments)
{
    // The first argument is taken as the template whatever it looks like: for "/show a.html" the
    // template is "/show", and "a.html" is then refused as an unknown parameter.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return usage(u"Не указан шаблон отчета."_s);
    Arguments parsed;
    parsed.templatePath = arguments.first();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.compare(u"/show"_s, Qt::CaseInsensitive) == 0) {
            parsed.show = true;
        } else if (argument.compare(u"/pdf"_s, Qt::CaseInsensitive) == 0) {
            // Checked before at(i + 1), which must not be called past the end of the list.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                return usage(u"После /pdf не указан файл."_s);
            // Advancing i consumes the file name, so the loop does not take it for a switch. If
            // /pdf is given twice, the last file counts.
            parsed.pdfPath = arguments.at(++i);
        } else {
            return usage(u"Неизвестный параметр: "_s + argument);
        }
    }
    if (!parsed.show && parsed.pdfPath.isEmpty())
        return usage(u"Не указано, что сделать с отчетом: /show или /pdf."_s);
    return { parsed, {} };
}

} // namespace report
