#pragma once

class QApplication;

namespace ui {

// Qt's own Russian texts, so that the standard buttons read "Да" and "Нет".
void installQtTranslation(QApplication& application);

} // namespace ui
