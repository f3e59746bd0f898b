#pragma once

#include "ui/list_columns.h"

#include <cstddef>
#include <string_view>

namespace ui {

// One entry of a view's column table: the key its readers address the
// column by, and the column itself. The key is the entry's index, which
// keysAreIndices checks when the program is compiled, so a reordered key
// list or table does not compile instead of reading the wrong field.
struct ColumnSpec
{
    int key;
    std::u16string_view field;
    std::u16string_view caption = {};
    int widthTwips = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    Reads reads = Reads::Text;
};

template <std::size_t N> constexpr bool keysAreIndices(const ColumnSpec (&table)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].key != static_cast<int>(i))
            return false;
    }
    return true;
}

QList<ListColumn> listColumns(const ColumnSpec* table, std::size_t count);

template <std::size_t N> QList<ListColumn> listColumns(const ColumnSpec (&table)[N])
{
    return listColumns(table, N);
}

} // namespace ui
