/*
 * Narrows a cell's number to an integer or a flag, giving 0 where the integer does not fit.
 */
#include "row.h"

#include "core/active_flag.h"
#include "core/numbers.h"

namespace db {

qint32 Row::int32(int column) const
{
    return core::toInt32(number(column)).value_or(0);
}

qint16 Row::int16(int column) const
{
    return core::toInt16(number(column)).value_or(0);
}

qint16 Row::flag(int column) const
{
    if (isNull(column))
        return core::heldBlocked;
    const QByteArrayView cell = m_store->utf8(m_row, column);
    // Matched as text first, because number() reads both words as 0.
    if (cell == "t" || cell == "true")
        return core::heldActive;
    return core::heldFromStored(number(column));
}

} // namespace db
