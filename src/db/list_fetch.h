#pragma once

#include "db/connection.h"
#include "db/row_store.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

class QThread;

namespace db {

class FetchControl;
class FetchWorker;
struct FetchJob;

// A list ordered by one key whose tables can tell the keys of its first
// screen at once: the statement is `select` WHERE `condition` ORDER BY `key`.
// `keysFrom` holds the keys of at least the list's rows (the tables under
// its view, without their joins) and takes the same condition; its keys
// are read from an index without sorting the joined rows.
struct KeyedOrder
{
    QString condition;
    QString key;
    QString keysFrom;

    QString statement(const QString& select) const;
};

// How a list's rows come: in blocks straight from the ODBC driver's buffers,
// or on PostgreSQL streamed over libpq from the same data source.
enum class FetchPath { Odbc, Libpq };

// The path for lists of the database that the connection reaches.
FetchPath fetchPathOf(const Connection& connection);

// Fetches the rows of a list's queries on a worker thread, over a connection
// of its own that lives as long as this object, and hands them over on the
// thread that owns it, so the window stays responsive while a long list
// arrives.
class ListFetch final : public QObject
{
    Q_OBJECT
public:
    // `connectionString` is what the settings file names.
    ListFetch(const QString& connectionString, FetchPath path, QObject* parent = nullptr);
    // Cancels the fetch in progress and lets the worker close its connection;
    // waits for it only a short while.
    ~ListFetch() override;

    // Opens the connections before the first query, while the owner sets up
    // (over libpq; otherwise the first query opens its connection). With
    // `keyed`, a second one: then a list in the order of a key has its first
    // screen read over that one while the whole list is read over the first.
    void openAhead(bool keyed);
    // Runs the query with its outside values bound in order. A fetch in
    // progress is cancelled first: nothing of it arrives afterwards.
    void start(const QString& sql, const QVariantList& params);
    // The same for a list in the order of a key. Over libpq its first block
    // comes from a query of its own over the key range of its first screen,
    // read from `order.keysFrom`, and the rest from the whole list after that
    // range, all seeing the same snapshot: the first rows come without the
    // whole result sorted first.
    void start(const QString& select, const KeyedOrder& order, const QVariantList& params);
    // Stops the fetch in progress (the server stops the statement); what
    // arrived stays, nothing more comes.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // The result's columns, before any row.
    void columnsArrived(const QList<db::ResultColumn>& columns);
    // The next rows, the receiver's alone: it may take them out of the block.
    void blockArrived(const std::shared_ptr<db::RowStore>& block);
    // The end of the fetch: an empty text when every row arrived, otherwise
    // the driver's reason (the rows that arrived stay).
    void finished(const QString& error);

private:
    void run(const FetchJob& job);

    std::shared_ptr<FetchControl> m_control;
    QThread* m_thread;
    FetchWorker* m_worker;
    bool m_running = false;
};

// The connection string of a list's ODBC worker connection for line 3 of the
// settings file: the same data source, read through a cursor so that the
// driver holds one block of rows at a time, never the whole result.
QString listFetchConnectionString(const QString& settingsLine3);

} // namespace db
