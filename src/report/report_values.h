#pragma once

#include "db/row_store.h"

#include <QHash>
#include <QString>

namespace report {

// One value of a report's data as the database delivered it.
struct Value
{
    db::CellKind kind = db::CellKind::Text;
    QString text; // the row store's text: plain decimal, YYYY-MM-DD[ HH:MM:SS]
    bool null = true;
};

// The values of one record by field name in upper case.
using Record = QHash<QString, Value>;

// One row of a result as a record.
Record recordOf(const db::RowStore& rows, int row);

// The text a document shows for a value. Numbers take a decimal comma; a
// format of digits gives that many decimals ("0", "3"), none shows the
// number as it is. Dates and date-times take a Qt date-time pattern
// ("dd.MM.yyyy"), by default dd.MM.yyyy and dd.MM.yyyy hh:mm. Texts show as
// they are. NULL shows nothing. Empty when the format does not fit the
// value's kind, with `problem` set.
QString displayText(const Value& value, const QString& format, QString* problem);

// A sum as a value of its own, for the totals of a table.
Value numberValue(double number);

} // namespace report
