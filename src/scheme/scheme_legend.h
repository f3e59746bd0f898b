#pragma once

#include <QWidget>

namespace scheme {

// What the scheme's colours and marks mean: each load state's look beside
// its name, the mark of a conflict and the fill bar. Its items flow onto as
// many rows as its width needs.
class SchemeLegend final : public QWidget
{
    Q_OBJECT
public:
    explicit SchemeLegend(QWidget* parent = nullptr);

    // The items' texts, in order.
    QStringList texts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The items' rectangles (swatch and text together) at this width.
    QList<QRectF> itemRects(double width) const;
};

} // namespace scheme
