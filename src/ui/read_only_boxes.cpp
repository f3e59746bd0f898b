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
        // A value longer than its box shows whole on hovering.
        const bool ownToolTip = !box->toolTip().isEmpty();
        const auto show = [box, ownToolTip](const QString& text) {
            box->setCursorPosition(0);
            if (!ownToolTip)
                box->setToolTip(text);
        };
        show(box->text());
        QObject::connect(box, &QLineEdit::textChanged, box, show);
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
