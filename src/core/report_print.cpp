/*
 * Chooses report types and templates, locates the files and builds the command line and key for
 * the report program. A template is looked for in the site folders in list order, and the
 * settings' folder is the fallback. That fallback is returned unchecked, so the caller still has
 * to test it with ordinaryFileExists before building the command.
 */
#include "report_print.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace core {

ReportChoice waybillChoice(int wagonSize)
{
    if (wagonSize == 1)
        return { 1, u"Waybill_4.fr3"_s };
    return { 2, u"Waybill_8.fr3"_s };
}

ReportChoice registryChoice()
{
    return { 3, u"Reestr.fr3"_s };
}

ReportChoice summaryChoice()
{
    return { 4, u"Svodka.fr3"_s };
}

QString reportPath(const QString& dir, const QString& fileName)
{
#ifdef Q_OS_WIN
    return dir + u'\\' + fileName;
#else
    return dir + u'/' + fileName;
#endif
}

bool ordinaryFileExists(const QString& dir, const QString& fileName)
{
    // An empty folder would make QDir mean the current folder, and a separator in the name could
    // lead out of the given folder, so both are refused before the disk is touched.
    if (dir.isEmpty() || fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\'))
        return false;
    const QFileInfo file(QDir(dir).filePath(fileName));
    if (!file.isFile() || file.isHidden())
        return false;
    // A file system that ignores letter case finds the file by another case
    // too; only the name as listed counts.
    return QDir(dir).entryList(QDir::Files).contains(fileName, Qt::CaseSensitive);
}

QString templateFolder(const QStringList& siteDirs, const QString& reportDir, const QString& templateName)
{
    for (const QString& dir : siteDirs) {
        if (ordinaryFileExists(dir, templateName))
            return dir;
    }
    return reportDir;
}

QString missingFileMessage(const QString& path)
{
    return u"Не найден файл ("_s + path + u") !"_s;
}

ReportCommand reportCommand(
    const QString& toolDir, const QString& toolExe, const QString& reportDir, const QString& templateName)
{
    return { reportPath(toolDir, toolExe), { reportPath(reportDir, templateName), u"/show"_s } };
}

QString reportKeyVariable()
{
    return u"VEKS_REPORT_KEY"_s;
}

QString reportKey(const QString& sessionSecret)
{
    if (sessionSecret.isEmpty())
        return {};
    // The prefix makes this digest differ from a plain hash of the secret. The prefix, the UTF-8
    // encoding and the lowercase hex form all shape the key, so the database's derivation has to
    // change with them.
    const QByteArray material = (u"veks-report:"_s + sessionSecret).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(material, QCryptographicHash::Sha256).toHex());
}

} // namespace core
