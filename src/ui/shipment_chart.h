#pragma once

#include "core/shift_summary.h"

#include <QImage>
#include <QList>
#include <QSize>

class QChart;

namespace ui {

// The bar chart of the net mass shipped per product, in tonnes: one bar a
// product, in the order of the summary's lines.
void showShipments(QChart* chart, const QList<core::SummaryLine>& products);

// The same chart drawn into an image, for a printout.
QImage shipmentChartImage(const QList<core::SummaryLine>& products, const QSize& size);

} // namespace ui
