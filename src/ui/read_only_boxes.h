#pragma once

class QLineEdit;
class QWidget;

namespace ui {

// The read-only boxes under `root` (filled by a picker or the program) look
// filled in rather than greyed out: the window's background, the normal
// text colour, a frame, and the beginning of a text too long for them.
void showReadOnlyBoxes(QWidget* root);

// The read-only boxes under `root` look like text of the window: no frame,
// no focus frame, the window's background; still selectable for copying,
// and as wide as their text (up to half the screen), so that a long name
// reads whole.
void showReadOnlyBoxesAsText(QWidget* root);

} // namespace ui
