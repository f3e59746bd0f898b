#pragma once

#include "exchange/catalogs.h"
#include "exchange/cell.h"

#include <QVariant>

#include <optional>

namespace exchange {

// A number as people write it in a table: a decimal comma or point, blanks
// (also no-break ones) between groups of digits, "1.234,5" and "1,234.5"
// alike, an exponent; none when the text is not wholly a finite number.
std::optional<double> decimalNumber(const QString& text);

// The value of a cell for a field: a QString, int or double as the slot
// holds it; an invalid QVariant for a blank cell (the file gives no value);
// `problem` set, naming the field, when the cell holds no value of the
// kind (the value is then invalid too).
QVariant fieldValue(const Field& field, const Cell& cell, QString* problem);

// A cell as the text the user is shown: as it was typed in a text file, as
// the spreadsheet shows it otherwise (decimal comma, DD.MM.YYYY).
QString cellText(const Cell& cell);

} // namespace exchange
