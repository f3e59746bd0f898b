#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An empty start-up folder for the program, made current while it lives.
class WorkFolder
{
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    QString path() const { return m_dir.path(); }
    // Writes a settings file with these lines, each ended by CR LF.
    void writeSettings(const QStringList& lines, const QString& fileName = QStringLiteral("Project_VEKS.INI"));

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
