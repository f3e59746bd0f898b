#include "row.h"

#include "core/active_flag.h"
#include "core/numbers.h"

using namespace Qt::Literals::StringLiterals;

namespace db {

double Row::number(int column) const
{
    if (isNull(column))
        return 0.0;
    const QByteArrayView cell = m_store->utf8(m_row, column);
    bool ok = false;
    const double value = QByteArray(cell.data(), cell.size()).toDouble(&ok);
    return ok ? value : 0.0;
}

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
    if (cell == "t" || cell == "true")
        return core::heldActive;
    return number(column) != 0.0 ? core::heldActive : core::heldBlocked;
}

QDateTime Row::dateTime(int column) const
{
    if (isNull(column))
        return {};
    return QDateTime::fromString(text(column).left(19), u"yyyy-MM-dd HH:mm:ss"_s);
}

} // namespace db
