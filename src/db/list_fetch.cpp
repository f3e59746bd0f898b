#include "list_fetch.h"

#include "db/connection_string.h"
#include "db/link_state.h"
#include "db/odbc.h"
#include "db/query.h"
#include "db/reconnect.h"
#include "db/result_reader.h"

#include <QThread>

#include <atomic>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

// Rows of the first block, few so that the first screen comes soon; then more.
constexpr int firstBlockRows = 1000;
constexpr int nextBlockRows = 10000;
// How long the owner waits for its worker to let the connection go; a worker
// held up by the network finishes on its own afterwards.
constexpr unsigned long shutDownWaitMs = 300;

} // namespace

// What the owner and its worker share: which fetch is current, the statement
// under way (so that the owner can cancel it on the server), and the owner
// while it lives.
class FetchControl
{
public:
    explicit FetchControl(ListFetch* owner)
        : m_owner(owner)
    {
    }

    bool isCurrent(int generation) const { return m_generation.load() == generation; }

    // Makes a new fetch current; the statement of the earlier one is
    // cancelled on the server.
    int next()
    {
        const int generation = ++m_generation;
        std::lock_guard lock(m_statementMutex);
        if (m_statement != SQL_NULL_HSTMT)
            SQLCancel(m_statement);
        return generation;
    }

    void setStatement(SQLHSTMT statement)
    {
        std::lock_guard lock(m_statementMutex);
        m_statement = statement;
    }

    // Runs `deliver` with the owner on its thread, if the fetch is still
    // current then.
    template <class Deliver> void deliver(int generation, Deliver deliver)
    {
        std::lock_guard lock(m_ownerMutex);
        if (!m_owner)
            return;
        ListFetch* owner = m_owner;
        QMetaObject::invokeMethod(
            owner,
            [this, owner, generation, deliver] {
                if (isCurrent(generation))
                    deliver(owner);
            },
            Qt::QueuedConnection);
    }

    // Nothing is delivered from now on.
    void forgetOwner()
    {
        std::lock_guard lock(m_ownerMutex);
        m_owner = nullptr;
    }

private:
    std::atomic<int> m_generation { 0 };
    std::mutex m_statementMutex;
    SQLHSTMT m_statement = SQL_NULL_HSTMT;
    std::mutex m_ownerMutex;
    ListFetch* m_owner;
};

// Lives on the worker thread; runs one query at a time.
class FetchWorker final : public QObject
{
public:
    FetchWorker(QString connectionString, std::shared_ptr<FetchControl> control)
        : m_connectionString(std::move(connectionString))
        , m_control(std::move(control))
    {
    }

    void run(int generation, const QString& sql, const QVariantList& params)
    {
        if (!m_control->isCurrent(generation))
            return;
        bool delivered = false;
        QString error = openAndFetch(generation, sql, params, delivered);
        if (!error.isEmpty() && m_connection.isLost()) {
            m_connection.close();
            // A read is repeated once on a connection opened anew, unless
            // rows came already: those stay, and the next refresh reopens.
            if (delivered) {
                error = reconnect::fetchBrokenText();
            } else if (m_control->isCurrent(generation)) {
                const qint64 openedAt = m_openedAt;
                error = openAndFetch(generation, sql, params, delivered);
                if (error.isEmpty())
                    LinkState::reportRestored(openedAt);
                else if (m_connection.isLost())
                    m_connection.close();
            }
        } else if (error.isEmpty()) {
            LinkState::reportReachable();
        }
        m_control->deliver(generation, [error](ListFetch* owner) { emit owner->finished(error); });
    }

    void shutDown() { m_connection.close(); }

private:
    QString openAndFetch(int generation, const QString& sql, const QVariantList& params, bool& delivered)
    {
        if (!m_connection.isOpen() && !open()) {
            LinkState::reportUnreachable();
            return reconnect::unreachableText();
        }
        return fetch(generation, sql, params, delivered);
    }

    bool open()
    {
        if (!m_connection.open(m_connectionString).isEmpty())
            return false;
        m_openedAt = LinkState::now();
        m_postgreSql = m_connection.dbmsName() == u"PostgreSQL"_s;
        return true;
    }

    // The statement is known to the owner while it runs, so that it can be
    // cancelled; it is forgotten before it is freed.
    class Running
    {
    public:
        Running(FetchControl& control, const odbc::Statement& statement)
            : m_control(control)
        {
            m_control.setStatement(statement.handle());
        }
        ~Running() { m_control.setStatement(SQL_NULL_HSTMT); }

    private:
        FetchControl& m_control;
    };

    QString fetch(int generation, const QString& sql, const QVariantList& params, bool& delivered)
    {
        odbc::Statement statement(m_connection);
        const Running running(*m_control, statement);
        if (!m_control->isCurrent(generation))
            return {};
        ResultReader reader(statement, m_postgreSql);
        QString error = reader.execute(sql, params);
        if (!error.isEmpty() || reader.columns().isEmpty())
            return error;
        const QList<ResultColumn> columns = reader.columns();
        delivered = true;
        m_control->deliver(generation, [columns](ListFetch* owner) { emit owner->columnsArrived(columns); });
        int rows = firstBlockRows;
        while (m_control->isCurrent(generation)) {
            auto block = std::make_shared<FetchedBlock>();
            if (reader.fetch(rows, *block, error) != BlockReader::Fetched::Rows)
                break;
            m_control->deliver(generation, [block, columns](ListFetch* owner) {
                RowStore taken(columns);
                const QString problem = block->takeRows(taken);
                if (problem.isEmpty()) {
                    emit owner->blockArrived(taken);
                    return;
                }
                owner->cancel();
                emit owner->finished(problem);
            });
            rows = nextBlockRows;
        }
        return error;
    }

    const QString m_connectionString;
    const std::shared_ptr<FetchControl> m_control;
    odbc::Connection m_connection;
    qint64 m_openedAt = 0;
    bool m_postgreSql = false;
};

ListFetch::ListFetch(const QString& connectionString, QObject* parent)
    : QObject(parent)
    , m_control(std::make_shared<FetchControl>(this))
    , m_thread(new QThread)
    , m_worker(new FetchWorker(listFetchConnectionString(connectionString), m_control))
{
    m_worker->moveToThread(m_thread);
    // Both go once the worker is done, which may be after this object.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(this, &ListFetch::finished, this, [this] { m_running = false; });
    m_thread->start();
}

ListFetch::~ListFetch()
{
    m_control->forgetOwner();
    m_control->next();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker] {
            worker->shutDown();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait(shutDownWaitMs);
}

void ListFetch::start(const QString& sql, const QVariantList& params)
{
    const int generation = m_control->next();
    m_running = true;
    if (const QString problem = boundValuesProblem(params); !problem.isEmpty()) {
        // Said as any fetch ends, after the caller has set up for the rows.
        m_control->deliver(generation, [problem](ListFetch* owner) { emit owner->finished(problem); });
        return;
    }
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, generation, sql, params] { worker->run(generation, sql, params); },
        Qt::QueuedConnection);
}

void ListFetch::cancel()
{
    m_control->next();
    m_running = false;
}

QString listFetchConnectionString(const QString& settingsLine3)
{
    return driverManagerConnectionString(settingsLine3) + u";UseDeclareFetch=1;Fetch=1000"_s;
}

} // namespace db
