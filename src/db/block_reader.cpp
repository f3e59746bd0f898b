/*
 * Reads an ODBC result set in blocks of rows, with every column fetched as text. describe() has to
 * run first, since it creates the column buffers that fetch() binds to the statement and fills.
 * cell() then hands out views into those buffers, or reads a cell that did not fit separately. The
 * lengths of such cells are remembered, and the next fetch() widens their columns before it loads
 * another block.
 */
#include "block_reader.h"

#include "db/driver_cells.h"

namespace db {

namespace {

// Buffers wide enough for most cells and small enough for 10,000 rows of
// them; a longer cell is read on its own, and a column whose cells were cut
// gets up to `widestCell` bytes for the next blocks.
constexpr SQLLEN narrowestCell = 16;
constexpr SQLLEN widestText = 512;
constexpr SQLLEN widestCell = 4096;

// For text, a column size of 50 gives 101 bytes, the last one for the closing zero; a size of 300
// would need 601 and is capped at 512, and a size of 0 is raised to 16.
SQLLEN cellWidth(CellKind kind, SQLULEN columnSize)
{
    switch (kind) {
    case CellKind::Integer:
        return 24;
    case CellKind::Real:
    case CellKind::DateTime:
        return 40;
    case CellKind::Date:
    case CellKind::Time:
        return 24;
    case CellKind::Text:
    case CellKind::Boolean:
        break;
    }
    // Two bytes a character holds Cyrillic.
    return qBound(narrowestCell, SQLLEN(columnSize) * 2 + 1, widestText);
}

} // namespace

BlockReader::BlockReader(SQLHSTMT statement)
    : m_statement(statement)
{
}

// Returns empty text on success and the driver's diagnostics otherwise. Columns are numbered from
// 1 in ODBC but from 0 in m_buffers.
QString BlockReader::describe()
{
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(m_statement, &count)))
        return odbc::diagnostics(SQL_HANDLE_STMT, m_statement);
    m_columns.clear();
    m_buffers.assign(count, {});
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(
                m_statement, column, name, SQLSMALLINT(sizeof name), &nameLength, &sqlType, &size, &digits, &nullable)))
            return odbc::diagnostics(SQL_HANDLE_STMT, m_statement);
        SQLCHAR typeName[128];
        SQLSMALLINT typeNameLength = 0;
        if (!SQL_SUCCEEDED(SQLColAttribute(m_statement, column, SQL_DESC_TYPE_NAME, typeName,
                SQLSMALLINT(sizeof typeName), &typeNameLength, nullptr)))
            return odbc::diagnostics(SQL_HANDLE_STMT, m_statement);
        const CellKind kind = cellKindOfSqlType(sqlType);
        m_columns.append({ QString::fromUtf8(reinterpret_cast<const char*>(name)), kind });
        Buffer& buffer = m_buffers[column - 1];
        buffer.typeName = QByteArray(reinterpret_cast<const char*>(typeName));
        buffer.width = cellWidth(kind, size);
    }
    return {};
}

// The driver keeps the addresses of m_fetched and of each column's arrays and writes to them at
// every later fetch. The arrays are therefore resized before they are bound, and must not be
// resized again without a new bind.
QString BlockReader::bind(int rows)
{
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(
            m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0)))
        return odbc::diagnostics(SQL_HANDLE_STMT, m_statement);
    for (std::size_t column = 0; column < m_buffers.size(); ++column) {
        Buffer& buffer = m_buffers[column];
        buffer.bytes.resize(std::size_t(buffer.width) * rows);
        buffer.lengths.resize(rows);
        if (!SQL_SUCCEEDED(SQLBindCol(m_statement, SQLUSMALLINT(column + 1), SQL_C_CHAR, buffer.bytes.data(),
                buffer.width, buffer.lengths.data())))
            return odbc::diagnostics(SQL_HANDLE_STMT, m_statement);
    }
    m_boundRows = rows;
    m_rebind = false;
    return {};
}

