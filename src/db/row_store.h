#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace db {

// What a result column holds, as its SQL type tells: it decides how a cell is
// read and how the grid shows it.
enum class CellKind { Text, Integer, Real, DateTime, Date, Time, Boolean };

struct ResultColumn
{
    QString name;
    CellKind kind = CellKind::Text;
};

// The cells of a query result: each cell as its UTF-8 text (numbers in plain
// decimal, date-times as YYYY-MM-DD HH:MM:SS[.fraction]) with a null mark.
// Rows are appended in blocks as they arrive and never change; a block is
// kept as it came (its cells one after another, row by row; a 4-byte start a
// row, and a cell's end within its row and a null bit a cell), so appending
// one copies nothing.
class RowStore
{
public:
    RowStore() = default;
    explicit RowStore(QList<ResultColumn> columns);

    const QList<ResultColumn>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }

    bool isNull(int row, int column) const;
    // The stored text of a cell; empty for NULL.
    QByteArrayView utf8(int row, int column) const;
    QString text(int row, int column) const;
    // The cell read as a number; 0 for NULL and for a text that is none.
    double number(int row, int column) const;
    // The cell read as a date-time to the second; invalid for NULL and for a
    // text that is none.
    QDateTime dateTime(int row, int column) const;
    // The text the grid shows: numbers with full precision, date-times as
    // DD.MM.YYYY hh:mm:ss, NULL as nothing.
    QString displayText(int row, int column) const;

    // The first row from `from` on whose key in `column` begins like the typed
    // key (the lists' rule: the first n characters of both are equal, n being
    // the length of the typed key without its surrounding spaces); a number's
    // key is its plain decimal text. -1 when there is none.
    int findKeyPrefix(int column, const QString& typedKey, int from = 0) const;
    // The first row from `from` on whose whole number in `column` is `value`.
    int findInteger(int column, qint64 value, int from = 0) const;

    // Building: one row at a time, each cell in column order.
    void appendCell(QByteArrayView utf8Text);
    void appendNull();
    // A whole row at once, a cell for each column (the fast way for many rows).
    struct Cell
    {
        QByteArrayView text;
        bool null = false;
    };
    void appendRow(const Cell* cells);
    // Room for that many more rows and bytes of text, so that building them
    // moves nothing; squeeze() gives back what the rows did not take, where
    // that is more than an eighth of what they took.
    void reserve(int rows, qsizetype textBytes);
    void squeeze();
    // The bytes of text the rows hold.
    qsizetype textBytes() const;
    // Moves the rows of a block with the same columns to the end of this one.
    void appendBlock(RowStore&& block);

    void clear();

private:
    // Rows that arrived together.
    struct Block
    {
        int firstRow = 0;
        int rows = 0;
        QByteArray text;
        std::vector<quint32> rowStarts; // offset of each row in `text`
        // The end of each cell from the start of its row, in as few bytes as
        // the block's longest row needs: one while every row is shorter than
        // 256 bytes, two up to 64 KiB, four from then on.
        std::vector<quint8> shortEnds;
        std::vector<quint16> ends;
        std::vector<quint32> wideEnds;
        int endBytes = 1;
        std::vector<quint64> nulls; // a set bit for each NULL cell, 64 cells a word

        quint32 endOf(qsizetype cell) const
        {
            return endBytes == 1 ? shortEnds[cell] : endBytes == 2 ? ends[cell] : wideEnds[cell];
        }
        qsizetype cellCount() const
        {
            return qsizetype(endBytes == 1 ? shortEnds.size() : endBytes == 2 ? ends.size() : wideEnds.size());
        }
        // Ends as wide as a row of `length` bytes needs, the ends so far kept.
        void widenFor(std::size_t length);
        void resizeEnds(std::size_t cells);
        void setEnd(std::size_t cell, quint32 end);
        void reserveEnds(std::size_t cells);
    };

    // The block and the position of the cell in it; nullptr outside the rows.
    const Block* cellOf(int row, int column, qsizetype& cell) const;
    // The stored text of a cell that holds a value, found with one look-up;
    // none for NULL and outside the rows.
    std::optional<QByteArrayView> valueText(int row, int column) const;
    static bool nullMark(const Block& block, qsizetype cell) { return (block.nulls[cell / 64] >> (cell % 64)) & 1; }
    QByteArrayView cellText(const Block& block, qsizetype cell) const;
    // The first row from `from` on whose cell in `column` matches(null, text).
    template <class Matches> int findRow(int column, int from, Matches matches) const;
    // The block that rows are appended to; a new one where the last is full.
    Block& building();
    // The block that the next cell goes to, its row begun.
    Block& cellBlock();
    void appendMark(Block& block, bool null);

    QList<ResultColumn> m_columns;
    std::vector<Block> m_blocks;
    int m_rows = 0;
    int m_nextColumn = 0;
};

} // namespace db
