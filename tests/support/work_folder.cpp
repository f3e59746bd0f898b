/*
 * Makes a temporary folder the current one for the whole process, so relative paths lead there
 * until the destructor restores the earlier folder.
 */
#include "work_folder.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

WorkFolder::WorkFolder()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

WorkFolder::~WorkFolder()
{
    // Runs before m_dir is destroyed, so the process has left the folder when it is removed.
    QDir::setCurrent(m_previous);
}

void WorkFolder::writeSettings(const QStringList& lines, const QString& fileName)
{
    QFile file(m_dir.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the settings file");
    for (const QString& line : lines)
        file.write((line + u"\r\n"_s).toLocal8Bit());
}
