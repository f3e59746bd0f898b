#include "read_only_boxes.h"

#include <QLineEdit>
#include <QScreen>

namespace ui {

namespace {

// QLineEdit's own room beside its text, each side.
constexpr int textRoom = 2;

// As wide as its text, from its designed width up to half the screen, so
// that a long name reads whole; the window's layout makes room for it.
void widenToText(QLineEdit* box, int designed)
{
    const QMargins margins = box->textMargins() + box->contentsMargins();
    const int needed
        = box->fontMetrics().horizontalAdvance(box->text()) + 2 * textRoom + margins.left() + margins.right() + 1;
    const QScreen* screen = box->screen();
    const int most = screen ? screen->availableGeometry().width() / 2 : needed;
    box->setMinimumWidth(qMax(designed, qMin(needed, most)));
}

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
        const int designed = box->minimumWidth();
        const auto show = [box, ownToolTip, framed, designed](const QString& text) {
            if (!framed)
                widenToText(box, designed);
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
