/*
 * Formats a date-time to the minute, giving empty text for an invalid one.
 */
#include "record_dates.h"

using namespace Qt::Literals::StringLiterals;

namespace core {

QString minuteDateText(const QDateTime& dateTime)
{
    return dateTime.isValid() ? dateTime.toString(u"dd.MM.yyyy HH:mm"_s) : QString();
}

} // namespace core
