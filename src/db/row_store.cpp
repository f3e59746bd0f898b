/*
 * Keeps the cells of a result as UTF-8 texts in blocks and makes numbers, dates and display texts
 * of them only when they are read. Each block holds the texts of its rows one after another, with
 * the row starts, the cell ends and a bit a cell for NULL beside them. Rows come in cell by cell,
 * a row at a time, or as whole blocks taken from another store. Readers go through cellOf(), which
 * finds the block, and cellText(), which cuts the text out of it. m_rows counts complete rows
 * only, while m_nextColumn tells how far a row begun cell by cell has come.
 */
#include "row_store.h"

#include "core/numbers.h"
#include "core/text.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

// A block's row starts and cell ends are 32-bit offsets into its text. A row
// that would begin past this much text begins a block of its own, so that no
// offset wraps while a row of up to 2 GiB more is appended.
constexpr std::size_t blockTextLimit = std::size_t(1) << 31;

// Reads with a decimal point whatever the locale; a text that is no number gives 0.
double parseNumber(QByteArrayView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

// The fraction of a second is left off.
QDateTime parseDateTime(QByteArrayView text)
{
    return QDateTime::fromString(
        QString::fromUtf8(text.first(qMin<qsizetype>(text.size(), 19))), u"yyyy-MM-dd HH:mm:ss"_s);
}

// A text that does not parse is shown as it is stored, not left empty.
QString dateTimeDisplay(QByteArrayView text)
{
    const QDateTime value = parseDateTime(text);
    return value.isValid() ? value.toString(u"dd.MM.yyyy hh:mm:ss"_s) : QString::fromUtf8(text);
}

// Only the first ten characters are parsed, so a time after the date does no harm: 2024-03-05
// 00:00:00 shows as 05.03.2024.
QString dateDisplay(QByteArrayView text)
{
    const QString stored = QString::fromUtf8(text);
    const QDate value = QDate::fromString(stored.left(10), u"yyyy-MM-dd"_s);
    return value.isValid() ? value.toString(u"dd.MM.yyyy"_s) : stored;
}

} // namespace

RowStore::RowStore(QList<ResultColumn> columns)
    : m_columns(std::move(columns))
{
}

// Finds the block of a row and the cell's number within that block; null when the row or column is
// out of range. With 4 columns and blocks that begin at rows 0 and 100, row 103, column 2 is cell
// 3 * 4 + 2 = 14 of the second block.
const RowStore::Block* RowStore::cellOf(int row, int column, qsizetype& cell) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return nullptr;
    // The first block that begins after the row; the one before it holds the row. There is one
    // before it, since the first block begins at row 0 and the row is in range. Blocks must
    // therefore stay in the order of firstRow.
    const auto after = std::upper_bound(m_blocks.cbegin(), m_blocks.cend(), row,
        [](int wanted, const Block& block) { return wanted < block.firstRow; });
    const Block& block = *(after - 1);
    cell = qsizetype(row - block.firstRow) * columnCount() + column;
    return &block;
}

// Cell ends count from the start of their row, not of the block, so a row's first cell begins at 0
// and each other cell where the one before it ends.
QByteArrayView RowStore::cellText(const Block& block, qsizetype cell) const
{
    const qsizetype column = cell % columnCount();
    const char* const row = block.text.constData() + block.rowStarts[std::size_t(cell / columnCount())];
    const quint32 begin = column == 0 ? 0 : block.endOf(cell - 1);
    return QByteArrayView(row + begin, block.endOf(cell) - begin);
}

// A cell out of range reads as NULL.
bool RowStore::isNull(int row, int column) const
{
    qsizetype cell = 0;
    const Block* block = cellOf(row, column, cell);
    return !block || nullMark(*block, cell);
}

// The view points into the block's own text: it must not be kept while rows are appended or the
// store is cleared.
QByteArrayView RowStore::utf8(int row, int column) const
{
    qsizetype cell = 0;
    const Block* block = cellOf(row, column, cell);
    return block ? cellText(*block, cell) : QByteArrayView();
}

