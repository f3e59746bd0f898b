#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace exchange {

// One cell of a table read from a file or written to one.
struct Cell
{
    enum class Kind {
        Empty,
        Text,
        Number,
        Date,
        DateTime,
        Boolean,
        // A cell that holds no usable value: an error value of the
        // spreadsheet, or a formula whose value it did not store; `text` says which.
        Unusable,
    };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0; // Number; Boolean 1 or 0
    QDateTime moment; // Date, DateTime

    static Cell ofText(QString text) { return { Kind::Text, std::move(text), 0, {} }; }
    static Cell ofNumber(double number) { return { Kind::Number, {}, number, {} }; }
    static Cell ofDate(const QDate& date) { return { Kind::Date, {}, 0, QDateTime(date, QTime(0, 0)) }; }
    static Cell ofDateTime(const QDateTime& moment) { return { Kind::DateTime, {}, 0, moment }; }
    static Cell unusable(QString why) { return { Kind::Unusable, std::move(why), 0, {} }; }

    // Empty, or a text of blanks only.
    bool isBlank() const;
};

// One line of a table: its cells from the first column on, and where it
// begins in the file (the line of a CSV file, the row of a sheet).
struct Record
{
    qint64 line = 0;
    QList<Cell> cells;
};

// "A", "B", ..., "Z", "AA": a column as spreadsheets name it, from 0.
QString columnLetters(int column);

} // namespace exchange
