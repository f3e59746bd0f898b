#pragma once

#include <QString>
#include <QStringList>

// How the program hands the waybill and the registry to the report program:
// which template and report type, which files must exist, and the command.
namespace core {

// The report type that the parameter procedures store and the template the
// report program is started with.
struct ReportChoice
{
    int reportType = 0;
    QString templateName;
};

// A four-axle car (size code 1) prints on "Waybill_4.fr3" as type 1, every
// other size on "Waybill_8.fr3" as type 2.
ReportChoice waybillChoice(int wagonSize);
// "Reestr.fr3", type 3.
ReportChoice registryChoice();
// "Svodka.fr3", type 4: the shift summary.
ReportChoice summaryChoice();

// The folder and the file name joined by the platform's separator, as the
// messages show the path.
QString reportPath(const QString& dir, const QString& fileName);

// Whether the report program or a template is there: true only for an
// ordinary file of exactly this name, letter case included, in that folder.
// Folders, hidden files and a name that differs in case do not count, nor
// does a folder that does not exist. The current folder is left alone.
bool ordinaryFileExists(const QString& dir, const QString& fileName);

// The first of the site's folders that holds the template, else the
// template folder of the settings.
QString templateFolder(const QStringList& siteDirs, const QString& reportDir, const QString& templateName);

// "Не найден файл (<path>) !"
QString missingFileMessage(const QString& path);

// What is started, without a shell: the report program with the template's
// path and "/show" as its two arguments, so that blanks in folders need no
// quotes and nothing in a setting can become a command.
struct ReportCommand
{
    QString program;
    QStringList arguments;
};
ReportCommand reportCommand(
    const QString& toolDir, const QString& toolExe, const QString& reportDir, const QString& templateName);

// The environment variable through which the program hands the report
// program its report key; never the command line, which other users of the
// machine can read.
QString reportKeyVariable();

// The report key of a session: lets the report program read the parameters
// that this session stored, and nothing else. It is derived one way from the
// session's secret, so the report program never holds the secret itself.
// The database derives it the same way (dbo.report_key_hash).
QString reportKey(const QString& sessionSecret);

} // namespace core
