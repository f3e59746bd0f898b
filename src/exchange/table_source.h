#pragma once

#include "exchange/cell.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace exchange {

// The limits of a file to import: larger files are refused before they are
// read, and nothing of a file is ever held whole in memory.
inline constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
// The rows of one import; a catalog of a rack holds a few thousand.
inline constexpr int maxDataRows = 100000;
// The longest cell, as spreadsheets limit theirs.
inline constexpr int maxCellChars = 32767;

// The lines of a table file, read one at a time as the file is read.
class TableSource
{
public:
    virtual ~TableSource();

    // The next line that holds anything; none at the end of the table or
    // when the file turned out unreadable (then error() says why).
    virtual std::optional<Record> next() = 0;
    const QString& error() const { return m_error; }
    // How much of the file has been read, and its whole size, for a progress bar.
    virtual qint64 position() const = 0;
    virtual qint64 size() const = 0;
    // What kind of file it is, for the user ("CSV, Windows-1251, «;»", "XLSX, лист «Лист1»").
    virtual QString description() const = 0;

protected:
    QString m_error;
};

struct OpenedTable
{
    std::unique_ptr<TableSource> source;
    // Why the file cannot be read as a table; empty when `source` is there.
    QString error;
    // The sheets of a workbook, in its order; empty for a CSV file.
    QStringList sheets;
    bool workbook = false;
};

// Opens a CSV file (UTF-8 with or without its byte order mark, UTF-16 with
// its mark, or Windows-1251; fields separated by ";", "," or tabs, as its first
// line shows) or an XLSX workbook (the sheet named `sheet`, or the first), by
// what the file holds whatever its name.
OpenedTable openTable(const QString& path, const QString& sheet = {});

} // namespace exchange
