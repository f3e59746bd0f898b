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
// resets them. Users may widen the columns afterwards.
void layOutColumns(QTableView* grid, const QList<ListColumn>& columns);

// The grid's current row, or -1 when it stands on none.
int currentRow(const QTableView* grid);
void setCurrentRow(QTableView* grid, int row);

} // namespace ui
