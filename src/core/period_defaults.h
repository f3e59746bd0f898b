#pragma once

#include <QDate>
#include <QString>

// The periods the period lists propose when they open, as the 19-character
// bound texts YYYY-MM-DD HH:MM:SS that their conditions compare. A date some
// calendar months back keeps its day, or takes the last day of a shorter month.
namespace core {

struct PeriodBounds
{
    QString start;
    QString end;
};

// The operations list: yesterday 00:00:00 to today 23:59:59.
PeriodBounds operationsDefaultPeriod(const QDate& today);
// The archive: three months back 00:00:00 to two months back 23:59:59.
PeriodBounds archiveDefaultPeriod(const QDate& today);
// The journal: a month back 00:00:00 to today 23:59:59.
PeriodBounds journalDefaultPeriod(const QDate& today);
// The seal journal: the current month, its first day 00:00:00 to its last
// 23:59:59.
PeriodBounds sealsDefaultPeriod(const QDate& today);

// "2007-03-05 00:00:00" and "2007-03-05 23:59:59".
QString dayStartText(const QDate& date);
QString dayEndText(const QDate& date);

} // namespace core
