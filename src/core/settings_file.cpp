/*
 * Finds, reads and writes the settings file. Reading checks the file type and size before
 * decoding, then lays the lines that exist over the caller's defaults. Writing uses the same line
 * order and system encoding, so a change to either has to be made on both sides.
 */
#include "settings_file.h"

#include "text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::Literals::StringLiterals;

namespace core {

QString findSettingsFile(const QString& dir, const QString& name)
{
    const QDir folder(dir);
    // The exact name wins over a spelling that differs only in case; the folder is scanned only
    // when the exact name is not found.
    if (folder.exists(name))
        return folder.filePath(name);
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return {};
}

namespace {

// Three paths and a connection string take far less.
constexpr qint64 largestSettingsFile = 64 * 1024;

} // namespace

QString settingsFileTooLargeText(const QString& path)
{
    return u"Файл настроек ("_s + path + u") больше 64 КБ и не прочитан: это не файл настроек программы."_s;
}

std::optional<SettingsValues> readSettingsFile(const QString& path, const SettingsValues& defaults, QString* problem)
{
    // A FIFO or a device would block or never end.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most one byte past the limit, however the file grows meanwhile.
    const QByteArray content = file.read(largestSettingsFile + 1);
    // The extra byte that was requested is what tells a file of exactly 64 KiB, which is accepted,
    // from a longer one.
    if (content.size() > largestSettingsFile) {
        if (problem)
            *problem = settingsFileTooLargeText(path);
        return std::nullopt;
    }
    QStringDecoder decode(QStringConverter::System);
    const QString text = decode(content);
    QStringList lines = text.split(u'\n');
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // A missing line keeps its default, but a blank line that is present replaces it with empty
    // text. An empty file thus returns all the defaults, while "a", CR LF, CR LF sets the tool
    // folder to "a", empties the template folder and keeps the default connection string.
    SettingsValues values = defaults;
    if (lines.size() > 0)
        values.reportToolDir = trimSpaces(lines.at(0));
    if (lines.size() > 1)
        values.reportDir = trimSpaces(lines.at(1));
    if (lines.size() > 2)
        values.connectionString = trimSpaces(lines.at(2));
    return values;
}

bool writeSettingsFile(const QString& path, const SettingsValues& values)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // leaves the old settings in place. commit() also reports an earlier write error, which is why
    // write() is not checked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QStringEncoder encode(QStringConverter::System);
    const QString text
        = values.reportToolDir + u"\r\n"_s + values.reportDir + u"\r\n"_s + values.connectionString + u"\r\n"_s;
    file.write(encode(text));
    return file.commit();
}

} // namespace core
