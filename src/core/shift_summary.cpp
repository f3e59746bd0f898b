/*
 * Totals shipments by order, by product and overall in one pass, turns the resulting lines into
 * texts or CSV, and finds the bounds of the shift under way. summarize depends on its sort: equal
 * products and orders must lie side by side for the nested loops to close each group once.
 * currentShift stands apart from the totals and works from a given moment and a list of start
 * times.
 */
#include "shift_summary.h"

#include "core/sheet_text.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace core {

namespace {

void add(SummaryLine& line, const Shipment& shipment)
{
    ++line.cars;
    line.net += shipment.net;
    line.volume += shipment.volume;
}

QString decimalComma(double value, int decimals)
{
    // No "-0" for a sum that rounds to nothing.
    const double shown = std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    return QString::number(shown, 'f', decimals).replace(u'.', u',');
}

// One unreadable part voids the whole list, and a blank text gives an empty one; currentShift then
// takes its default times. The result is sorted and free of duplicates, and currentShift needs
// that order for its scan and its binary search.
QList<QTime> shiftStarts(const QString& starts)
{
    QList<QTime> times;
    for (const QString& part : starts.split(u' ', Qt::SkipEmptyParts)) {
        const QTime time = QTime::fromString(part, u"HH:mm"_s);
        if (!time.isValid())
            return {};
        times.append(time);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

QString boundText(const QDateTime& moment)
{
    return moment.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

} // namespace

ShiftSummary summarize(QList<Shipment> shipments)
{
    std::sort(shipments.begin(), shipments.end(), [](const Shipment& a, const Shipment& b) {
        return std::tie(a.product, a.order, a.number) < std::tie(b.product, b.order, b.number);
    });
    ShiftSummary summary;
    SummaryLine total { SummaryLine::Kind::Total, {}, {}, 0, 0, 0 };
    for (qsizetype i = 0; i < shipments.size();) {
        const QString product = shipments.at(i).product;
        SummaryLine productLine { SummaryLine::Kind::Product, product, {}, 0, 0, 0 };
        while (i < shipments.size() && shipments.at(i).product == product) {
            SummaryLine orderLine { SummaryLine::Kind::Order, product, shipments.at(i).order, 0, 0, 0 };
            while (i < shipments.size() && shipments.at(i).product == product
                && shipments.at(i).order == orderLine.order) {
                add(orderLine, shipments.at(i));
                add(productLine, shipments.at(i));
                add(total, shipments.at(i));
                if (shipments.at(i).outside)
                    summary.outside.append(shipments.at(i));
                ++i;
            }
            summary.lines.append(orderLine);
        }
        summary.lines.append(productLine);
        summary.products.append(productLine);
    }
    // An empty list of shipments still yields this one line, with zeros.
    summary.lines.append(total);
    // These shipments were collected in product order, so they need a sort of their own.
    std::sort(summary.outside.begin(), summary.outside.end(),
        [](const Shipment& a, const Shipment& b) { return a.number < b.number; });
    return summary;
}

QString massText(double kilograms, Digits digits)
{
    return withDigits(decimalComma(kilograms, 0), digits);
}

QString volumeText(double cubicMetres, Digits digits)
{
    return withDigits(decimalComma(cubicMetres, 3), digits);
}

QString percentText(double percent)
{
    return decimalComma(percent, 2);
}

QStringList summaryLineTexts(const SummaryLine& line, Digits digits)
{
    QString product = line.product;
    QString order = line.order;
    // A product's total keeps the product name and puts its label in the order column; the whole
    // total puts its label in the product column.
    if (line.kind == SummaryLine::Kind::Product)
        order = u"Итого"_s;
    else if (line.kind == SummaryLine::Kind::Total)
        product = u"Всего"_s;
    return { product, order, QString::number(line.cars), massText(line.net, digits), volumeText(line.volume, digits) };
}

QStringList summaryCaptions()
{
    return { u"Продукт"_s, u"Приказ"_s, u"Вагонов"_s, u"Масса нетто, кг"_s, u"Объем, м³"_s };
}

QByteArray summaryCsv(const ShiftSummary& summary)
{
    QByteArray csv = csvByteOrderMark();
    QList<CsvField> captions;
    for (const QString& caption : summaryCaptions())
        captions.append({ caption });
    csv += csvLine(captions);
    for (const SummaryLine& line : summary.lines) {
        const QStringList texts = summaryLineTexts(line, Digits::Plain);
        // Product and order are texts; the cars, mass and volume numbers.
        QList<CsvField> fields;
        // Flagged as numbers, negative figures keep their minus without an apostrophe. The digits
        // must be ungrouped for this, since a separator between them would fail csvLine's number
        // check.
        for (qsizetype i = 0; i < texts.size(); ++i)
            fields.append({ texts.at(i), i >= 2 });
        csv += csvLine(fields);
    }
    return csv;
}

PeriodBounds currentShift(const QDateTime& now, const QString& starts)
{
    QList<QTime> times = shiftStarts(starts);
    if (times.isEmpty())
        times = { QTime(8, 0), QTime(20, 0) };
    // The last start at or before now, today or (before today's first) yesterday.
    QDateTime start(now.date().addDays(-1), times.last());
    // The times ascend, so the last match wins: at 21:00 with starts 08:00 and 20:00 the start
    // moves to 08:00, then to 20:00. At 03:00 nothing matches and yesterday's 20:00 stays.
    for (const QTime& time : times) {
        if (time <= now.time())
            start = QDateTime(now.date(), time);
    }
    // With no later start on that day the shift runs into the next: from 20:00 it ends at 08:00
    // the following day, given as 07:59:59. A single start time gives a shift that lasts until the
    // same time tomorrow.
    const auto next = std::upper_bound(times.cbegin(), times.cend(), start.time());
    const QDateTime end
        = next != times.cend() ? QDateTime(start.date(), *next) : QDateTime(start.date().addDays(1), times.first());
    return { boundText(start), boundText(end.addSecs(-1)) };
}

} // namespace core
