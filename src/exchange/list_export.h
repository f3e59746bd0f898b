#pragma once

#include "db/row_store.h"
#include "exchange/cell.h"
#include "exchange/progress.h"

#include <QList>
#include <QString>

namespace exchange {

// A column of a list as it is exported: which column of the rows, under
// which caption, how wide.
struct ExportColumn
{
    int column = 0;
    QString caption;
    int widthTwips = 0;
};

// The cell of a list's row as a typed cell: numbers as numbers, dates and
// date-times as such, NULL as empty.
Cell listCell(const db::RowStore& rows, int row, int column);

// Writes the rows, in their order, under the columns' captions to a CSV
// file or an XLSX workbook. False with the reason when the file could not be
// written or the user cancelled (then no file is left).
bool exportRows(const db::RowStore& rows, const QList<ExportColumn>& columns, const QString& path, bool workbook,
    Progress& progress, QString* error);

} // namespace exchange
