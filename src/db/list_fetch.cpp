#include "list_fetch.h"

#include "db/connection_string.h"
#include "db/link_state.h"
#include "db/odbc.h"
#include "db/pq_stream.h"
#include "db/query.h"
#include "db/reconnect.h"
#include "db/result_reader.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSqlDriver>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

// Rows of the first block, few so that the first screen comes soon; then
// parts of more, handed over together after a while that doubles from the
// first to the last of these.
constexpr int firstBlockRows = 1000;
constexpr int nextBlockRows = 10000;
constexpr std::chrono::milliseconds firstBlockInterval(100);
constexpr std::chrono::milliseconds lastBlockInterval(800);
// A list in the order of a key: how many keys its first screen's rows are
// read for, a few screens' worth.
constexpr int firstScreenKeys = 250;
// How long the owner waits for its worker to let the connection go; a worker
// held up by the network finishes on its own afterwards.
constexpr unsigned long shutDownWaitMs = 300;

// Worker threads that outlived their owner, held up by the network; they are
// joined before the application goes, so that none is still inside a driver
// when the process ends. Used on the application's thread only.
class LeftWorkers
{
public:
    static void add(QThread* thread)
    {
        std::vector<QPointer<QThread>>& left = threads();
        if (left.empty())
            qAddPostRoutine(&LeftWorkers::joinAll);
        left.emplace_back(thread);
    }

private:
    static std::vector<QPointer<QThread>>& threads()
    {
        static std::vector<QPointer<QThread>> left;
        return left;
    }

    static void joinAll()
    {
        for (const QPointer<QThread>& thread : threads()) {
            if (thread) {
                thread->wait();
                delete thread.data();
            }
        }
        threads().clear();
    }
};

} // namespace

// What the owner and its worker share: which fetch is current, how to stop
// the statement under way on the server, and the owner while it lives.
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
        std::lock_guard lock(m_cancelMutex);
        const int generation = ++m_generation;
        if (m_cancel)
            m_cancel();
        return generation;
    }

    // Whether the fetch is still current, and if so, how to stop its
    // statement from now on: checked and set at once, so that a new fetch
    // either finds the statement or is seen before it is sent.
    bool begin(int generation, std::function<void()> cancel)
    {
        std::lock_guard lock(m_cancelMutex);
        if (!isCurrent(generation))
            return false;
        m_cancel = std::move(cancel);
        return true;
    }

    void endStatement()
    {
        std::lock_guard lock(m_cancelMutex);
        m_cancel = {};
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

    // Hands the owner a block of rows, counted until the owner's thread has
    // taken it (or the fetch is no longer current).
    void deliverBlock(int generation, const std::shared_ptr<RowStore>& block)
    {
        ++m_blocksOnTheWay;
        std::lock_guard lock(m_ownerMutex);
        if (!m_owner) {
            --m_blocksOnTheWay;
            return;
        }
        QMetaObject::invokeMethod(
            m_owner,
            [this, owner = m_owner, generation, block] {
                if (isCurrent(generation))
                    emit owner->blockArrived(block);
                --m_blocksOnTheWay;
            },
            Qt::QueuedConnection);
    }
    // Whether the owner's thread has taken every block handed to it.
    bool blocksTaken() const { return m_blocksOnTheWay.load() == 0; }

    // Nothing is delivered from now on.
    void forgetOwner()
    {
        std::lock_guard lock(m_ownerMutex);
        m_owner = nullptr;
    }

private:
    std::atomic<int> m_generation { 0 };
    std::atomic<int> m_blocksOnTheWay { 0 };
    std::mutex m_cancelMutex;
    std::function<void()> m_cancel;
    std::mutex m_ownerMutex;
    ListFetch* m_owner;
};

// One query, or a list in the order of a key (its statement is `select`
// with the order's condition and order) where `order` is set.
struct FetchJob
{
    QString sql;
    QString select;
    std::optional<KeyedOrder> order;
    QVariantList params;
};

// Lives on the worker thread; runs one query at a time.
class FetchWorker final : public QObject
{
public:
    FetchWorker(QString settingsLine3, FetchPath path, std::shared_ptr<FetchControl> control)
        : m_settingsLine3(std::move(settingsLine3))
        , m_path(path)
        , m_control(std::move(control))
    {
    }

