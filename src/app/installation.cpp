#include "installation.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace app {

QString installedTemplatesFolder(const QString& executableFolder)
{
    return QDir::cleanPath(executableFolder + u"/../share/veks/reports"_s);
}

QString enterUserFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return u"The user's folder of the program is not known (no home folder)."_s;
    if (!QDir().mkpath(folder))
        return u"Cannot create the folder "_s + folder + u'.';
    if (!QDir::setCurrent(folder))
        return u"Cannot work in the folder "_s + folder + u'.';
    return {};
}

ReportFolders installedReportFolders(const QString& executableFolder)
{
    return { QDir::cleanPath(executableFolder), installedTemplatesFolder(executableFolder) };
}

} // namespace app
