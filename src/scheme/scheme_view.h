#pragma once

#include "scheme/scheme_layout.h"

#include <QHash>
#include <QWidget>

#include <optional>

namespace scheme {

// The rack drawn: the two tracks as rails with their four posts each, every
// operation's tank car at its post or waiting beside it, with its number,
// product, the shipped against the preset mass as figures and as a bar, the
// set temperature and density, and its state by colour and by name. Scales
// with its size. The arrow keys, Tab, Home and End move between the cars;
// Enter or a double-click on a car asks for it to be opened.
class SchemeView final : public QWidget
{
    Q_OBJECT
public:
    explicit SchemeView(QWidget* parent = nullptr);

    // The cars to show, in place of those shown; the current car stays
    // current while it is on the scheme.
    void setCars(const QList<SchemeCar>& cars);

    const SchemeGeometry& geometry() const { return m_geometry; }
    std::optional<SchemeCar> car(qint64 id) const;
    // The car the keyboard stands on; 0 for none.
    qint64 currentCar() const;
    void setCurrentCar(qint64 id);
    // What the tooltip at that point says; empty where it says nothing.
    QString toolTipAt(const QPointF& point) const;
    // Of the last paint: how many texts did not fit whole and were cut, and
    // the smallest text size, in pixels.
    int cutTexts() const { return m_cutTexts; }
    int smallestTextPixels() const { return m_smallestText; }

    QSize minimumSizeHint() const override;

signals:
    // Enter or a double-click on the car.
    void carActivated(qint64 id);
    void currentCarChanged(qint64 id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void relayOut();
    void moveTo(int index);
    int carAt(const QPointF& point) const;
    // Writes the text into the rectangle, cut (and counted) only where it
    // does not fit.
    void drawText(QPainter& painter, const QRectF& rect, int flags, const QString& text);
    void drawTrack(QPainter& painter, const TrackBox& track);
    void drawPost(QPainter& painter, const PostBox& post);
    void drawCar(QPainter& painter, const SchemeCar& car, const QRectF& rect, bool current);

    QHash<qint64, SchemeCar> m_cars;
    SchemeGeometry m_geometry;
    int m_current = -1;
    // The size of the cars' texts, in pixels.
    int m_textPixels = 0;
    int m_cutTexts = 0;
    int m_smallestText = 0;
};

} // namespace scheme
