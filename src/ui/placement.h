#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

class QAbstractButton;
class QTableView;
class QWidget;

namespace ui {

// Moves `window`, not shown yet, to where it opens from `opener`: beside the
// opener where the screen has room, otherwise over the opener's top; clear
// of the `keepClear` rectangles (global: the control that opened it, the row
// it edits) wherever the screen allows, and of the `rather` ones where that
// leaves room; always wholly on the opener's screen. A window that can be
// resized is made smaller, down to its least size, where only that keeps
// `keepClear` in sight.
void placeBeside(
    QWidget* window, const QWidget* opener, const QList<QRect>& keepClear, const QList<QRect>& rather = {});

// Places a window that a list opens for its current row (an edit dialog, a
// view): clear of the control that opened it and of the row's first two
// cells (an operation's number and tank car) wherever the screen allows, and
// of the rest of the row where that leaves room.
void placeForRow(QWidget* window, const QWidget* opener, const QTableView* grid);

// The button pressed last, however it was pressed: a click, a key, a
// shortcut, or a screen reader's press action, none of which need move the
// focus. Forgotten at the next press of a key or mouse button; nullptr then.
QAbstractButton* activatedButton();

// What opened a window from `opener`, global: the button pressed in it, else
// its focused control, or for a grid its current row.
QList<QRect> openingControls(const QWidget* opener);

// The window system's frame around a shown window, as a new window of the
// program will have it; a window not shown yet has none.
QMargins frameMargins(const QWidget* window);

// The current row of the grid across its visible width, global; empty when
// it stands on none.
QRect currentRowRect(const QTableView* grid);

} // namespace ui