QString RowStore::text(int row, int column) const
{
    return QString::fromUtf8(utf8(row, column));
}

std::optional<QByteArrayView> RowStore::valueText(int row, int column) const
{
    qsizetype cell = 0;
    const Block* block = cellOf(row, column, cell);
    if (!block || nullMark(*block, cell))
        return std::nullopt;
    return cellText(*block, cell);
}

double RowStore::number(int row, int column) const
{
    const std::optional<QByteArrayView> text = valueText(row, column);
    return text ? parseNumber(*text) : 0.0;
}

QDateTime RowStore::dateTime(int row, int column) const
{
    const std::optional<QByteArrayView> text = valueText(row, column);
    return text ? parseDateTime(*text) : QDateTime();
}

QString RowStore::displayText(int row, int column) const
{
    const std::optional<QByteArrayView> text = valueText(row, column);
    if (!text)
        return {};
    switch (m_columns.at(column).kind) {
    case CellKind::Real:
        // Fifteen significant digits hide the rounding noise of a double: 0.30000000000000004
        // shows as 0.3.
        return QString::number(parseNumber(*text), 'g', 15);
    case CellKind::DateTime:
        return dateTimeDisplay(*text);
    case CellKind::Date:
        return dateDisplay(*text);
    default:
        return QString::fromUtf8(*text);
    }
}

// The first row at or after `from` whose cell satisfies `matches`, or -1; the cells are passed as
// views, without a copy.
template <class Matches> int RowStore::findRow(int column, int from, Matches matches) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    for (const Block& block : m_blocks) {
        // With `from` 250, a block of rows 0 to 199 is passed over, one that begins at 200 is
        // entered at its row 50, and later blocks start at 0 because the difference is negative.
        for (int row = qMax(from - block.firstRow, 0); row < block.rows; ++row) {
            const qsizetype cell = qsizetype(row) * columnCount() + column;
            if (matches(nullMark(block, cell), cellText(block, cell)))
                return block.firstRow + row;
        }
    }
    return -1;
}

int RowStore::findKeyPrefix(int column, const QString& typedKey, int from) const
{
    // Checked before findRow() does so again, because the column's kind is looked up first.
    if (column < 0 || column >= columnCount())
        return -1;
    if (m_columns.at(column).kind == CellKind::Real) {
        return findRow(column, from, [&typedKey](bool null, QByteArrayView text) {
            // Real cells are compared in the form trimmedNumberText() gives them, not in their
            // stored text; NULL counts as an empty key.
            const QString key = null ? QString() : core::trimmedNumberText(parseNumber(text));
            return core::keyPrefixMatches(key, typedKey);
        });
    }
    const qsizetype n = core::trimSpaces(typedKey).size();
    const QByteArray prefix = typedKey.left(n).toUtf8();
    return findRow(column, from, [&prefix](bool, QByteArrayView text) { return text.startsWith(prefix); });
}

int RowStore::findInteger(int column, qint64 value, int from) const
{
    // Compares texts rather than numbers, so a cell is found only when written just as
    // QByteArray::number() writes it: 7 matches "7" but not "07" or "7.0".
    const QByteArray wanted = QByteArray::number(value);
    return findRow(column, from, [&wanted](bool null, QByteArrayView text) { return !null && text == wanted; });
}

// The block that the next cell goes into. A new one is begun only between rows, so no row is split
// over two blocks.
RowStore::Block& RowStore::building()
{
    if (m_blocks.empty() || (m_nextColumn == 0 && std::size_t(m_blocks.back().text.size()) >= blockTextLimit)) {
        Block block;
        block.firstRow = m_rows;
        m_blocks.push_back(std::move(block));
    }
    return m_blocks.back();
}

