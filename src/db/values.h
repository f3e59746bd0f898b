#pragma once

#include <QString>
#include <QVariant>

// Result fields as the program holds them; an empty (NULL) field reads as the
// empty text or 0.
namespace db {

QString text(const QVariant& value);
double number(const QVariant& value);
qint32 int32(const QVariant& value);
qint16 int16(const QVariant& value);
// A flag as the lists hold it: set reads as -1, clear as 0.
qint16 flag(const QVariant& value);

} // namespace db
