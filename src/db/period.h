#pragma once

#include "db/connection.h"

#include <QString>

namespace db {

// The condition that a date-time column lies within a period: its canonical
// text (YYYY-MM-DD HH:MM:SS, 19 characters) compared as text with the two
// bounds, both included, which are bound as the next two parameters. On
// PostgreSQL the text comes from an immutable function that the period
// indexes are built on.
QString periodCondition(const Connection& connection, const QString& column);

// The order of a list over a period on `column`, newest first. On PostgreSQL
// it leads with the text that the condition compares, the order of the
// period index, so that the server reads the period in that order and sends
// the first rows at once instead of sorting the period first.
QString newestFirstOrder(const Connection& connection, const QString& column);

} // namespace db
