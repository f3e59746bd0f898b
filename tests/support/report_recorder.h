#pragma once

#include "event_limit.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for the report program: a script in a folder of its own that
// records, when it is started, its current folder, its arguments and the
// report key in its environment. The settings file names its folder.
class ReportRecorder
{
public:
    explicit ReportRecorder(const QString& programName = QStringLiteral("veks-report"));

    // The folder for line 1 of the settings file.
    QString folder() const { return m_dir.path(); }

    // Waits until the script has run; false when it was not started in time.
    [[nodiscard]] bool waitForStart(int milliseconds = eventLimit);
    // True when the program has not started it since it was made: the
    // program logs each start before it goes on, so the log says at once.
    bool staysUnstarted() const;
    // What the last start recorded.
    QString currentFolder() const { return m_lines.value(0); }
    QStringList arguments() const { return m_lines.mid(2); }
    QString reportKey() const { return m_lines.value(1); }
    // Forgets the last start.
    void clear();

private:
    QString recordPath() const;

    QTemporaryDir m_dir;
    QStringList m_lines;
};
