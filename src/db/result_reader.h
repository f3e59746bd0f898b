#pragma once

#include "db/block_reader.h"
#include "db/odbc.h"
#include "db/row_store.h"
#include "db/row_text.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <vector>

namespace db {

// A block of rows as the reader took them from the driver: their cells, or
// from PostgreSQL their row texts, which are split where the block is taken,
// so that the connection's thread fetches the next block meanwhile.
class FetchedBlock
{
public:
    // Moves the rows into `rows`, a store of the result's columns: an empty
    // text, or why a row text could not be read.
    QString takeRows(RowStore& rows);

private:
    friend class ResultReader;

    RowStore m_cells;
    std::vector<RowTextColumn> m_rowTextColumns; // none when the cells came as they are
    QByteArray m_rowTexts;
    std::vector<qsizetype> m_rowTextEnds;
};

// Runs a list's query on a statement and reads its rows in blocks into row
// stores, with the columns and cell texts the query itself gives. From
// PostgreSQL it reads each row as one text and splits it, which costs the
// driver one cell a row instead of one a column; from any other DBMS it reads
// the cells column by column.
class ResultReader
{
public:
    // `rowsAsTexts`: the DBMS is PostgreSQL.
    ResultReader(odbc::Statement& statement, bool rowsAsTexts);

    // Runs the query with its outside values; an empty text or the driver's
    // reason.
    QString execute(const QString& sql, const QVariantList& params);
    const QList<ResultColumn>& columns() const { return m_columns; }

    // Takes up to `rows` next rows into an empty `block`; on failure `error`
    // says why.
    BlockReader::Fetched fetch(int rows, FetchedBlock& block, QString& error);

private:
    BlockReader::Fetched fetchCells(int rows, RowStore& block, QString& error);
    BlockReader::Fetched fetchRowTexts(int rows, FetchedBlock& block, QString& error);

    odbc::Statement& m_statement;
    bool m_rowsAsTexts;
    BlockReader m_reader;
    QList<ResultColumn> m_columns;
    std::vector<RowTextColumn> m_rowTextColumns;
};

} // namespace db
