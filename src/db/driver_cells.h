#pragma once

#include "db/row_store.h"

#include <QByteArrayView>

#include <array>

// The cells of a result as an ODBC driver sends them in text form, made into
// the row store's canonical texts.
namespace db {

// The kind of a result column of this ODBC SQL type (SQL_INTEGER, ...).
CellKind cellKindOfSqlType(int sqlType);

// Room for the canonical text of a number that the driver sent in another
// form: a double in plain decimal takes up to 330 characters.
using CellScratch = std::array<char, 400>;

// The canonical text of a cell of that kind as the driver sent it: a view of
// the driver's text or of `scratch`.
//  - numbers with a fraction: plain decimal without trailing zeros (1e-07
//    gives 0.0000001, 12.50 gives 12.5);
//  - date-times: YYYY-MM-DD HH:MM:SS[.fraction], without a time zone;
//  - dates: YYYY-MM-DD; times: HH:MM:SS.
QByteArrayView canonicalCellText(CellKind kind, QByteArrayView driverText, CellScratch& scratch);

} // namespace db