    void run(int generation, const FetchJob& job)
    {
        if (!m_control->isCurrent(generation))
            return;
        m_delivered = false;
        QString error = openAndRead(generation, job);
        if (!error.isEmpty() && isLost()) {
            closeLost();
            // A read is repeated once on a connection opened anew, unless
            // rows came already: those stay, and the next refresh reopens.
            if (m_delivered) {
                error = reconnect::fetchBrokenText();
            } else if (m_control->isCurrent(generation)) {
                const qint64 openedAt = m_openedAt;
                error = openAndRead(generation, job);
                if (error.isEmpty())
                    LinkState::reportRestored(openedAt);
                else if (isLost())
                    closeLost();
            }
        } else if (error.isEmpty()) {
            LinkState::reportReachable();
        }
        m_control->deliver(generation, [error](ListFetch* owner) { emit owner->finished(error); });
    }

    void openAhead(bool keyed)
    {
        if (m_path != FetchPath::Libpq)
            return;
        m_screenWanted = keyed;
        const pq::Parameters parameters = libpqParameters();
        if (parameters.isEmpty())
            return;
        // The list's own connection first, so that a login allowed one
        // connection at a time keeps it; the second opens while the owner
        // sets up.
        if (!m_stream.isOpen())
            m_aheadFailed = !openStream(parameters);
        if (keyed && !m_aheadFailed && !m_screenOpening.valid() && !m_screen.isOpen())
            m_screenOpening
                = std::async(std::launch::async, [this, parameters] { return m_screen.open(parameters).isEmpty(); });
    }

    void shutDown()
    {
        settleScreen();
        m_stream.close();
        m_screen.close();
        m_connection.close();
    }

private:
    // How to stop the statement is known to the owner while it runs; it is
    // forgotten before the statement is freed.
    class Running
    {
    public:
        explicit Running(FetchControl& control)
            : m_control(control)
        {
        }
        ~Running() { m_control.endStatement(); }

    private:
        FetchControl& m_control;
    };

    // Sends a statement over libpq unless a newer fetch came; one that comes
    // while it is on its way stops it. False when nothing is to be read.
    // `awaited`: its rows have begun to come when it returns.
    bool sendStatement(pq::Stream& stream, int generation, const QString& sql, const QVariantList& params,
        QString& error, bool sameColumns = false, bool awaited = true)
    {
        if (!m_control->begin(generation, m_cancel))
            return false;
        error = stream.send(sql, params, sameColumns);
        if (error.isEmpty() && !m_control->isCurrent(generation)) {
            stream.stop();
            return false;
        }
        if (error.isEmpty() && awaited)
            error = stream.awaitColumns();
        return error.isEmpty();
    }

    QString openAndRead(int generation, const FetchJob& job)
    {
        // A connection that just failed to open ahead is not tried twice.
        const bool open = m_path == FetchPath::Libpq
            ? m_stream.isOpen() || (!std::exchange(m_aheadFailed, false) && openStream(libpqParameters()))
            : m_connection.isOpen() || openConnection();
        if (!open) {
            LinkState::reportUnreachable();
            return reconnect::unreachableText();
        }
        return m_path == FetchPath::Libpq ? streamRows(generation, job) : fetch(generation, job.sql, job.params);
    }

    // Whether a connection that was open is gone.
    bool isLost()
    {
        if (m_path == FetchPath::Odbc)
            return m_connection.isLost();
        settleScreen();
        return (m_stream.isOpen() && m_stream.isLost()) || (m_screen.isOpen() && m_screen.isLost());
    }

    // The second connection opening ahead is open, or refused.
    void settleScreen()
    {
        if (m_screenOpening.valid() && !m_screenOpening.get())
            m_screenRefused = true;
    }

    void closeLost()
    {
        settleScreen();
        m_stream.close();
        m_screen.close();
        m_connection.close();
    }

    pq::Parameters libpqParameters() const
    {
        QString problem;
        return pq::connectionParameters(m_settingsLine3, problem);
    }

    bool openStream(const pq::Parameters& parameters)
    {
        if (parameters.isEmpty() || !m_stream.open(parameters).isEmpty())
            return false;
        m_openedAt = LinkState::now();
        m_screenRefused = false;
        return true;
    }

    QString streamRows(int generation, const FetchJob& job)
    {
        m_cancel = m_stream.canceller();
        if (!job.order)
            return streamResult(m_stream, generation, job.sql, job.params, true);
        bool screenBegun = false;
        QString error = m_stream.beginSnapshot();
        if (error.isEmpty())
            error = streamKeyed(generation, job, screenBegun);
        if (screenBegun)
            m_screen.endSnapshot();
        m_stream.endSnapshot();
        return error;
    }

