/*
 * A widget that keeps the cars by id, has layOut place them, paints the result and turns mouse,
 * arrow keys and Tab into moves of one current car. New cars, a new size and a new font all pass
 * through relayOut, which replaces m_geometry and refits the text size shared by the cars. As
 * m_current is an index into that geometry, whoever calls relayOut must note the current id before
 * and look it up again after. moveTo is where a move is announced, by signal and accessible
 * description.
 */
#include "scheme_view.h"

#include "core/load_state.h"
#include "core/numbers.h"
#include "core/shift_summary.h"
#include "scheme/scheme_look.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace scheme {

namespace {

// Texts never get smaller than this, in pixels; a car's may grow to this
// much above the window's font on a large scheme.
constexpr int smallestPixels = 7;
constexpr double largestGrowth = 1.5;
// A car's lines besides its product: number, masses, bar, figures, state
// band and the room between them, in lines.
constexpr double barLines = 0.55;
constexpr double bandLines = 1.3;
constexpr double spacingLines = 0.12;
constexpr double fixedLines = 3 + barLines + bandLines + 5 * spacingLines;
// The product's name takes at most this many lines.
constexpr int productLinesMost = 3;

// relayOut measures these captions and drawTrack draws them, so the room at the left follows their
// wording.
const QString waitingCaption = u"Ожидают"_s;
const QString postsCaption = u"На посту"_s;

struct CarTexts
{
    QString title;
    QString product;
    QString masses;
    QString figures;
    QString state;
};

// Both fitTexts and drawCar take their texts from here, so what is measured is what is painted.
CarTexts textsOf(const SchemeCar& car)
{
    return { u"№ %1 · %2"_s.arg(car.number).arg(car.wagon), car.product,
        u"%1 / %2 кг"_s.arg(
            core::massText(car.shipped, core::Digits::Grouped), core::massText(car.preset, core::Digits::Grouped)),
        u"%1 °C · %2 кг/м³"_s.arg(core::trimmedNumberText(car.temperature), core::trimmedNumberText(car.density)),
        core::loadStateName(car.state) };
}

QFont sized(const QFont& base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The height the product's name takes at that width, on up to the most
// lines; none when it needs more or a word of it is wider.
std::optional<double> productHeight(const QFontMetricsF& metrics, const QString& product, double width)
{
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, product);
    // Wrapping does not break a word, so one that is too long shows up as a width beyond the
    // limit. The halves absorb rounding: at a line of 20 the height limit is 70, which lets three
    // lines pass and stops a fourth.
    if (needed.width() > width + 0.5 || needed.height() > metrics.height() * (productLinesMost + 0.5))
        return std::nullopt;
    // A blank name still takes a line, so the texts below it stay in place.
    return std::max(needed.height(), metrics.height());
}

// The largest text size, up to `largest`, at which the car's texts fit its
// inside whole; the smallest size when none does.
int fitTexts(const QFont& base, int largest, const CarTexts& texts, const QSizeF& inside, bool alarm)
{
    // Tries sizes downwards and stops above the smallest, which is returned without being
    // measured. A text may therefore still not fit at that size, and drawText then shortens it.
    for (int pixels = largest; pixels > smallestPixels; --pixels) {
        const QFontMetricsF plain(sized(base, pixels, false));
        const QFontMetricsF bold(sized(base, pixels, true));
        const double line = plain.height();
        // An alarm's name has a warning sign on either side.
        const double stateWidth = bold.horizontalAdvance(texts.state) + (alarm ? 2.4 * line * bandLines : line / 2);
        // The weights must be those drawCar uses, bold for title and state and plain for the rest.
        // These single lines are tested first, before the product is wrapped.
        if (bold.horizontalAdvance(texts.title) > inside.width()
            || plain.horizontalAdvance(texts.masses) > inside.width()
            || plain.horizontalAdvance(texts.figures) > inside.width() || stateWidth > inside.width())
            continue;
        const std::optional<double> product = productHeight(plain, texts.product, inside.width());
        if (product && fixedLines * line + *product <= inside.height())
            return pixels;
    }
    return smallestPixels;
}

// The parts of a car drawn in `rect`: bogies and frame below, the filling
// dome above the barrel, the texts inside it.
struct CarParts
{
    double wheel;
    QRectF frame;
    QRectF barrel;
    QRectF inside;
};

CarParts partsOf(const QRectF& rect, bool alarm)
{
    CarParts parts;
    // For a car 100 high the wheels have a radius of 6.5. The frame then runs from 84 to 87 and
    // the barrel from 6.5 to 84, the space above being the dome's.
    parts.wheel = std::clamp(rect.height() * 0.065, 3.0, 8.0);
    parts.frame
        = QRectF(rect.left() + rect.width() * 0.03, rect.bottom() - 2 * parts.wheel - 3, rect.width() * 0.94, 3);
    parts.barrel
        = QRectF(rect.left(), rect.top() + parts.wheel, rect.width(), parts.frame.top() - rect.top() - parts.wheel);
    // Clear of the rounded corners above and below, of the outline at the sides.
    const double across = alarm ? 6 : 4;
    // The extra 2 makes up for the heavier outline that drawBarrel gives an alarm.
    const double down = std::max(3.0, parts.barrel.height() * 0.05) + (alarm ? 2 : 0);
    parts.inside = parts.barrel.adjusted(across, down, -across, -down);
    return parts;
}

} // namespace

