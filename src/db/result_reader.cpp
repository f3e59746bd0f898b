/*
 * Runs a query and carries its rows from the driver to a RowStore in blocks. execute() settles the
 * columns and which of two ways is used; fetch() then fills a FetchedBlock either with finished
 * cells or with raw row texts laid end to end. takeRows() tells the two apart by m_rowTextColumns
 * and appends the rows to the final store. execute() must come before fetch(), which relies on the
 * columns and the choice it made.
 */
#include "result_reader.h"

#include "db/driver_cells.h"

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

QString unreadRowText()
{
    return u"Строка результата запроса не прочитана."_s;
}

} // namespace

QString FetchedBlock::takeRows(RowStore& rows)
{
    // A row text block that got no rows also comes here: its m_cells is empty and adds nothing.
    if (m_rowTextColumns.empty()) {
        rows.appendBlock(std::move(m_cells));
        return {};
    }
    rows.reserve(int(m_rowTextEnds.size()), m_rowTexts.size());
    qsizetype begin = 0;
    // Each end is the next text's begin: "(1,a)" and "(2,)" are kept as "(1,a)(2,)" with ends 5
    // and 9, so the second is 4 bytes from 5.
    for (const qsizetype end : m_rowTextEnds) {
        if (!appendRowText(QByteArrayView(m_rowTexts).sliced(begin, end - begin), m_rowTextColumns, rows))
            return unreadRowText();
        begin = end;
    }
    rows.squeeze();
    return {};
}

ResultReader::ResultReader(odbc::Statement& statement, bool rowsAsTexts)
    : m_statement(statement)
    , m_rowsAsTexts(rowsAsTexts)
    , m_reader(statement.handle())
{
}

QString ResultReader::execute(const QString& sql, const QVariantList& params)
{
    QString error = m_statement.prepare(sql, params);
    if (!error.isEmpty())
        return error;
    // The columns are those of the query itself, as the server describes it
    // before it runs; then it runs giving each row as one text. A query the
    // server cannot describe runs as it is, read column by column, and tells
    // itself what is wrong with it.
    if (m_rowsAsTexts && m_reader.describe().isEmpty() && !m_reader.columns().isEmpty()) {
        m_columns = m_reader.columns();
        // Noted before the next prepare() puts a query with a single text column in place of this
        // one. PostgreSQL writes a bool as t or f in a row text, and the mark lets appendRowText()
        // turn it into 1 or 0.
        for (int column = 0; column < m_columns.size(); ++column)
            m_rowTextColumns.push_back({ m_columns.at(column).kind, m_reader.typeName(column) == "bool" });
        error = m_statement.prepare(rowTextQuery(sql), params);
    } else {
        m_rowsAsTexts = false;
    }
    if (error.isEmpty())
        error = m_statement.execute();
    // For row texts this describes the single text column, so m_columns keeps the list taken
    // above.
    if (error.isEmpty())
        error = m_reader.describe();
    if (!m_rowsAsTexts)
        m_columns = m_reader.columns();
    return error;
}

BlockReader::Fetched ResultReader::fetch(int rows, FetchedBlock& block, QString& error)
{
    if (m_rowsAsTexts)
        return fetchRowTexts(rows, block, error);
    block.m_cells = RowStore(m_columns);
    return fetchCells(rows, block.m_cells, error);
}

BlockReader::Fetched ResultReader::fetchCells(int rows, RowStore& block, QString& error)
{
    const BlockReader::Fetched fetched = m_reader.fetch(rows, error);
    if (fetched != BlockReader::Fetched::Rows)
        return fetched;
    CellScratch scratch;
    std::optional<QByteArrayView> text;
    for (int row = 0; row < m_reader.fetchedRows(); ++row) {
        for (int column = 0; column < m_columns.size(); ++column) {
            if (!m_reader.cell(row, column, text, error))
                return BlockReader::Fetched::Failed;
            if (text)
                block.appendCell(canonicalCellText(m_columns.at(column).kind, *text, scratch));
            else
                block.appendNull();
        }
    }
    return fetched;
}

BlockReader::Fetched ResultReader::fetchRowTexts(int rows, FetchedBlock& block, QString& error)
{
    const BlockReader::Fetched fetched = m_reader.fetch(rows, error);
    if (fetched != BlockReader::Fetched::Rows)
        return fetched;
    block.m_rowTextColumns = m_rowTextColumns;
    block.m_rowTexts.reserve(m_reader.fetchedBytes(0));
    block.m_rowTextEnds.reserve(m_reader.fetchedRows());
    std::optional<QByteArrayView> text;
    for (int row = 0; row < m_reader.fetchedRows(); ++row) {
        if (!m_reader.cell(row, 0, text, error))
            return BlockReader::Fetched::Failed;
        // ROW(...)::text is not NULL even when all its columns are, so a NULL here is a failure,
        // not an empty row.
        if (!text) {
            error = unreadRowText();
            return BlockReader::Fetched::Failed;
        }
        block.m_rowTexts.append(*text);
        block.m_rowTextEnds.push_back(block.m_rowTexts.size());
    }
    return fetched;
}

} // namespace db
