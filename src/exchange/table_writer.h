#pragma once

#include "exchange/cell.h"

#include <QString>

#include <memory>

namespace exchange {

// A table written to a file row by row, never held whole: CSV as the
// program writes it (UTF-8 with its byte order mark, ";", decimal comma,
// CRLF) or an XLSX workbook (libxlsxwriter: numbers as numbers, dates as
// dates, the header bold and frozen). A text that reads as a formula is
// written as text either way. The file is written whole or not at all: it
// replaces an older one only once it is complete.
class TableWriter
{
public:
    virtual ~TableWriter();

    // A workbook when `workbook`, else CSV; none with `error` set when the
    // file cannot be begun.
    static std::unique_ptr<TableWriter> create(const QString& path, bool workbook, QString* error);

    // The first row, and how wide each column shows in a spreadsheet.
    virtual void writeHeader(const QStringList& captions, const QList<int>& widthsTwips) = 0;
    // False when the row cannot be written (the message comes from finish()).
    virtual bool writeRow(const QList<Cell>& cells) = 0;
    // Completes the file; false with the reason when it could not be written.
    virtual bool finish(QString* error) = 0;
};

// The most rows a sheet holds, its header included.
inline constexpr int maxSheetRows = 1048576;

} // namespace exchange
