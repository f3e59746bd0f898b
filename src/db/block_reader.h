#pragma once

#include "db/odbc.h"
#include "db/row_store.h"

#include <QList>
#include <QString>

#include <vector>

namespace db {

// Reads the result of an executed statement in blocks of rows: every column
// bound as UTF-8 text, column by column, the cells put straight into a row
// store in their canonical texts. A cell longer than its buffer is read whole
// on its own, and the column's buffer grows for the next blocks.
class BlockReader
{
public:
    explicit BlockReader(SQLHSTMT statement);

    // The result's columns; an empty text or the driver's reason.
    QString describe();
    const QList<ResultColumn>& columns() const { return m_columns; }

    enum class Fetched { Rows, End, Failed };
    // Appends up to `rows` next rows to `block`, which has the result's
    // columns; on failure `error` says why.
    Fetched fetch(int rows, RowStore& block, QString& error);

private:
    struct Buffer
    {
        SQLLEN width = 0; // bytes a cell, its closing zero included
        std::vector<char> bytes;
        std::vector<SQLLEN> lengths;
        SQLLEN longest = 0; // the longest cut cell of the last block
    };

    QString bind(int rows);
    bool readWhole(int row, int column, QByteArray& text, QString& error);

    SQLHSTMT m_statement;
    QList<ResultColumn> m_columns;
    std::vector<Buffer> m_buffers;
    int m_boundRows = 0;
    bool m_rebind = true;
    SQLULEN m_fetched = 0;
};

} // namespace db