    // A keyed list's first screen comes over a second connection that sees
    // the snapshot of the first, while the whole list is read over the
    // first. Where the server exports no snapshot, or the second connection
    // cannot be had, one connection reads both, one after the other.
    QString streamKeyed(int generation, const FetchJob& job, bool& screenBegun)
    {
        QString snapshot;
        if (m_screenWanted && !m_screenRefused
            && (!m_stream.exportSnapshot(snapshot).isEmpty() || snapshot.isEmpty())) {
            m_screenRefused = true;
            // The failure ended the transaction's use.
            m_stream.endSnapshot();
            if (QString error = m_stream.beginSnapshot(); !error.isEmpty())
                return error;
        }
        if (snapshot.isEmpty())
            return streamInKeyOrder(generation, job);

        const KeyedOrder& order = *job.order;
        const Running running(*m_control);
        if (!m_control->begin(generation, m_cancel))
            return {};
        QString error = m_stream.describe(job.sql, job.params);
        if (!error.isEmpty())
            return error;
        const QList<ResultColumn>& columns = m_stream.columns();
        const auto key = std::find_if(columns.begin(), columns.end(),
            [&order](const ResultColumn& column) { return column.name.compare(order.key, Qt::CaseInsensitive) == 0; });
        // The rows of the first screen are passed over by their key, a number.
        if (key == columns.end() || key->kind != CellKind::Integer)
            return streamInKeyOrder(generation, job);
        const int keyColumn = int(key - columns.begin());
        // The whole list first, so that the server reads and sorts it while
        // the second connection opens and brings the first screen: a list
        // sorted on the server sends its first row once all are sorted, and
        // the first screen's keys and rows (20-40 ms) now come within that
        // wait instead of before it.
        if (!sendStatement(m_stream, generation, job.sql, job.params, error, true, false))
            return error;
        settleScreen();
        if (!m_screenRefused && !m_screen.isOpen()) {
            const pq::Parameters parameters = libpqParameters();
            m_screenRefused = parameters.isEmpty() || !m_screen.open(parameters).isEmpty();
        }
        if (!m_screenRefused) {
            screenBegun = m_screen.beginSnapshot(snapshot).isEmpty();
            if (!screenBegun && m_screen.isLost())
                m_screen.close();
            else if (!screenBegun)
                m_screen.endSnapshot();
        }
        if (!screenBegun) {
            m_stream.endSnapshot();
            error = m_stream.beginSnapshot();
            return error.isEmpty() ? streamInKeyOrder(generation, job) : error;
        }
        m_cancel = [stream = m_stream.canceller(), screen = m_screen.canceller()] {
            stream();
            screen();
        };

        QString low;
        QString high;
        error = firstKeyRange(m_screen, generation, order, job.params, low, high);
        if (error.isEmpty() && !low.isEmpty())
            error = streamResult(m_screen, generation, inRange(job), job.params + QVariantList { low, high }, true);
        if (!error.isEmpty() || !m_control->isCurrent(generation))
            return error;
        // The first screen is in: its connection leaves the snapshot rather
        // than stay idle in a transaction while the whole list comes.
        m_screen.endSnapshot();
        screenBegun = false;
        // Without keys the list has no rows, and its columns come with the
        // whole list's end.
        if (!m_control->begin(generation, m_cancel))
            return {};
        error = m_stream.awaitColumns();
        if (error.isEmpty() && !low.isEmpty()
            && m_stream.skipThrough(keyColumn, high.toLongLong(), error) == pq::Stream::Fetched::Failed)
            return error;
        return error.isEmpty() ? readRows(m_stream, generation, low.isEmpty()) : error;
    }

    // The keys of the first screen come from an index of the tables; the
    // first screen is the list's rows in their range, the rest those after
    // it. Every list row within the range is among those keys, as they hold
    // at least the list's rows and are the first ones in the order.
    QString streamInKeyOrder(int generation, const FetchJob& job)
    {
        const KeyedOrder& order = *job.order;
        QString low;
        QString high;
        if (QString error = firstKeyRange(m_stream, generation, order, job.params, low, high); !error.isEmpty())
            return error;
        // Without keys the list has no rows: its columns are all there is.
        if (low.isEmpty())
            return m_control->isCurrent(generation) ? describeResult(generation, job.sql, job.params) : QString();
        QString error = streamResult(m_stream, generation, inRange(job), job.params + QVariantList { low, high }, true);
        if (error.isEmpty() && m_control->isCurrent(generation))
            error = streamResult(m_stream, generation,
                u"%1 WHERE (%2) AND %3 > ? ORDER BY %3"_s.arg(job.select, order.condition, order.key),
                job.params + QVariantList { high }, false);
        return error;
    }

