/*
 * Turns a static column table into the column list that list windows work with, keeping the
 * table's order. The UTF-16 views become owned strings, and the keys are left behind.
 */
#include "column_table.h"

namespace ui {

QList<ListColumn> listColumns(const ColumnSpec* table, std::size_t count)
{
    QList<ListColumn> columns;
    columns.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const ColumnSpec& spec = table[i];
        columns.append({ QString::fromUtf16(spec.field.data(), static_cast<qsizetype>(spec.field.size())),
            QString::fromUtf16(spec.caption.data(), static_cast<qsizetype>(spec.caption.size())), spec.widthTwips,
            spec.alignment, spec.reads });
    }
    return columns;
}

} // namespace ui
