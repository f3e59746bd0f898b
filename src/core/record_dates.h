#pragma once

#include <QDateTime>
#include <QString>

namespace core {

// A date-time as a current-row record holds it: DD.MM.YYYY hh:mm with
// leading zeros, seconds dropped; the empty text for none.
QString minuteDateText(const QDateTime& dateTime);

} // namespace core
