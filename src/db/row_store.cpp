#include "row_store.h"

#include "core/numbers.h"
#include "core/text.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

double parseNumber(QByteArrayView text)
{
    bool ok = false;
    const double value = QByteArray(text.data(), text.size()).toDouble(&ok);
    return ok ? value : 0.0;
}

// A date-time cell in the grid's form; the fraction of a second is not shown.
QString dateTimeDisplay(QByteArrayView text)
{
    const QString stored = QString::fromUtf8(text);
    const QDateTime value = QDateTime::fromString(stored.left(19), u"yyyy-MM-dd HH:mm:ss"_s);
    return value.isValid() ? value.toString(u"dd.MM.yyyy hh:mm:ss"_s) : stored;
}

QString dateDisplay(QByteArrayView text)
{
    const QString stored = QString::fromUtf8(text);
    const QDate value = QDate::fromString(stored.left(10), u"yyyy-MM-dd"_s);
    return value.isValid() ? value.toString(u"dd.MM.yyyy"_s) : stored;
}

} // namespace

RowStore::RowStore(QList<ResultColumn> columns)
    : m_columns(std::move(columns))
    , m_cells(m_columns.size())
{
}

QStringList RowStore::columnNames() const
{
    QStringList names;
    for (const ResultColumn& column : m_columns)
        names.append(column.name);
    return names;
}

bool RowStore::isNull(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return true;
    return nullMark(m_cells.at(column), row);
}

QByteArrayView RowStore::utf8(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return {};
    const Column& cells = m_cells.at(column);
    const quint32 begin = row == 0 ? 0 : cells.ends.at(row - 1);
    return QByteArrayView(cells.text).sliced(begin, cells.ends.at(row) - begin);
}

QString RowStore::text(int row, int column) const
{
    return QString::fromUtf8(utf8(row, column));
}

QString RowStore::displayText(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const QByteArrayView cell = utf8(row, column);
    switch (m_columns.at(column).kind) {
    case CellKind::Real:
        return QString::number(parseNumber(cell), 'g', 15);
    case CellKind::DateTime:
        return dateTimeDisplay(cell);
    case CellKind::Date:
        return dateDisplay(cell);
    default:
        return QString::fromUtf8(cell);
    }
}

int RowStore::findKeyPrefix(int column, const QString& typedKey, int from) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    const qsizetype n = core::trimSpaces(typedKey).size();
    const QByteArray prefix = typedKey.left(n).toUtf8();
    const bool number = m_columns.at(column).kind == CellKind::Real;
    for (int row = qMax(from, 0); row < m_rows; ++row) {
        if (number) {
            const QString key
                = isNull(row, column) ? QString() : core::trimmedNumberText(parseNumber(utf8(row, column)));
            if (core::keyPrefixMatches(key, typedKey))
                return row;
        } else if (utf8(row, column).startsWith(prefix)) {
            return row;
        }
    }
    return -1;
}

int RowStore::findInteger(int column, qint64 value, int from) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    const QByteArray wanted = QByteArray::number(value);
    for (int row = qMax(from, 0); row < m_rows; ++row) {
        if (!isNull(row, column) && utf8(row, column) == wanted)
            return row;
    }
    return -1;
}

void RowStore::appendNullMark(Column& cells, int row, bool null)
{
    if (row % 64 == 0)
        cells.nulls.append(0);
    if (null)
        cells.nulls.last() |= quint64(1) << (row % 64);
}

void RowStore::appendCell(QByteArrayView utf8Text)
{
    Column& cells = m_cells[m_nextColumn];
    cells.text.append(utf8Text);
    cells.ends.append(quint32(cells.text.size()));
    appendNullMark(cells, m_rows, false);
    if (++m_nextColumn == columnCount()) {
        m_nextColumn = 0;
        ++m_rows;
    }
}

void RowStore::appendNull()
{
    Column& cells = m_cells[m_nextColumn];
    cells.ends.append(quint32(cells.text.size()));
    appendNullMark(cells, m_rows, true);
    if (++m_nextColumn == columnCount()) {
        m_nextColumn = 0;
        ++m_rows;
    }
}

void RowStore::appendBlock(RowStore&& block)
{
    for (int c = 0; c < columnCount() && c < block.columnCount(); ++c) {
        Column& cells = m_cells[c];
        const Column& added = block.m_cells.at(c);
        const quint32 offset = quint32(cells.text.size());
        cells.text.append(added.text);
        for (const quint32 end : added.ends)
            cells.ends.append(end + offset);
        for (int row = 0; row < block.m_rows; ++row)
            appendNullMark(cells, m_rows + row, nullMark(added, row));
    }
    m_rows += block.m_rows;
    block.clear();
}

void RowStore::clear()
{
    m_columns.clear();
    m_cells.clear();
    m_rows = 0;
    m_nextColumn = 0;
}

} // namespace db
