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
        const CellKind kind = cellKindOfSqlType(sqlType);
        m_columns.append({ QString::fromUtf8(reinterpret_cast<const char*>(name)), kind });
        m_buffers[column - 1].width = cellWidth(kind, size);
    }
    return {};
}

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

BlockReader::Fetched BlockReader::fetch(int rows, RowStore& block, QString& error)
{
    if (m_rebind || rows != m_boundRows) {
        error = bind(rows);
        if (!error.isEmpty())
            return Fetched::Failed;
    }
    m_fetched = 0;
    const SQLRETURN result = SQLFetch(m_statement);
    if (result == SQL_NO_DATA)
        return Fetched::End;
    if (!SQL_SUCCEEDED(result)) {
        error = odbc::diagnostics(SQL_HANDLE_STMT, m_statement);
        return Fetched::Failed;
    }
    CellScratch scratch;
    QByteArray whole;
    for (SQLULEN row = 0; row < m_fetched; ++row) {
        for (int column = 0; column < int(m_buffers.size()); ++column) {
            Buffer& buffer = m_buffers[column];
            const SQLLEN length = buffer.lengths[row];
            const CellKind kind = m_columns.at(column).kind;
            if (length == SQL_NULL_DATA) {
                block.appendNull();
            } else if (length == SQL_NO_TOTAL || length >= buffer.width) {
                if (!readWhole(int(row), column, whole, error))
                    return Fetched::Failed;
                buffer.longest = qMax(buffer.longest, SQLLEN(whole.size()));
                block.appendCell(canonicalCellText(kind, whole, scratch));
            } else {
                const QByteArrayView text(buffer.bytes.data() + row * buffer.width, length);
                block.appendCell(canonicalCellText(kind, text, scratch));
            }
        }
    }
    for (Buffer& buffer : m_buffers) {
        if (buffer.longest >= buffer.width && buffer.width < widestCell) {
            buffer.width = qMin(buffer.longest + 1, widestCell);
            m_rebind = true;
        }
        buffer.longest = 0;
    }
    return Fetched::Rows;
}

// The whole text of a cell whose buffer cut it, in pieces if the driver does
// not tell its length.
bool BlockReader::readWhole(int row, int column, QByteArray& text, QString& error)
{
    text.clear();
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
        text.append(piece, cut ? SQLLEN(sizeof piece) - 1 : length);
        if (!cut)
            return true;
    }
}

} // namespace db
