#include "read_only_boxes.h"

#include <QLineEdit>

namespace ui {

namespace {

void lookReadOnly(QWidget* root, bool framed)
{
    for (QLineEdit* box : root->findChildren<QLineEdit*>()) {
        if (!box->isReadOnly())
            continue;
        QPalette palette = box->palette();
        // Framed, on the window's colour; as text, on whatever lies behind.
        palette.setColor(QPalette::Base, framed ? palette.color(QPalette::Window) : QColor(Qt::transparent));
        box->setPalette(palette);
        box->setFrame(framed);
        QObject::connect(box, &QLineEdit::textChanged, box, [box] { box->setCursorPosition(0); });
    }
}

} // namespace

void showReadOnlyBoxes(QWidget* root)
{
    lookReadOnly(root, true);
}

void showReadOnlyBoxesAsText(QWidget* root)
{
    lookReadOnly(root, false);
}

} // namespace ui
