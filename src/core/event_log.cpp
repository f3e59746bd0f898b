/*
 * Appends events to a per-user text file, which is opened anew for each write() and rotated
 * beforehand if it has grown too large.
 */
#include "event_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace core::eventlog {

namespace {

constexpr qint64 rotateAtBytes = 1024 * 1024;

QString stateFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules require an absolute path, so a relative value is ignored like an empty one.
    if (!state.isEmpty() && QDir::isAbsolutePath(state))
        return state;
    return QDir::homePath() + u"/.local/state"_s;
}

} // namespace

QString filePath()
{
    return stateFolder() + u"/veks/veks.log"_s;
}

void write(const QString& text)
{
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return;
    // Checked before appending, so the last line may carry the file past the limit.
    if (QFileInfo(path).size() > rotateAtBytes) {
        // QFile::rename() does not overwrite, so the older copy has to go first.
        QFile::remove(path + u".1"_s);
        QFile::rename(path, path + u".1"_s);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + QCoreApplication::applicationName()
        + u'[' + QString::number(QCoreApplication::applicationPid()) + u"] "_s + text;
    // one event one line, whatever line ends (\r, U+2028, ...) the text holds
    static const QRegularExpression lineEnds(u"\r\n|[\n\v\f\r\u0085\u2028\u2029]"_s);
    // The pattern tries \r\n first, so a Windows line end becomes one " | " and not two.
    line.replace(lineEnds, u" | "_s);
    file.write((line + u'\n').toUtf8());
}

} // namespace core::eventlog