// Makes the cell ends wide enough for an offset of `length` before it is stored. A block starts
// with narrow ends and moves all of them over when a longer row comes: 255 still fits one byte,
// 256 needs two, and 70000 passes through both steps to four. The width never shrinks, and exactly
// one of the three vectors, chosen by endBytes, is in use.
void RowStore::Block::widenFor(std::size_t length)
{
    if (endBytes == 1 && length > std::numeric_limits<quint8>::max()) {
        ends.assign(shortEnds.cbegin(), shortEnds.cend());
        shortEnds = {};
        endBytes = 2;
    }
    if (endBytes == 2 && length > std::numeric_limits<quint16>::max()) {
        wideEnds.assign(ends.cbegin(), ends.cend());
        ends = {};
        endBytes = 4;
    }
}

void RowStore::Block::resizeEnds(std::size_t cells)
{
    if (endBytes == 1)
        shortEnds.resize(cells);
    else if (endBytes == 2)
        ends.resize(cells);
    else
        wideEnds.resize(cells);
}

void RowStore::Block::setEnd(std::size_t cell, quint32 end)
{
    if (endBytes == 1)
        shortEnds[cell] = quint8(end);
    else if (endBytes == 2)
        ends[cell] = quint16(end);
    else
        wideEnds[cell] = end;
}

void RowStore::Block::reserveEnds(std::size_t cells)
{
    if (endBytes == 1)
        shortEnds.reserve(cells);
    else if (endBytes == 2)
        ends.reserve(cells);
    else
        wideEnds.reserve(cells);
}

// Closes the cell whose text has just been added: stores its end and null mark, and counts the row
// once its last column is in.
void RowStore::appendMark(Block& block, bool null)
{
    const qsizetype cell = block.cellCount();
    const std::size_t end = std::size_t(block.text.size()) - block.rowStarts.back();
    block.widenFor(end);
    block.resizeEnds(std::size_t(cell) + 1);
    block.setEnd(std::size_t(cell), quint32(end));
    // Each word holds the marks of 64 cells, so cell 64 opens the second word and takes its lowest
    // bit.
    if (cell % 64 == 0)
        block.nulls.push_back(0);
    if (null)
        block.nulls.back() |= quint64(1) << (cell % 64);
    if (++m_nextColumn == columnCount()) {
        m_nextColumn = 0;
        ++block.rows;
        ++m_rows;
    }
}

// The row's start is noted before its first text is added, as appendMark() measures the cell ends
// from it.
RowStore::Block& RowStore::cellBlock()
{
    Block& block = building();
    if (m_nextColumn == 0)
        block.rowStarts.push_back(quint32(block.text.size()));
    return block;
}

void RowStore::appendCell(QByteArrayView utf8Text)
{
    Block& block = cellBlock();
    block.text.append(utf8Text.data(), utf8Text.size());
    appendMark(block, false);
}

void RowStore::appendNull()
{
    appendMark(cellBlock(), true);
}

namespace {

// The cells' texts one after another from `row` on, their ends in `ends`
// and their null marks in `nulls` from cell `first` on.
template <class End>
void writeCells(const RowStore::Cell* cells, int columns, char* row, End* ends, quint64* nulls, qsizetype first)
{
    // The end runs on over the row: the texts "ab", NULL and "xyz" give the ends 2, 2 and 5.
    quint32 end = 0;
    for (int column = 0; column < columns; ++column) {
        const RowStore::Cell& cell = cells[column];
        if (!cell.text.isEmpty())
            std::memcpy(row + end, cell.text.data(), std::size_t(cell.text.size()));
        end += quint32(cell.text.size());
        ends[column] = End(end);
        if (cell.null)
            nulls[(first + column) / 64] |= quint64(1) << ((first + column) % 64);
    }
}

} // namespace

