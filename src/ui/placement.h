#pragma once

#include <QList>
#include <QRect>

class QTableView;
class QWidget;

namespace ui {

// Moves `window`, not shown yet, to where it opens from `opener`: beside the
// opener where the screen has room, otherwise over the opener's top; clear
// of the `keepClear` rectangles (global: the control that opened it, the row
// it edits) wherever the screen allows, and of the `rather` ones where that
// leaves room; always wholly on the opener's screen.
void placeBeside(
    QWidget* window, const QWidget* opener, const QList<QRect>& keepClear, const QList<QRect>& rather = {});

// What opened a window from `opener`: the opener's focused control (the
// button pressed) or, when that is a grid, its current row; global.
QList<QRect> openingControls(const QWidget* opener);

// The current row of the grid across its visible width, global; empty when
// it stands on none.
QRect currentRowRect(const QTableView* grid);

} // namespace ui
