/*
 * Writes a shell script that leaves a text record when it is started, then waits for that record
 * and splits it into lines. The accessors read the lines loaded by waitForStart(), so they tell
 * nothing new until it has returned true. Call clear() before waiting for another start, or the
 * old record ends the wait at once.
 */
#include "report_recorder.h"

#include "core/event_log.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

ReportRecorder::ReportRecorder(const QString& programName)
{
    QFile script(m_dir.filePath(programName));
    if (!script.open(QIODevice::WriteOnly))
        qFatal("cannot write the test report program");
    // Written whole, then renamed, so that a reader never sees half of it.
    const QString record = recordPath();
    script.write(u"#!/bin/sh\n"
                 "{ pwd; printf '%s\\n' \"${VEKS_REPORT_KEY:-}\"; printf '%s\\n' \"$@\"; } > '%1.part'\n"
                 "mv '%1.part' '%1'\n"_s.arg(record)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ReportRecorder::recordPath() const
{
    return m_dir.filePath(u"started.txt"_s);
}

bool ReportRecorder::waitForStart(int milliseconds)
{
    if (!QTest::qWaitFor([this] { return QFile::exists(recordPath()); }, milliseconds))
        return false;
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The record ends with a newline, so "a\nb\n" splits into "a", "b" and an empty piece; just
    // that last piece goes.
    if (!m_lines.isEmpty() && m_lines.constLast().isEmpty())
        m_lines.removeLast();
    return true;
}

bool ReportRecorder::staysUnstarted() const
{
    const QString started = u"report program started: "_s + m_dir.path() + u'/';
    const QString log = core::eventlog::filePath();
    // The start line may stand in either file; one that cannot be opened counts as not holding it.
    for (const QString& path : { log + u".1"_s, log }) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(started))
            return false;
    }
    return !QFile::exists(recordPath());
}

void ReportRecorder::clear()
{
    QFile::remove(recordPath());
    m_lines.clear();
}
