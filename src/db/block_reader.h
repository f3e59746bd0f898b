#pragma once

#include "db/odbc.h"
#include "db/row_store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace db {

// Reads the result of a statement in blocks of rows: every column bound as
// UTF-8 text, column by column. A cell longer than its buffer is read whole
// on its own, and the column's buffer grows for the next blocks.
class BlockReader
{
public:
    explicit BlockReader(SQLHSTMT statement);

    // The columns of the result, of an executed or of a prepared statement;
    // an empty text or the driver's reason.
    QString describe();
    const QList<ResultColumn>& columns() const { return m_columns; }
    // The server's name of the column's type ("bool", "int4", ...).
    const QByteArray& typeName(int column) const { return m_buffers.at(column).typeName; }

    enum class Fetched { Rows, End, Failed };
    // Fetches up to `rows` next rows; on failure `error` says why.
    Fetched fetch(int rows, QString& error);
    int fetchedRows() const { return int(m_fetched); }
    // The bytes of a column's cells fetched last, those read whole aside.
    qsizetype fetchedBytes(int column) const;
    // The text of a cell of the rows fetched last, nullopt for NULL; valid
    // until the next call. False when a cut cell could not be read (`error`).
    bool cell(int row, int column, std::optional<QByteArrayView>& text, QString& error);

private:
    struct Buffer
    {
        QByteArray typeName;
        SQLLEN width = 0; // bytes a cell, its closing zero included
        std::vector<char> bytes;
        std::vector<SQLLEN> lengths;
        SQLLEN longest = 0; // the longest cut cell of the last block
    };

    QString bind(int rows);
    void growBuffers();
    bool readWhole(int row, int column, QString& error);

    SQLHSTMT m_statement;
    QList<ResultColumn> m_columns;
    std::vector<Buffer> m_buffers;
    int m_boundRows = 0;
    bool m_rebind = true;
    SQLULEN m_fetched = 0;
    QByteArray m_whole;
};

} // namespace db