// Adds a whole row with one growth of each array instead of one a cell. It does nothing in a store
// without columns or while a row begun by appendCell() or appendNull() is unfinished.
void RowStore::appendRow(const Cell* cells)
{
    const int columns = columnCount();
    if (columns == 0 || m_nextColumn != 0)
        return;
    qsizetype length = 0;
    for (int column = 0; column < columns; ++column)
        length += cells[column].text.size();
    Block& block = building();
    const qsizetype start = block.text.size();
    block.rowStarts.push_back(quint32(start));
    // Unlike a vector's, the room a byte array grows by is not filled first.
    block.text.resize(start + length);
    char* const row = block.text.data() + start;
    // The row's length is its last and largest cell end, so widening for it once covers each cell.
    // It must come before endBytes picks the vector to write to.
    block.widenFor(std::size_t(length));
    const qsizetype first = block.cellCount();
    // Rounded up to whole words, the same number that appendMark() would have opened; new words
    // start at zero, so only NULL cells need a write.
    block.nulls.resize(std::size_t(first + columns + 63) / 64, 0);
    block.resizeEnds(std::size_t(first + columns));
    // Taken after the resize, which may move the words.
    quint64* const nulls = block.nulls.data();
    if (block.endBytes == 1)
        writeCells(cells, columns, row, block.shortEnds.data() + first, nulls, first);
    else if (block.endBytes == 2)
        writeCells(cells, columns, row, block.ends.data() + first, nulls, first);
    else
        writeCells(cells, columns, row, block.wideEnds.data() + first, nulls, first);
    ++block.rows;
    ++m_rows;
}

qsizetype RowStore::textBytes() const
{
    qsizetype bytes = 0;
    for (const Block& block : m_blocks)
        bytes += qsizetype(block.text.size());
    return bytes;
}

// Makes room in the block being filled for that many more rows. The room for cell ends is of the
// present width and is lost if a long row widens them later.
void RowStore::reserve(int rows, qsizetype textBytes)
{
    Block& block = building();
    const qsizetype cells = block.cellCount() + qsizetype(rows) * columnCount();
    block.text.reserve(block.text.size() + textBytes);
    block.rowStarts.reserve(block.rowStarts.size() + std::size_t(rows));
    block.reserveEnds(std::size_t(cells));
    block.nulls.reserve((cells + 63) / 64);
}

namespace {

// Copying the contents costs more than a little room is worth.
template <class Vector> void giveBackRoom(Vector& vector)
{
    // With 800 elements, room for up to 100 more is kept; from 101 on it is given back.
    if (vector.capacity() - vector.size() > vector.size() / 8)
        vector.shrink_to_fit();
}

void giveBackRoom(QByteArray& bytes)
{
    if (bytes.capacity() - bytes.size() > bytes.size() / 8)
        bytes.squeeze();
}

} // namespace

// Only the last block gives back its room; those before it stay as they are.
void RowStore::squeeze()
{
    if (m_blocks.empty())
        return;
    Block& block = m_blocks.back();
    giveBackRoom(block.text);
    giveBackRoom(block.rowStarts);
    giveBackRoom(block.shortEnds);
    giveBackRoom(block.ends);
    giveBackRoom(block.wideEnds);
    giveBackRoom(block.nulls);
}

// Takes over the other store's blocks without copying their texts. Their offsets count within the
// block and stay valid; only firstRow is set anew to follow the rows already here. With a
// different number of columns nothing is taken and the other store keeps its rows.
void RowStore::appendBlock(RowStore&& block)
{
    if (block.columnCount() != columnCount())
        return;
    for (Block& rows : block.m_blocks) {
        if (rows.rows == 0)
            continue;
        rows.firstRow = m_rows;
        m_rows += rows.rows;
        m_blocks.push_back(std::move(rows));
    }
    // This drops the other store's columns too, so it cannot take rows again until it is given new
    // ones.
    block.clear();
}

void RowStore::clear()
{
    m_columns.clear();
    m_blocks.clear();
    m_rows = 0;
    m_nextColumn = 0;
}

} // namespace db
