/*
 * Turns the rows of a list into typed cells and writes them to a file through a TableWriter, so
 * the same loop serves CSV and XLSX. The order is fixed: create the writer, write the header,
 * write the rows, then finish(), which alone puts the file in place. One cell list is reused for
 * each row.
 */
#include "list_export.h"

#include "exchange/table_writer.h"

using namespace Qt::Literals::StringLiterals;

namespace exchange {

Cell listCell(const db::RowStore& rows, int row, int column)
{
    if (rows.isNull(row, column))
        return {};
    switch (rows.columns().at(column).kind) {
    case db::CellKind::Integer:
    case db::CellKind::Real:
        return Cell::ofNumber(rows.number(row, column));
    case db::CellKind::Date: {
        // Only the first ten characters count: "2024-03-05 00:00:00" gives 2024-03-05. A value
        // that is no date is exported as its text rather than lost.
        const QDate date = QDate::fromString(rows.text(row, column).left(10), u"yyyy-MM-dd"_s);
        return date.isValid() ? Cell::ofDate(date) : Cell::ofText(rows.text(row, column));
    }
    case db::CellKind::DateTime: {
        const QDateTime moment = rows.dateTime(row, column);
        return moment.isValid() ? Cell::ofDateTime(moment) : Cell::ofText(rows.text(row, column));
    }
    case db::CellKind::Boolean:
        return { Cell::Kind::Boolean, {}, rows.number(row, column), {} };
    case db::CellKind::Text:
    case db::CellKind::Time:
        break;
    }
    return Cell::ofText(rows.text(row, column));
}

bool exportRows(const db::RowStore& rows, const QList<ExportColumn>& columns, const QString& path, bool workbook,
    Progress& progress, QString* error)
{
    std::unique_ptr<TableWriter> writer = TableWriter::create(path, workbook, error);
    if (!writer)
        return false;
    QStringList captions;
    QList<int> widths;
    for (const ExportColumn& column : columns) {
        captions.append(column.caption);
        widths.append(column.widthTwips);
    }
    writer->writeHeader(captions, widths);
    progress.begin(u"Экспорт"_s, rows.rowCount());
    QList<Cell> cells(columns.size());
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            cells[i] = listCell(rows, row, columns.at(i).column);
        // A refused row only ends the loop; finish() below then returns false with the writer's
        // own message.
        if (!writer->writeRow(cells))
            break;
        // Asked after rows 2000, 4000 and so on, so a cancel takes effect at the next such row.
        if (row % 2000 == 1999 && !progress.advance(row + 1)) {
            // The partial file goes with the writer.
            *error = u"Экспорт прерван."_s;
            return false;
        }
    }
    return writer->finish(error);
}

} // namespace exchange
