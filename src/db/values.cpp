/*
 * Turns nullable database fields into plain values. number() is the base: int32(), int16() and the
 * numeric case of flag() convert its result, and the integers become 0 when that conversion gives
 * none.
 */
#include "values.h"

#include "core/numbers.h"

namespace db {

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

double number(const QVariant& value)
{
    if (value.isNull())
        return 0.0;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? result : core::leadingNumber(value.toString());
}

qint32 int32(const QVariant& value)
{
    return core::toInt32(number(value)).value_or(0);
}

qint16 int16(const QVariant& value)
{
    return core::toInt16(number(value)).value_or(0);
}

qint16 flag(const QVariant& value)
{
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"t")
        return -1;
    // A nonzero number of either sign counts as set, so 1 and -1 both give -1.
    return number(value) != 0.0 ? -1 : 0;
}

} // namespace db
