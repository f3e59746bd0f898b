#include "shipment_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>

using namespace Qt::Literals::StringLiterals;

namespace ui {

namespace {

// The most of the chart's width that Qt Charts gives the axes beside the
// plot; it cuts labels that need more.
constexpr qreal axisPortion = 0.4;
// What the axis takes beside its labels: their padding and the ticks.
constexpr qreal axisRoom = 16;

// The name in lines no wider than `width`, broken between words, as the
// axis's rich text.
QString brokenIntoLines(const QString& name, const QFontMetricsF& metrics, qreal width)
{
    QStringList lines;
    QString line;
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(line.toHtmlEscaped());
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines.append(line.toHtmlEscaped());
    return lines.join(u"<br>"_s);
}

// The products' names beside their bars, whole: in as many lines as the
// axis's width needs.
void fitNames(const QChart* chart, QBarCategoryAxis* axis, const QStringList& names)
{
    const QRectF inner = chart->geometry().marginsRemoved(chart->margins().toMarginsF());
    const qreal width = qMax(axisPortion * inner.width() - axisRoom, 1.0);
    const QFontMetricsF metrics(axis->labelsFont());
    QStringList categories;
    for (const QString& name : names)
        categories.append(brokenIntoLines(name, metrics, width));
    if (categories != axis->categories())
        axis->setCategories(categories);
}

} // namespace

void showShipments(QChart* chart, const QList<core::SummaryLine>& products)
{
    // Decimal commas, as everywhere else in the program; set first, as the
    // bars' labels are made when the series is added.
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    chart->setLocalizeNumbers(true);
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* tonnes = new QBarSet(u"Масса нетто, т"_s);
    // The figures stand beyond the bars, on the chart's white.
    tonnes->setLabelColor(Qt::black);
    QStringList names;
    double highest = 0;
    // The axis counts from the bottom: the table's first product goes on top.
    for (auto product = products.crbegin(); product != products.crend(); ++product) {
        *tonnes << product->net / 1000.0;
        names.append(product->product);
        highest = qMax(highest, product->net / 1000.0);
    }
    // Bars across, so that the products' long names read whole beside them.
    auto* series = new QHorizontalBarSeries;
    series->append(tonnes);
    series->setLabelsVisible(true);
    series->setLabelsPrecision(4);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    // In the font the chart's theme gives the axis.
    fitNames(chart, categories, names);
    QObject::connect(chart, &QChart::geometryChanged, categories,
        [chart, categories, names] { fitNames(chart, categories, names); });
    auto* values = new QValueAxis;
    // Room beyond the longest bar for its label.
    values->setRange(0, highest > 0 ? highest * 1.2 : 1);
    values->applyNiceNumbers();
    values->setLabelFormat(highest > 10 ? u"%.0f"_s : u"%.1f"_s);
    values->setTitleText(u"т"_s);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    chart->setTitle(u"Отгружено по продуктам"_s);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
}

QImage shipmentChartImage(const QList<core::SummaryLine>& products, const QSize& size)
{
    QGraphicsScene scene;
    auto* chart = new QChart;
    scene.addItem(chart);
    chart->resize(size);
    showShipments(chart, products);
    // The chart makes its axes, labels and title in answer to posted events.
    QCoreApplication::sendPostedEvents();
    chart->layout()->activate();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace ui