SchemeView::SchemeView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the background, so paintEvent has to fill the whole widget itself,
    // which it does first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(u"Схема налива"_s);
}

QSize SchemeView::minimumSizeHint() const
{
    return { 900, 500 };
}

void SchemeView::setCars(const QList<SchemeCar>& cars)
{
    // Must be read before the cars and the geometry are replaced, as afterwards the index may
    // point to another car.
    const qint64 current = currentCar();
    m_cars.clear();
    for (const SchemeCar& car : cars)
        m_cars.insert(car.id, car);
    const int before = m_current;
    relayOut();
    // The current car stays current; where it left, its place in the order.
    int index = m_geometry.indexOf(current);
    // If the current car was the last of three, at index 2, and has gone, min(2, 1) makes the new
    // last one current. If there was none before, none is chosen.
    if (index < 0 && before >= 0 && !m_geometry.cars.isEmpty())
        index = std::min(before, int(m_geometry.cars.size()) - 1);
    // Otherwise moveTo would return at once for a car found at its old index, and its changed row
    // would not reach the accessible description or the listeners.
    m_current = -1;
    moveTo(index);
    update();
}

std::optional<SchemeCar> SchemeView::car(qint64 id) const
{
    const auto found = m_cars.constFind(id);
    if (found == m_cars.cend())
        return std::nullopt;
    // A copy, so it stays valid when setCars replaces the cars.
    return *found;
}

qint64 SchemeView::currentCar() const
{
    // An id of 0 means no current car; moveTo and the Enter key rely on that.
    return m_current >= 0 && m_current < m_geometry.cars.size() ? m_geometry.cars.at(m_current).id : 0;
}

void SchemeView::setCurrentCar(qint64 id)
{
    // An id that is not drawn gives -1, which clears the current car.
    moveTo(m_geometry.indexOf(id));
}

void SchemeView::moveTo(int index)
{
    // -1 is allowed and means none. An unchanged index ends here, so a listener that answers the
    // signal by setting the same car again does not start a loop.
    if (index < -1 || index >= m_geometry.cars.size() || index == m_current)
        return;
    // Set before the signal goes out, so listeners that ask for the current car get the new one.
    m_current = index;
    const qint64 id = currentCar();
    setAccessibleDescription(id ? m_cars.value(id).wholeRow : QString());
    update();
    emit currentCarChanged(id);
}

void SchemeView::relayOut()
{
    const QFontMetricsF plain(font());
    // The track's caption is drawn bold and has to be measured that way.
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetricsF bold(boldFont);
    LayoutMetrics metrics;
    metrics.lineHeight = plain.height();
    metrics.captionWidth = std::max({ plain.horizontalAdvance(waitingCaption), plain.horizontalAdvance(postsCaption),
                               bold.horizontalAdvance(u"Путь 2"_s) })
        + plain.height() / 2;
    m_geometry = layOut(m_cars.values(), QSizeF(size()), metrics);
    // One text size for every car, the largest at which all fit.
    const int largest = std::max(smallestPixels, int(QFontInfo(font()).pixelSize() * largestGrowth));
    // Taken from QFontInfo, since a font set in points has no pixel size of its own. A font of 13
    // pixels may grow to int(19.5) = 19.
    m_textPixels = largest;
    // Each car is tried from the size reached so far, so the size can only fall: once one car
    // needs 11, the others are tested from 11 down.
    for (const PlacedCar& placed : m_geometry.cars) {
        const SchemeCar car = m_cars.value(placed.id);
        const bool alarm = lookOf(car.state).alarm;
        m_textPixels = std::min(m_textPixels,
            fitTexts(font(), m_textPixels, textsOf(car), partsOf(placed.rect, alarm).inside.size(), alarm));
    }
}

void SchemeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The size changes the rectangles but neither which cars are drawn nor their order, so the
    // same car is found again and no signal is sent.
    const qint64 current = currentCar();
    relayOut();
    m_current = m_geometry.indexOf(current);
}