    static QString inRange(const FetchJob& job)
    {
        return u"%1 WHERE (%2) AND %3 >= ? AND %3 <= ? ORDER BY %3"_s.arg(
            job.select, job.order->condition, job.order->key);
    }

    // The lowest and highest of the first screen's keys as the server writes
    // them; empty when there are none.
    QString firstKeyRange(pq::Stream& stream, int generation, const KeyedOrder& order, const QVariantList& params,
        QString& low, QString& high)
    {
        const Running running(*m_control);
        const QString sql = u"SELECT min(%2), max(%2) FROM (SELECT %2 FROM %1 WHERE %3 ORDER BY %2 LIMIT "_s.arg(
                                order.keysFrom, order.key, order.condition)
            + QString::number(firstScreenKeys) + u") AS keys"_s;
        QString error;
        if (!sendStatement(stream, generation, sql, params, error))
            return error;
        // One row, and then the end of the statement, which needs no cancel.
        RowStore range(stream.columns());
        if (stream.fetch(2, range, error) == pq::Stream::Fetched::Failed)
            return error;
        stream.stop();
        if (range.rowCount() == 1 && !range.isNull(0, 0)) {
            low = range.text(0, 0);
            high = range.text(0, 1);
        }
        return {};
    }

    // The columns of a query that gives no rows, without running it.
    QString describeResult(int generation, const QString& sql, const QVariantList& params)
    {
        const Running running(*m_control);
        if (!m_control->begin(generation, m_cancel))
            return {};
        const QString error = m_stream.describe(sql, params);
        if (!error.isEmpty() || !m_control->isCurrent(generation))
            return error;
        const QList<ResultColumn> columns = m_stream.columns();
        m_delivered = true;
        m_control->deliver(generation, [columns](ListFetch* owner) { emit owner->columnsArrived(columns); });
        return {};
    }

    // Streams the rows of one query; `withColumns`: its columns are the
    // first the owner hears of the result.
    QString streamResult(
        pq::Stream& stream, int generation, const QString& sql, const QVariantList& params, bool withColumns)
    {
        const Running running(*m_control);
        QString error;
        // The rows after a first screen have its columns.
        if (!sendStatement(stream, generation, sql, params, error, !withColumns))
            return error;
        return readRows(stream, generation, withColumns);
    }

    // The rows of the statement sent, its columns known.
    QString readRows(pq::Stream& stream, int generation, bool withColumns)
    {
        if (stream.columns().isEmpty())
            return {};
        QString error;
        const QList<ResultColumn> columns = stream.columns();
        if (withColumns) {
            m_delivered = true;
            m_control->deliver(generation, [columns](ListFetch* owner) { emit owner->columnsArrived(columns); });
        }
        // The rows come faster than the owner's thread takes them into its
        // grid, and each block it takes costs it a repaint of the grid,
        // whatever the block's size. The first block goes at once, for the
        // first screen; the rows after it are read on in parts and handed
        // over together once the last block was taken and a while has
        // passed, a while twice as long each time up to a bound, so that the
        // owner takes a few blocks a second however fast the rows come, the
        // fewer the longer the list (each paint also reckons every row's
        // place), and never a queue of them at once.
        int rows = firstBlockRows;
        qsizetype bytesPerRow = 0;
        std::shared_ptr<RowStore> pending;
        // The rows after a first screen of their own wait like any but the first.
        auto handedOver = withColumns ? std::chrono::steady_clock::time_point() : std::chrono::steady_clock::now();
        std::chrono::milliseconds interval = withColumns ? firstBlockInterval / 2 : firstBlockInterval;
        while (m_control->isCurrent(generation)) {
            RowStore part(columns);
            // Room for rows like the last part's, so that its buffers need
            // not grow and be copied as the rows come.
            if (bytesPerRow > 0)
                part.reserve(rows, qsizetype(rows) * bytesPerRow * 17 / 16);
            const pq::Stream::Fetched fetched = stream.fetch(rows, part, error);
            if (part.rowCount() > 0)
                bytesPerRow = part.textBytes() / part.rowCount() + 1;
            // What the part's buffers took beyond its rows goes back before
            // it joins the list.
            part.squeeze();
            if (!pending)
                pending = std::make_shared<RowStore>(columns);
            pending->appendBlock(std::move(part));
            const bool ended = fetched != pq::Stream::Fetched::Rows;
            const auto now = std::chrono::steady_clock::now();
            if (ended || (now - handedOver >= interval && m_control->blocksTaken())) {
                // The rows that came before a failure stay.
                if (pending->rowCount() > 0)
                    m_control->deliverBlock(generation, pending);
                pending.reset();
                handedOver = now;
                interval = std::min(interval * 2, lastBlockInterval);
            }
            if (ended)
                return error;
            rows = nextBlockRows;
        }
        stream.stop();
        return {};
    }

