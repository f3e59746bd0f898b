#pragma once

#include "ui/list_columns.h"

#include <QList>

class QTableView;

namespace ui {

// Prepares a grid once: read-only, whole rows selected, one at a time, the
// headers never bold, and a cell too narrow for its text shows the whole
// text as its tooltip.
void setUpGrid(QTableView* grid);

// Sets every column's width again (twips; 0 hides it), since a new binding
// resets them, and fits the column that fills the grid's width (below).
// Users may widen the columns afterwards.
void layOutColumns(QTableView* grid, const QList<ListColumn>& columns);

// From now on `column` of `columns` widens or narrows so that the visible
// columns fill the grid's width less a vertical scroll bar, shown or not: the
// last column never hides under the scroll bar. It keeps at least half its
// declared width. It is fitted again, and the header's height with it,
// whenever the width the grid shows changes and after every layOutColumns.
void fillWidthWith(QTableView* grid, int column, const QList<ListColumn>& columns);

// The grid's current row, or -1 when it stands on none.
int currentRow(const QTableView* grid);
void setCurrentRow(QTableView* grid, int row);

} // namespace ui
