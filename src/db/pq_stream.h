#pragma once

#include "db/driver_cells.h"
#include "db/pq_parameters.h"
#include "db/row_store.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db::pq {

// A list's query streamed over libpq as COPY (query) TO STDOUT, so that the
// rows come while the server still produces them, in the texts of the
// server's own output and with as little work a row as the protocol allows
// (single-row mode costs libpq a whole result a row, four times COPY's
// cost), made into the row store's canonical texts. COPY takes no
// parameters: the outside values go into the statement as literals that
// libpq quotes, with the types they would be bound with.
class Stream
{
public:
    Stream();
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
    // Stops the statement under way on the server; callable from any thread,
    // and returns at once: the stream's own thread, where it waits for the
    // server, sends the cancel request, from a thread of its own. A
    // statement that does not end in a while after it, nor its request go
    // through, gives up the connection.
    std::function<void()> canceller() const;

    // Learns the query's columns without running it; an empty text or the
    // server's reason.
    QString describe(const QString& sql, const QVariantList& params);
    // Learns the query's columns and sends it (its "?" placeholders in order
    // for the values) without waiting for its rows; an empty text or the
    // server's reason. `sameColumns`: the query's columns are those of the
    // query before it, which need not be learnt again.
    QString send(const QString& sql, const QVariantList& params, bool sameColumns = false);
    // Waits until the rows of the query sent begin to come; an empty text or
    // the server's reason.
    QString awaitColumns();
    const QList<ResultColumn>& columns() const { return m_columns; }

    enum class Fetched { Rows, End, Failed };
    // Appends up to `rows` next rows to `block`; `error` says why it failed.
    Fetched fetch(int rows, RowStore& block, QString& error);
    // Reads past the first rows whose integer cell in `column` is at most
    // `last`, of a result in that cell's order; the row after them is the
    // first that fetch() appends.
    Fetched skipThrough(int column, qint64 last, QString& error);
    // Gives up the rest of the result: the server stops sending it.
    void stop();

    // The queries between these two see one snapshot of the database; an
    // empty text or the server's reason. `imported`: the snapshot another
    // connection exported, which this one sees too.
    QString beginSnapshot(const QString& imported = {});
    void endSnapshot();
    // The name under which other connections may see this one's snapshot
    // while it lasts; an empty text or the server's reason.
    QString exportSnapshot(QString& name);

private:
    struct Wake;
    struct Cancelling;
    struct Column
    {
        CellKind kind = CellKind::Text;
        bool boolean = false; // the server writes t and f
    };

    // The columns of the statement, learnt without running it; an empty
    // text or the server's reason.
    QString describeStatement(const QByteArray& statement);
    // The statement's text with its values, once the last statement is done.
    QString writeStatement(const QString& sql, const QVariantList& params);
    // One row of COPY's text format (its cells separated by tabs, \N for
    // NULL, special characters escaped) into the block; false when the line
    // does not hold a cell for each column.
    bool appendLine(QByteArrayView line, RowStore& block);
    // The end of the rows, `taken` of them in the last fetch, or of the
    // connection: the result tells which.
    Fetched endOfRows(int taken, QString& error);
    QString resultError(const pg_result* result) const;
    // Waiting for the server: for input on the connection, or a stop asked
    // for (then the cancel request goes out); false when the connection
    // failed or was given up.
    bool waitForInput();
    pg_result* awaitResult();
    // A row of COPY's data (its length), -1 at its end, -2 on a failure.
    int readCopy(char** line);
    // The results of a command up to the last; an empty text or the first
    // failure's.
    QString finishCommand();
    void cancelStatement();
    // Whether a statement may be sent: an earlier statement's cancel request
    // has gone through, or the connection was given up.
    bool readyForStatement();
    // The outside values as literals of the statement's text.
    QString literals(const QVariantList& params, std::vector<QByteArray>& texts) const;
    void drain();
    QString command(const char* sql);

    pg_conn* m_connection = nullptr;
    QByteArray m_statement; // the last one described, its values written in
    const std::shared_ptr<Wake> m_wake;
    std::shared_ptr<Cancelling> m_cancelling; // of the statement under way
    QList<ResultColumn> m_columns;
    std::vector<Column> m_kinds;
    // The cells of the row being read; the cells with escapes unescaped, and
    // numbers written anew, each in room of its column's.
    std::vector<RowStore::Cell> m_cells;
    std::vector<QByteArray> m_unescaped;
    std::vector<CellScratch> m_scratch;
    QByteArray m_held; // a row read by skipThrough(), the next to append
    bool m_running = false; // a statement was sent whose results are not all read
    bool m_copying = false; // its rows have begun to come
};

// The query text with each "?" outside quotes and comments replaced by the
// next of `literals`, in order.
QString withLiterals(const QString& sql, const std::vector<QByteArray>& literals);

} // namespace db::pq
