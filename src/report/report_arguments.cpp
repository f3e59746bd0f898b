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

ParsedArguments parseArguments(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return usage(u"Не указан шаблон отчета."_s);
    Arguments parsed;
    parsed.templatePath = arguments.first();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.compare(u"/show"_s, Qt::CaseInsensitive) == 0) {
            parsed.show = true;
        } else if (argument.compare(u"/pdf"_s, Qt::CaseInsensitive) == 0) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                return usage(u"После /pdf не указан файл."_s);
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