    bool openConnection()
    {
        if (!m_connection.open(listFetchConnectionString(m_settingsLine3)).isEmpty())
            return false;
        m_openedAt = LinkState::now();
        m_postgreSql = m_connection.dbmsName() == u"PostgreSQL"_s;
        return true;
    }

    QString fetch(int generation, const QString& sql, const QVariantList& params)
    {
        odbc::Statement statement(m_connection);
        const Running running(*m_control);
        if (!m_control->begin(generation, [handle = statement.handle()] { SQLCancel(handle); }))
            return {};
        ResultReader reader(statement, m_postgreSql);
        QString error = reader.execute(sql, params);
        // A new fetch that came before the statement ran did not stop it.
        if (!error.isEmpty() || reader.columns().isEmpty() || !m_control->isCurrent(generation))
            return error;
        const QList<ResultColumn> columns = reader.columns();
        m_delivered = true;
        m_control->deliver(generation, [columns](ListFetch* owner) { emit owner->columnsArrived(columns); });
        int rows = firstBlockRows;
        while (m_control->isCurrent(generation)) {
            auto block = std::make_shared<FetchedBlock>();
            if (reader.fetch(rows, *block, error) != BlockReader::Fetched::Rows)
                break;
            m_control->deliver(generation, [block, columns](ListFetch* owner) {
                auto taken = std::make_shared<RowStore>(columns);
                const QString problem = block->takeRows(*taken);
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

    const QString m_settingsLine3;
    const FetchPath m_path;
    const std::shared_ptr<FetchControl> m_control;
    pq::Stream m_stream;
    // A keyed list's first screen comes over this one.
    pq::Stream m_screen;
    // Whether a keyed list's first screen comes over a connection of its
    // own (the owner asked for it ahead), and whether it is read over the
    // one connection all the same: the server exports no snapshot, or the
    // second connection was refused.
    bool m_screenWanted = false;
    bool m_screenRefused = false;
    std::future<bool> m_screenOpening; // the second connection opening ahead
    bool m_aheadFailed = false; // the first connection, opened ahead
    // Stops what the fetch under way runs on the server.
    std::function<void()> m_cancel;
    odbc::Connection m_connection;
    qint64 m_openedAt = 0;
    // Whether the result's columns reached the owner.
    bool m_delivered = false;
    bool m_postgreSql = false;
};

ListFetch::ListFetch(const QString& connectionString, FetchPath path, QObject* parent)
    : QObject(parent)
    , m_control(std::make_shared<FetchControl>(this))
    , m_thread(new QThread)
    , m_worker(new FetchWorker(connectionString, path, m_control))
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
    if (!m_thread->wait(shutDownWaitMs))
        LeftWorkers::add(m_thread);
}

void ListFetch::openAhead(bool keyed)
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, keyed] { worker->openAhead(keyed); }, Qt::QueuedConnection);
}

void ListFetch::start(const QString& sql, const QVariantList& params)
{
    run({ sql, {}, std::nullopt, params });
}

void ListFetch::start(const QString& select, const KeyedOrder& order, const QVariantList& params)
{
    run({ order.statement(select), select, order, params });
}

void ListFetch::run(const FetchJob& job)
{
    const int generation = m_control->next();
    m_running = true;
    if (const QString problem = boundValuesProblem(job.params); !problem.isEmpty()) {
        // Said as any fetch ends, after the caller has set up for the rows.
        m_control->deliver(generation, [problem](ListFetch* owner) { emit owner->finished(problem); });
        return;
    }
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, generation, job] { worker->run(generation, job); }, Qt::QueuedConnection);
}

void ListFetch::cancel()
{
    m_control->next();
    m_running = false;
}

QString KeyedOrder::statement(const QString& select) const
{
    return select + u" WHERE "_s + condition + u" ORDER BY "_s + key;
}

FetchPath fetchPathOf(const Connection& connection)
{
    return connection.dbmsType() == QSqlDriver::PostgreSQL ? FetchPath::Libpq : FetchPath::Odbc;
}

QString listFetchConnectionString(const QString& settingsLine3)
{
    return driverManagerConnectionString(settingsLine3) + u";UseDeclareFetch=1;Fetch=1000"_s;
}

} // namespace db
