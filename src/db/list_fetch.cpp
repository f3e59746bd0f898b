#include "list_fetch.h"

#include "db/cells.h"
#include "db/query.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

// Rows of the first block, small so the first screen comes soon; then larger.
constexpr int firstBlockRows = 1000;
constexpr int nextBlockRows = 10000;

QString nextWorkerConnectionName()
{
    static std::atomic<quint64> counter { 0 };
    return u"veks-list-fetch-"_s + QString::number(++counter);
}

} // namespace

// Lives on the worker thread; runs one query at a time.
class FetchWorker final : public QObject
{
public:
    FetchWorker(ListFetch* owner, QString connectionString, std::shared_ptr<std::atomic<int>> generation)
        : m_owner(owner)
        , m_connectionString(std::move(connectionString))
        , m_connectionName(nextWorkerConnectionName())
        , m_generation(std::move(generation))
    {
    }

    // Closes the connection on the thread that opened it.
    void shutDown()
    {
        if (!QSqlDatabase::contains(m_connectionName))
            return;
        {
            QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }

    void run(int generation, const QString& sql, const QVariantList& params)
    {
        if (!isCurrent(generation))
            return;
        QString error = openConnection();
        if (error.isEmpty())
            error = fetch(generation, sql, params);
        deliver(generation, [error](ListFetch* owner) { emit owner->finished(error); });
    }

private:
    bool isCurrent(int generation) const { return m_generation->load() == generation; }

    template <class Deliver> void deliver(int generation, Deliver deliver)
    {
        ListFetch* owner = m_owner;
        auto current = m_generation;
        QMetaObject::invokeMethod(
            owner,
            [owner, current, generation, deliver] {
                if (current->load() == generation)
                    deliver(owner);
            },
            Qt::QueuedConnection);
    }

    QString openConnection()
    {
        if (QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen())
            return {};
        QSqlDatabase database = QSqlDatabase::contains(m_connectionName)
            ? QSqlDatabase::database(m_connectionName, false)
            : QSqlDatabase::addDatabase(u"QODBC"_s, m_connectionName);
        database.setDatabaseName(m_connectionString);
        return database.open() ? QString() : noConnectionText();
    }

    QString fetch(int generation, const QString& sql, const QVariantList& params)
    {
        QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
        const QString error = prepareAndExec(query, sql, params);
        if (!error.isEmpty())
            return error;
        const QList<ResultColumn> columns = resultColumns(query);
        deliver(generation, [columns](ListFetch* owner) { emit owner->columnsArrived(columns); });
        int blockRows = firstBlockRows;
        auto block = std::make_shared<RowStore>(columns);
        while (isCurrent(generation) && query.next()) {
            appendCurrentRow(query, *block);
            if (block->rowCount() == blockRows) {
                deliver(generation, [block](ListFetch* owner) { emit owner->blockArrived(*block); });
                block = std::make_shared<RowStore>(columns);
                blockRows = nextBlockRows;
            }
        }
        if (block->rowCount() > 0)
            deliver(generation, [block](ListFetch* owner) { emit owner->blockArrived(*block); });
        return query.lastError().isValid() ? lastErrorText(query) : QString();
    }

    ListFetch* const m_owner;
    const QString m_connectionString;
    const QString m_connectionName;
    const std::shared_ptr<std::atomic<int>> m_generation;
};

ListFetch::ListFetch(QString connectionString, QObject* parent)
    : QObject(parent)
    , m_connectionString(std::move(connectionString))
    , m_thread(new QThread(this))
    , m_generation(std::make_shared<std::atomic<int>>(0))
{
    m_worker = new FetchWorker(this, m_connectionString, m_generation);
    m_worker->moveToThread(m_thread);
    connect(this, &ListFetch::finished, this, [this] { m_running = false; });
    m_thread->start();
}

ListFetch::~ListFetch()
{
    cancel();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->shutDown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

void ListFetch::start(const QString& sql, const QVariantList& params)
{
    const int generation = ++*m_generation;
    m_running = true;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, generation, sql, params] { worker->run(generation, sql, params); },
        Qt::QueuedConnection);
}

void ListFetch::cancel()
{
    ++*m_generation;
    m_running = false;
}

} // namespace db
