/*
 * Runs a list's SELECT from its declared columns and checks that the result matches the
 * declaration before a row is used. The same declaration builds the statement, checks the names
 * and types, and decides how a cell is shown.
 */
#include "list_columns.h"

#include "core/digit_grouping.h"

using namespace Qt::Literals::StringLiterals;

namespace ui {

namespace {

// An integer column may serve as a Number, but a real one may not serve as an Integer; likewise a
// DateTime passes for a Date, not the reverse.
bool readable(Reads reads, db::CellKind kind)
{
    using db::CellKind;
    switch (reads) {
    case Reads::Text:
        return true;
    case Reads::Number:
    case Reads::Quantity:
        return kind == CellKind::Integer || kind == CellKind::Real;
    case Reads::Integer:
        return kind == CellKind::Integer;
    case Reads::Flag:
        return kind == CellKind::Integer || kind == CellKind::Boolean;
    case Reads::DateTime:
        return kind == CellKind::DateTime;
    case Reads::Date:
        return kind == CellKind::Date || kind == CellKind::DateTime;
    }
    return false;
}

} // namespace

QString shownText(const db::RowStore& rows, int row, int column, const ListColumn& declared)
{
    const QString text = rows.displayText(row, column);
    return declared.reads == Reads::Quantity ? core::groupedDigits(text) : text;
}

// Fields A and B of source T give "SELECT A, B FROM T". The texts go in as they are, so values
// belong in the parameters.
QString selectStatement(const QList<ListColumn>& columns, const QString& source)
{
    QStringList fields;
    for (const ListColumn& column : columns)
        fields.append(column.field);
    return u"SELECT "_s + fields.join(u", "_s) + u" FROM "_s + source;
}

QString columnMismatch(const QList<ListColumn>& declared, const QList<db::ResultColumn>& result)
{
    // Compared first, since the loop below indexes both lists by the same position.
    if (declared.size() != result.size()) {
        return u"Список ожидал %1 столбцов, база данных вернула %2."_s.arg(declared.size()).arg(result.size());
    }
    for (qsizetype i = 0; i < declared.size(); ++i) {
        const ListColumn& wanted = declared.at(i);
        const db::ResultColumn& got = result.at(i);
        // The declared field is also the text selected, so it has to be the name the database
        // reports, in any letter case.
        if (wanted.field.compare(got.name, Qt::CaseInsensitive) != 0)
            return u"Столбец %1 списка: ожидался %2, получен %3."_s.arg(i + 1).arg(wanted.field, got.name);
        if (!readable(wanted.reads, got.kind))
            return u"Столбец %1 списка содержит значения неподходящего типа."_s.arg(wanted.field);
    }
    return {};
}

db::QueryResult selectDeclared(const db::Connection& connection, const QList<ListColumn>& columns,
    const QString& source, const QVariantList& params)
{
    db::QueryResult result = db::runQuery(connection, selectStatement(columns, source), params);
    if (!result.ok)
        return result;
    // A mismatch drops the rows and becomes an ordinary failed result, so callers check only `ok`.
    if (const QString mismatch = columnMismatch(columns, result.rows.columns()); !mismatch.isEmpty())
        return { false, {}, mismatch };
    return result;
}

} // namespace ui
