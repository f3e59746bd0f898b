#pragma once

#include "db/query.h"
#include "db/row_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ui {

// How the program reads a list column; a result column of another kind is a
// mismatch that the list reports instead of misreading it. A quantity (a mass,
// a volume) is a number that the grid shows with its thousands grouped.
enum class Reads { Text, Number, Quantity, Integer, Flag, DateTime, Date };

// One column of a list, declared once: the field it selects, and how the grid
// shows it. A width of 0 hides the column (identifiers).
struct ListColumn
{
    QString field;
    QString caption;
    int widthTwips = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    Reads reads = Reads::Text;
};

// A cell's text as the grids show it: a quantity with its thousands grouped.
QString shownText(const db::RowStore& rows, int row, int column, const ListColumn& declared);

// "SELECT A, B, C FROM <source>": the statement of the declared columns; the
// source may go on with a condition and an order.
QString selectStatement(const QList<ListColumn>& columns, const QString& source);

// Empty when the result has the declared columns in order, with kinds the
// program can read them as; otherwise what differs, for the user.
QString columnMismatch(const QList<ListColumn>& declared, const QList<db::ResultColumn>& result);

// Runs the statement of the declared columns with its outside values bound in
// order; a result without those columns fails, its error saying what differs.
db::QueryResult selectDeclared(const db::Connection& connection, const QList<ListColumn>& columns,
    const QString& source, const QVariantList& params);

} // namespace ui