BlockReader::Fetched BlockReader::fetch(int rows, QString& error)
{
    // Growing happens between blocks, because a rebind moves the memory that the previous block's
    // cells lie in. Views obtained from cell() must not be used after this call.
    growBuffers();
    if (m_rebind || rows != m_boundRows) {
        error = bind(rows);
        if (!error.isEmpty())
            return Fetched::Failed;
    }
    // Cleared first so that fetchedBytes() does not count the previous block's rows again if the
    // driver sets no count.
    m_fetched = 0;
    const SQLRETURN result = SQLFetch(m_statement);
    if (result == SQL_NO_DATA)
        return Fetched::End;
    if (!SQL_SUCCEEDED(result)) {
        error = odbc::diagnostics(SQL_HANDLE_STMT, m_statement);
        return Fetched::Failed;
    }
    return Fetched::Rows;
}

qsizetype BlockReader::fetchedBytes(int column) const
{
    const Buffer& buffer = m_buffers.at(column);
    qsizetype bytes = 0;
    // Null and unknown lengths are negative codes and count as 0; a cut cell counts as its
    // buffer's width, not its full length.
    for (SQLULEN row = 0; row < m_fetched; ++row)
        bytes += qBound(SQLLEN(0), buffer.lengths[row], buffer.width);
    return bytes;
}

// The view stays valid until the next fetch, or, for a cell read on its own, only until the next
// such cell, since these share m_whole. Null gives an empty optional, which is distinct from an
// empty text.
bool BlockReader::cell(int row, int column, std::optional<QByteArrayView>& text, QString& error)
{
    Buffer& buffer = m_buffers[column];
    const SQLLEN length = buffer.lengths[row];
    if (length == SQL_NULL_DATA) {
        // The closing zero takes one byte, so a length equal to the width was already cut: a
        // 24-byte buffer holds at most 23 bytes of text.
        text.reset();
    } else if (length == SQL_NO_TOTAL || length >= buffer.width) {
        if (!readWhole(row, column, error))
            return false;
        buffer.longest = qMax(buffer.longest, SQLLEN(m_whole.size()));
        text = m_whole;
    } else {
        text = QByteArrayView(buffer.bytes.data() + row * buffer.width, length);
    }
    return true;
}

// Columns whose cells were cut get room for the longest of them.
void BlockReader::growBuffers()
{
    for (Buffer& buffer : m_buffers) {
        // A column 512 wide whose longest cut cell had 700 bytes grows to 701, and one with 9000
        // stops at 4096. Beyond that cap, long cells continue to be read one by one.
        if (buffer.longest >= buffer.width && buffer.width < widestCell) {
            buffer.width = qMin(buffer.longest + 1, widestCell);
            m_rebind = true;
        }
        // Starts afresh for each block, so only cells read from the coming block can cause the
        // next growth.
        buffer.longest = 0;
    }
}

// The whole text of a cell whose buffer cut it, in pieces if the driver does
// not tell its length.
bool BlockReader::readWhole(int row, int column, QString& error)
{
    QByteArray& text = m_whole;
    text.clear();
    // SQLGetData reads from the current row of the block, so the cursor is placed there first;
    // ODBC counts these rows from 1. The driver has to support SQLGetData on bound columns and
    // within a block.
    if (!SQL_SUCCEEDED(SQLSetPos(m_statement, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE))) {
        error = odbc::diagnostics(SQL_HANDLE_STMT, m_statement);
        return false;
    }
    char piece[8192];
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN result
            = SQLGetData(m_statement, SQLUSMALLINT(column + 1), SQL_C_CHAR, piece, SQLLEN(sizeof piece), &length);
        if (result == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(result)) {
            error = odbc::diagnostics(SQL_HANDLE_STMT, m_statement);
            return false;
        }
        if (length == SQL_NULL_DATA)
            return true;
        // A piece that is cut fills the buffer less its closing zero.
        const bool cut = result == SQL_SUCCESS_WITH_INFO && (length == SQL_NO_TOTAL || length >= SQLLEN(sizeof piece));
        // Each call continues where the last one stopped, and the closing zero of a cut piece is
        // left out. A cell of 20000 bytes arrives as 8191, 8191 and 3618.
        text.append(piece, cut ? SQLLEN(sizeof piece) - 1 : length);
        if (!cut)
            return true;
    }
}

} // namespace db
