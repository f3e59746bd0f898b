#pragma once

#include "db/pq_parameters.h"
#include "db/row_store.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db::pq {

// A list's query streamed over libpq: the plain query with its outside values
// bound, in single-row mode, so that the rows come while the server still
// produces them, in the texts of the server's own output (no row text is
// composed on the server), made into the row store's canonical texts.
class Stream
{
public:
    Stream() = default;
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Connects and sets up the session for lists; an empty text or libpq's
    // reason.
    QString open(const Parameters& parameters);
    void close();
    bool isOpen() const { return m_connection != nullptr; }
    // Whether the server is gone.
    bool isLost() const;
    // Stops the statement under way on the server; callable from any thread
    // while the stream is open.
    std::function<void()> canceller() const;

    // Sends the query (its "?" placeholders bound in order) without waiting
    // for it; an empty text or libpq's reason.
    QString send(const QString& sql, const QVariantList& params);
    // Waits for the columns of the query sent; an empty text or the server's
    // reason.
    QString awaitColumns();
    const QList<ResultColumn>& columns() const { return m_columns; }

    enum class Fetched { Rows, End, Failed };
    // Appends up to `rows` next rows to `block`; `error` says why it failed.
    Fetched fetch(int rows, RowStore& block, QString& error);
    // Gives up the rest of the result: the server stops sending it.
    void stop();

    // The queries between these two see one snapshot of the database; an
    // empty text or the server's reason.
    QString beginSnapshot();
    void endSnapshot();

private:
    struct Column
    {
        CellKind kind = CellKind::Text;
        bool boolean = false; // the server writes t and f
    };

    // The next result of the query, nullptr when there is none.
    pg_result* next();
    // Takes the columns of a result and keeps it when it holds a row.
    QString describe(pg_result* result);
    void appendRow(const pg_result* result, RowStore& block) const;
    QString resultError(const pg_result* result) const;
    void drain();
    QString command(const char* sql);

    pg_conn* m_connection = nullptr;
    QList<ResultColumn> m_columns;
    std::vector<Column> m_kinds;
    pg_result* m_pending = nullptr; // a row that came with the columns
    bool m_running = false;
};

// The query text for libpq: each "?" outside quotes and comments becomes $1,
// $2, ... in order.
QString numberedPlaceholders(const QString& sql);

} // namespace db::pq