void SchemeView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Line height, caption width and text size all come from the font, so everything is laid out
    // anew. The car stays the same, again without a signal.
    if (event->type() == QEvent::FontChange) {
        const qint64 current = currentCar();
        relayOut();
        m_current = m_geometry.indexOf(current);
        update();
    }
}

int SchemeView::carAt(const QPointF& point) const
{
    for (int i = 0; i < m_geometry.cars.size(); ++i) {
        if (m_geometry.cars.at(i).rect.contains(point))
            return i;
    }
    return -1;
}

QString SchemeView::toolTipAt(const QPointF& point) const
{
    // The narrowest target comes first: a car's own row, then the count of undrawn cars, then the
    // post around them.
    if (const int index = carAt(point); index >= 0)
        return m_cars.value(m_geometry.cars.at(index).id).wholeRow;
    const auto numbers = [this](const QList<qint64>& ids) {
        QStringList texts;
        for (const qint64 id : ids) {
            const SchemeCar car = m_cars.value(id);
            texts.append(u"№ %1 (цистерна %2)"_s.arg(car.number).arg(car.wagon));
        }
        return texts.join(u", "_s);
    };
    for (const PostBox& post : m_geometry.posts) {
        // Without hidden cars the label is a null rectangle, which contains no point.
        if (post.hiddenLabel.contains(point))
            return u"Ожидают также: "_s + numbers(post.hiddenWaiting);
        // The column covers both lanes, so the empty space around the cars tells of the conflict
        // too.
        if (post.conflict && (post.column.contains(point) || post.label.contains(point))) {
            return u"Конфликт: на пути %1, маршруте %2 стоят заказы %3"_s.arg(post.track)
                .arg(post.route)
                .arg(numbers(post.atPost));
        }
    }
    return {};
}

bool SchemeView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            // Takes away a tip still showing from the place the mouse has just left.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    // The first time focus arrives, a car becomes current so that the keys have a start: the last
    // one when coming backwards, otherwise the first. A current car from before is kept.
    if (event->type() == QEvent::FocusIn && m_current < 0 && !m_geometry.cars.isEmpty()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        moveTo(reason == Qt::BacktabFocusReason ? int(m_geometry.cars.size()) - 1 : 0);
    }
    // The ring around the current car is solid with focus and dashed without, so it has to be
    // painted again.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

