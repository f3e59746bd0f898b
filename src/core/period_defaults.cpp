/*
 * Builds default periods from a given day as pairs of inclusive bound texts.
 */
#include "period_defaults.h"

using namespace Qt::Literals::StringLiterals;

namespace core {

QString dayStartText(const QDate& date)
{
    // Zero-padded fields from year down to second make text order equal time order.
    return date.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s;
}

QString dayEndText(const QDate& date)
{
    return date.toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s;
}

PeriodBounds operationsDefaultPeriod(const QDate& today)
{
    // Both whole days are covered, so the period spans 48 hours less one second.
    return { dayStartText(today.addDays(-1)), dayEndText(today) };
}

PeriodBounds archiveDefaultPeriod(const QDate& today)
{
    // QDate::addMonths keeps the day or clamps it to the month's last day.
    return { dayStartText(today.addMonths(-3)), dayEndText(today.addMonths(-2)) };
}

PeriodBounds journalDefaultPeriod(const QDate& today)
{
    return { dayStartText(today.addMonths(-1)), dayEndText(today) };
}

PeriodBounds sealsDefaultPeriod(const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    // One less than the month's length is added: February 2024 gives 1 + 28, the 29th.
    return { dayStartText(first), dayEndText(first.addDays(today.daysInMonth() - 1)) };
}

} // namespace core
