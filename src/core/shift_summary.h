#pragma once

#include "core/digit_grouping.h"
#include "core/period_defaults.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The shift summary: what a period shipped per product and loading order,
// and the shipments whose net mass lies outside the tolerance of their preset.
namespace core {

// One shipment whose loading ended, as the summary's view gives it.
struct Shipment
{
    qint32 number = 0;
    QString wagon;
    QString product;
    QString order;
    double preset = 0;
    double net = 0; // kg
    double volume = 0; // m3
    double deviationKg = 0;
    double deviationPercent = 0;
    bool outside = false;
};

struct SummaryLine
{
    enum class Kind { Order, Product, Total };
    Kind kind = Kind::Order;
    QString product; // empty for the total
    QString order; // empty for a product's and the whole total
    int cars = 0;
    double net = 0;
    double volume = 0;
};

struct ShiftSummary
{
    // Each product (by name) with its orders (by number) and then its total;
    // the whole total last.
    QList<SummaryLine> lines;
    // Each product's total, in the lines' order.
    QList<SummaryLine> products;
    // By number.
    QList<Shipment> outside;
};

ShiftSummary summarize(QList<Shipment> shipments);

// The texts of a line as the window, the CSV and the printout show it:
// product (or "Итого"/"Всего"), order, cars, net mass in kg, volume in m3,
// with a decimal comma; the digits of the figures grouped in the window and
// the printout, not in the CSV.
QStringList summaryLineTexts(const SummaryLine& line, Digits digits);
// "Продукт", "Приказ", "Вагонов", "Масса нетто, кг", "Объем, м³".
QStringList summaryCaptions();
// A mass in whole kilograms, a volume to three decimals, a percentage to
// two; decimal comma.
QString massText(double kilograms, Digits digits);
QString volumeText(double cubicMetres, Digits digits);
QString percentText(double percent);

// The summary's lines as CSV for a spreadsheet: UTF-8 with its byte order
// mark, ";" between fields, CRLF after each line, the captions first (the
// lines of core::csvLine: a product or order that reads as a formula is
// written as text).
QByteArray summaryCsv(const ShiftSummary& summary);

// The shift under way at `now` when shifts start at the times of `starts`
// ("HH:MM" separated by blanks): from its start to a second before the next
// one. Starts that cannot be read count as "08:00 20:00".
PeriodBounds currentShift(const QDateTime& now, const QString& starts);

} // namespace core