void SchemeView::keyPressEvent(QKeyEvent* event)
{
    // At the edge stepFrom returns the same index and moveTo does nothing; the key still counts as
    // handled.
    const auto step = [this](Step direction) { moveTo(stepFrom(m_geometry.cars, m_current, direction)); };
    switch (event->key()) {
    case Qt::Key_Left:
        step(Step::Left);
        break;
    case Qt::Key_Right:
        step(Step::Right);
        break;
    case Qt::Key_Up:
        step(Step::Up);
        break;
    case Qt::Key_Down:
        step(Step::Down);
        break;
    case Qt::Key_Home:
        step(Step::First);
        break;
    case Qt::Key_End:
        step(Step::Last);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const qint64 id = currentCar())
            emit carActivated(id);
        break;
    default:
        // Other keys go to the base class, and the return skips the accept below, so a parent can
        // still handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool SchemeView::focusNextPrevChild(bool next)
{
    // Tab walks the cars, then leaves the scheme after the last.
    const int index = stepFrom(m_geometry.cars, m_current, next ? Step::Next : Step::Previous);
    // With three cars and the last one current, Tab gives -1 and the base class passes the focus
    // on. Without a current car stepFrom would offer an end of the list, which must not hold the
    // focus here.
    if (index >= 0 && m_current >= 0) {
        moveTo(index);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void SchemeView::mousePressEvent(QMouseEvent* event)
{
    // A press beside the cars leaves the current one as it is.
    if (const int index = carAt(event->position()); index >= 0)
        moveTo(index);
    QWidget::mousePressEvent(event);
}

void SchemeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (const int index = carAt(event->position()); index >= 0) {
        // The car becomes current before it is activated, so listeners hear of the two in that
        // order.
        moveTo(index);
        emit carActivated(m_geometry.cars.at(index).id);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void SchemeView::drawText(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    // Measures with the painter's font, so callers must set it before the call.
    const QFontMetricsF metrics(painter.font());
    m_smallestText = std::min(m_smallestText, QFontInfo(painter.font()).pixelSize());
    // The huge height lets the text wrap as far as it needs, so that its true height can be
    // compared with the room.
    const QRectF needed = metrics.boundingRect(QRectF(rect.topLeft(), QSizeF(rect.width(), 1e6)), flags, text);
    if (needed.width() <= rect.width() + 0.5 && needed.height() <= rect.height() + 0.5) {
        painter.drawText(rect, flags, text);
        return;
    }
    // Counts the texts that had to be shortened. They are drawn without wrapping, because the text
    // was cut to the width of a single line.
    ++m_cutTexts;
    painter.drawText(rect, flags & ~Qt::TextWordWrap, metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

void SchemeView::paintEvent(QPaintEvent*)
{
    // Both figures start afresh, so they describe the latest painting alone.
    m_cutTexts = 0;
    m_smallestText = QFontInfo(font()).pixelSize();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    // The order is from back to front: the hatching of a post covers the track, and the cars cover
    // both.
    for (const TrackBox& track : m_geometry.tracks)
        drawTrack(painter, track);
    for (const PostBox& post : m_geometry.posts)
        drawPost(painter, post);
    for (int i = 0; i < m_geometry.cars.size(); ++i) {
        const PlacedCar& placed = m_geometry.cars.at(i);
        drawCar(painter, m_cars.value(placed.id), placed.rect, i == m_current);
    }
    if (m_geometry.cars.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        drawText(painter, rect(), Qt::AlignCenter, u"На путях налива нет вагонов"_s);
    }
}

void SchemeView::drawTrack(QPainter& painter, const TrackBox& track)
{
    const double line = QFontMetricsF(font()).height();
    painter.fillRect(track.band, palette().alternateBase());

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::Text));
    // Only the left edge and the width are used. With a widest caption of 60 and a line of 16,
    // relayOut asks for 68, the lanes start at 73.6 and 65.6 remain here, enough for the caption.
    const QRectF captions(track.band.left() + line / 4, 0, track.waitingLane.left() - line / 2, 0);
    drawText(painter, QRectF(captions.left(), track.title.top(), captions.width(), track.title.height()),
        Qt::AlignLeft | Qt::AlignVCenter, u"Путь %1"_s.arg(track.track));
    painter.setFont(font());
    drawText(painter, QRectF(captions.left(), track.waitingLane.top(), captions.width(), track.waitingLane.height()),
        Qt::AlignLeft | Qt::AlignVCenter, waitingCaption);
    drawText(painter, QRectF(captions.left(), track.railLane.top(), captions.width(), track.railLane.height()),
        Qt::AlignLeft | Qt::AlignVCenter, postsCaption);

    // The siding the waiting cars stand on.
    painter.setPen(QPen(palette().color(QPalette::Mid), 1.5, Qt::DashLine));
    painter.drawLine(QPointF(track.waitingLane.left(), track.sidingTop + 1),
        QPointF(track.waitingLane.right(), track.sidingTop + 1));

    // The loading track: sleepers under two rails.
    const double gauge = std::max(3.0, track.railLane.bottom() - track.railTop - 1.5);
    // The lower limit keeps the sleepers apart with a small font. At a line of 16 they are 12.8
    // apart and 5.76 wide.
    const double pitch = std::max(8.0, line * 0.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 120, 90));
    for (double x = track.railLane.left(); x < track.railLane.right(); x += pitch)
        painter.drawRect(QRectF(x, track.railTop, pitch * 0.45, gauge));
    painter.setPen(QPen(QColor(80, 80, 80), 2));
    painter.drawLine(
        QPointF(track.railLane.left(), track.railTop + 1), QPointF(track.railLane.right(), track.railTop + 1));
    painter.drawLine(QPointF(track.railLane.left(), track.railTop + gauge - 1),
        QPointF(track.railLane.right(), track.railTop + gauge - 1));
}

void SchemeView::drawPost(QPainter& painter, const PostBox& post)
{
    // The first route has the captions at its left and needs no dividing line.
    if (post.route > 1) {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
        painter.drawLine(post.label.topLeft(), post.column.bottomLeft());
    }
    QFont labelFont = font();
    if (post.conflict) {
        drawConflict(painter, post.railColumn.adjusted(1, 1, -1, -1));
        labelFont.setBold(true);
        // Has to follow drawConflict, which leaves its own pen on the painter.
        painter.setPen(conflictColour());
    } else {
        painter.setPen(palette().color(QPalette::Text));
    }
    painter.setFont(labelFont);
    drawText(painter, post.label, Qt::AlignCenter,
        post.conflict ? u"Маршрут %1 · конфликт"_s.arg(post.route) : u"Маршрут %1"_s.arg(post.route));
    // Cars that wait do not count: a post is shown as free until one stands at it.
    if (post.atPost.isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        drawText(painter, post.railColumn, Qt::AlignCenter, u"свободен"_s);
    }
    if (!post.hiddenWaiting.isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::Text));
        drawText(painter, post.hiddenLabel, Qt::AlignCenter, u"ещё %1 ожидают"_s.arg(post.hiddenWaiting.size()));
    }
}

void SchemeView::drawCar(QPainter& painter, const SchemeCar& car, const QRectF& rect, bool current)
{
    const StateLook look = lookOf(car.state);
    const CarTexts texts = textsOf(car);

    const CarParts parts = partsOf(rect, look.alarm);
    const double wheel = parts.wheel;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 44, 52));
    painter.drawRect(parts.frame);
    painter.setPen(QPen(QColor(20, 20, 20), 1));
    painter.setBrush(QColor(120, 120, 120));
    // The centres lie one radius above the lower edge of `rect`, so the wheels touch the rail or
    // siding that layOut aligned with that edge.
    for (const double at : { 0.16, 0.29, 0.71, 0.84 })
        painter.drawEllipse(QPointF(rect.left() + rect.width() * at, rect.bottom() - wheel), wheel, wheel);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.strong);
    // The dome reaches 2 pixels into the barrel, which is painted next and covers the joint.
    painter.drawRect(QRectF(rect.center().x() - rect.width() * 0.07, rect.top(), rect.width() * 0.14, wheel + 2));
    drawBarrel(painter, parts.barrel, look);

    const QRectF& inside = parts.inside;
    const QFont plain = sized(font(), m_textPixels, false);
    const QFont bold = sized(font(), m_textPixels, true);
    const QFontMetricsF metrics(plain);
    const double line = metrics.height();
    // When the name does not fit even at the smallest size, it gets the most lines allowed and
    // drawText shortens it.
    const double product = productHeight(metrics, texts.product, inside.width()).value_or(line * productLinesMost);
    const double band = line * bandLines;
    // What the lines leave is shared out between them.
    const double spare = std::max(0.0, inside.height() - fixedLines * line - product);
    // With a line of 16, a product of one line and 123.2 inside, 123.2 - 87.2 - 16 = 20 is left,
    // so each of the five spaces is 1.92 + 4 = 5.92.
    const double spacing = line * spacingLines + spare / 5;

    double y = inside.top();
    // Each call moves `y` on, so the order of the calls is the order of the lines from the top.
    const auto textLine = [&](const QFont& font, const QString& text, double height) {
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20));
        const QRectF area(inside.left(), y, inside.width(), height);
        drawText(painter, area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        y += area.height() + spacing;
    };
    textLine(bold, texts.title, line);
    textLine(plain, texts.product, product);
    textLine(plain, texts.masses, line);

    // The shipped mass against the preset one; more than the preset fills
    // the bar in red.
    const QRectF bar(inside.left(), y, inside.width(), line * barLines);
    // 45 of 60 fills 0.75 of the bar, and more than the preset fills it whole. A preset of zero or
    // less leaves it empty and is not divided by.
    const double share = car.preset > 0 ? std::clamp(car.shipped / car.preset, 0.0, 1.0) : 0.0;
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(bar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(car.shipped > car.preset && car.preset > 0 ? conflictColour() : QColor(70, 52, 34));
    painter.drawRect(QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()));
    // The bar is not drawn by textLine, so `y` is moved on by hand.
    y = bar.bottom() + spacing;
    textLine(plain, texts.figures, line);

    // The state by name on a band of its colour.
    const QRectF stateBand(inside.left(), inside.bottom() - band, inside.width(), band);
    // The band is placed from the bottom edge and not from `y`, so it lies at the same height in
    // all cars of one size and kind.
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.strong);
    painter.drawRoundedRect(stateBand, band / 4, band / 4);
    painter.setFont(bold);
    painter.setPen(look.bandText);
    drawText(painter, stateBand, Qt::AlignCenter, texts.state);
    if (look.alarm) {
        // Each sign reaches 0.6 + 0.85 / 2 = 1.025 band heights in from its end. The two take 2.05
        // of the 2.4 that fitTexts keeps free beside the name.
        const double sign = band * 0.85;
        drawWarning(painter, QPointF(stateBand.left() + band * 0.6, stateBand.center().y()), sign);
        drawWarning(painter, QPointF(stateBand.right() - band * 0.6, stateBand.center().y()), sign);
    }

    if (current) {
        // Drawn last and 3 pixels outside the car, so that it hides none of the texts.
        QPen focus(palette().color(QPalette::Highlight), 3, hasFocus() ? Qt::SolidLine : Qt::DashLine);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(-3, -3, 3, 3), 6, 6);
    }
}

} // namespace scheme
