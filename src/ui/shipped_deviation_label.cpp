#include "shipped_deviation_label.h"

#include "core/shipped_deviation.h"
#include "db/query.h"
#include "db/row.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace ui {

double shippedTolerancePercent(const db::Connection& connection)
{
    const db::QueryResult result = db::runQuery(connection, u"SELECT TOLERANCE_PERCENT FROM dbo.V_SHIPPED_TOLERANCE"_s);
    if (!result.ok || result.rows.rowCount() == 0 || db::Row(result.rows, 0).isNull(0))
        return core::DefaultShippedTolerancePercent;
    return db::Row(result.rows, 0).number(0);
}

void showShippedDeviation(
    QLabel* label, double preset, std::optional<double> shipped, double correction, double tolerancePercent)
{
    const std::optional<core::ShippedDeviation> deviation
        = shipped ? core::shippedDeviation(preset, *shipped, correction, tolerancePercent) : std::nullopt;
    const bool outside = deviation && deviation->outsideTolerance;
    const QString text = deviation ? core::shippedDeviationText(*deviation) : QString();
    label->setText(text);
    // The whole text too, should the label be too narrow for it.
    label->setToolTip(deviation
            ? text + u": отгружено нетто минус заданный вес, допуск "_s + QString::number(tolerancePercent) + u"%"_s
            : QString());
    // Dark red on pale red: as wide as the plain text, which bold would not be.
    QPalette palette;
    if (outside) {
        palette.setColor(QPalette::WindowText, QColor(0xa0, 0x00, 0x00));
        palette.setColor(QPalette::Window, QColor(0xff, 0xd6, 0xd6));
    }
    label->setAutoFillBackground(outside);
    label->setPalette(palette);
}

} // namespace ui
