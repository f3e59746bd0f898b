#pragma once

#include <QString>

#include <optional>

// The three-line settings file of a workstation: report tool folder, report
// template folder, connection string.
namespace core {

struct SettingsValues
{
    QString reportToolDir;
    QString reportDir;
    QString connectionString;
};

// The path of the file called `name` in `dir`, whatever the letter case of
// the name on disk; empty when there is none.
QString findSettingsFile(const QString& dir, const QString& name);

// Reads the file's first three lines, trimmed of spaces. A line the file does
// not have keeps its value from `defaults`. Empty when the file cannot be read,
// is not a regular file (a link to one is read) or is larger than 64 KiB, which
// no settings file is; then `problem`, when given, says so in the last case.
std::optional<SettingsValues> readSettingsFile(
    const QString& path, const SettingsValues& defaults, QString* problem = nullptr);

// "Файл настроек (...) больше 64 КБ: ..."
QString settingsFileTooLargeText(const QString& path);

// Writes the three values as lines ended by CR LF, in the system's encoding.
bool writeSettingsFile(const QString& path, const SettingsValues& values);

} // namespace core
