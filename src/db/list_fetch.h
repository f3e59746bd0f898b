#pragma once

#include "db/row_store.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <memory>

class QThread;

namespace db {

class FetchWorker;

// Fetches the rows of a list's queries on a worker thread, over a connection
// of its own that lives as long as this object, and hands them over in blocks
// on the thread that owns it, so the window stays responsive while a long
// list arrives.
class ListFetch final : public QObject
{
    Q_OBJECT
public:
    // `connectionString` is what the settings file names.
    explicit ListFetch(QString connectionString, QObject* parent = nullptr);
    ~ListFetch() override;

    // Runs the query with its outside values bound in order. A fetch in
    // progress is cancelled first: nothing of it arrives afterwards.
    void start(const QString& sql, const QVariantList& params);
    // Stops the fetch in progress; what arrived stays, nothing more comes.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // The result's columns, before any row.
    void columnsArrived(const QList<db::ResultColumn>& columns);
    // The next rows; the receiver takes them out of the block.
    void blockArrived(db::RowStore& block);
    // The end of the fetch: an empty text when every row arrived, otherwise
    // the driver's reason (the rows that arrived stay).
    void finished(const QString& error);

private:
    const QString m_connectionString;
    QThread* m_thread;
    FetchWorker* m_worker;
    std::shared_ptr<std::atomic<int>> m_generation;
    bool m_running = false;
};

} // namespace db
