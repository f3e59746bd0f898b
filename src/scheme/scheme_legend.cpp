/*
 * Draws a key to the scheme from one fixed table of items, each a swatch with its text. itemRects
 * flows the items into rows for a given width, and both the height calculations and paintEvent use
 * it, so the space asked for matches what is painted. The swatches come from the same drawing
 * functions as the scheme.
 */
#include "scheme_legend.h"

#include "core/load_state.h"
#include "scheme/scheme_look.h"

#include <QFontMetricsF>
#include <QPainter>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace scheme {

namespace {

using core::LoadState;

// A swatch is this many lines wide, one high; items stand a line apart.
constexpr double swatchLines = 2.2;

enum class Mark { State, Conflict, Bar };

// `state` is read only for Mark::State; the other marks carry Closed as a filler.
struct LegendItem
{
    Mark mark;
    LoadState state;
    QString text;
};

const std::array<LegendItem, 7>& items()
{
    // Built on the first call and shared by all legends. A state is given twice, by enumerator for
    // its look and by number for its name, so the two must be changed together.
    static const std::array<LegendItem, 7> all { {
        { Mark::State, LoadState::ReadyForLoading, core::loadStateName(1) + u" (ожидает у маршрута)"_s },
        { Mark::State, LoadState::SelectedForLoading, core::loadStateName(6) },
        { Mark::State, LoadState::Shipping, core::loadStateName(2) },
        { Mark::State, LoadState::Suspended, core::loadStateName(4) },
        { Mark::State, LoadState::Overfill, core::loadStateName(5) },
        { Mark::Conflict, LoadState::Closed, u"Конфликт: больше одного заказа на маршруте"_s },
        { Mark::Bar, LoadState::Closed, u"Отгружено / задание, кг"_s },
    } };
    return all;
}

} // namespace

SchemeLegend::SchemeLegend(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The layout asks heightForWidth only if the policy says so as well.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList SchemeLegend::texts() const
{
    QStringList all;
    for (const LegendItem& item : items())
        all.append(item.text);
    return all;
}

QList<QRectF> SchemeLegend::itemRects(double width) const
{
    const QFontMetricsF metrics(font());
    const double line = metrics.height();
    QList<QRectF> rects;
    double x = 0;
    double y = 0;
    for (const LegendItem& item : items()) {
        // Swatch, a space of 0.4 lines, then the text: at a line of 20 and a text of 100 this is
        // 52 + 100 = 152, and the next item starts at 172.
        const double itemWidth = line * (swatchLines + 0.4) + metrics.horizontalAdvance(item.text);
        // An item at the start of a row stays there even if it is too wide; without `x > 0` it
        // would leave an empty row above itself.
        if (x > 0 && x + itemWidth > width) {
            x = 0;
            y += line * 1.4;
        }
        rects.append(QRectF(x, y, itemWidth, line));
        x += itemWidth + line;
    }
    return rects;
}

int SchemeLegend::heightForWidth(int width) const
{
    const QList<QRectF> rects = itemRects(width);
    // Rows only go downwards, so the last item has the lowest edge; the table is never empty.
    return int(std::ceil(rects.last().bottom())) + 2;
}

QSize SchemeLegend::sizeHint() const
{
    // At this width nothing wraps, so the right edge of the last item is the width of all in one
    // row.
    const QRectF last = itemRects(1e6).last();
    return { int(std::ceil(last.right())), heightForWidth(int(std::ceil(last.right()))) };
}

QSize SchemeLegend::minimumSizeHint() const
{
    return { 200, heightForWidth(200) };
}

void SchemeLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = QFontMetricsF(font()).height();
    const QList<QRectF> rects = itemRects(width());
    for (int i = 0; i < rects.size(); ++i) {
        const LegendItem& item = items().at(i);
        const QRectF& rect = rects.at(i);
        const QRectF swatch(rect.left() + 1, rect.top() + 1, line * swatchLines, line - 2);
        switch (item.mark) {
        case Mark::State: {
            const StateLook look = lookOf(qint16(item.state));
            drawBarrel(painter, swatch, look);
            if (look.alarm)
                drawWarning(painter, swatch.center(), line * 0.8);
            break;
        }
        case Mark::Conflict:
            drawConflict(painter, swatch);
            break;
        case Mark::Bar:
            painter.setPen(QPen(QColor(60, 60, 60), 1));
            painter.setBrush(Qt::white);
            painter.drawRect(swatch.adjusted(0, line * 0.2, 0, -line * 0.2));
            // A sample filling of 60 per cent, inset like the frame around it.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(70, 52, 34));
            painter.drawRect(
                QRectF(swatch.left(), swatch.top() + line * 0.2, swatch.width() * 0.6, swatch.height() - line * 0.4));
            break;
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(swatch.right() + line * 0.4, rect.top(), rect.right() - swatch.right(), line),
            Qt::AlignLeft | Qt::AlignVCenter, item.text);
    }
}

} // namespace scheme
