/*
 * Collects announced identifiers and re-reads their rows in batches. An identifier waits in
 * m_pending, moves to m_reading when the merge timer fires, and leaves with the rows in
 * rowsRead(); a cancelled or failed read puts it back. schedule() alone starts the timer, and does
 * so only when not paused and with no read or timer running.
 */
#include "live_updates.h"

#include "core/event_log.h"
#include "db/change_listener.h"

#include <QStringList>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace ui {

namespace {

// The shortest time between two re-reads of one list.
constexpr qint64 mergeMs = 250;

} // namespace

LiveUpdates::LiveUpdates(const QString& settingsLine3, const QString& channel,
    std::function<Statement(const QList<qint64>&)> statement, QObject* parent)
    : QObject(parent)
    , m_listener(new db::ChangeListener(settingsLine3, channel, this))
    , m_fetch(new db::ListFetch(settingsLine3, db::FetchPath::Libpq, this))
    , m_statement(std::move(statement))
{
    m_merge.setSingleShot(true);
    connect(&m_merge, &QTimer::timeout, this, &LiveUpdates::readDue);
    connect(m_listener, &db::ChangeListener::announced, this, &LiveUpdates::announced);
    connect(m_listener, &db::ChangeListener::listening, this, &LiveUpdates::listenedOrStopped);
    connect(m_listener, &db::ChangeListener::stopped, this, [this, channel](const QString& reason) {
        core::eventlog::write(u"live list stopped listening on "_s + channel + u": "_s + reason);
        listenedOrStopped();
    });
    connect(m_fetch, &db::ListFetch::columnsArrived, this,
        [this](const QList<db::ResultColumn>& columns) { m_rows = db::RowStore(columns); });
    connect(m_fetch, &db::ListFetch::blockArrived, this,
        [this](const std::shared_ptr<db::RowStore>& block) { m_rows.appendBlock(std::move(*block)); });
    connect(m_fetch, &db::ListFetch::finished, this, &LiveUpdates::readFinished);
}

LiveUpdates::~LiveUpdates() = default;

void LiveUpdates::listen(std::function<void()> then)
{
    m_afterListening = std::move(then);
    m_listener->start();
    // Covers a start() that leaves nothing under way, so that `then` does not wait for a signal.
    // If a signal already ran it, this second call finds nothing and does nothing.
    if (!m_listener->isStarting())
        listenedOrStopped();
}

void LiveUpdates::listenedOrStopped()
{
    // Emptied before the call, so `then` runs once and may itself call listen().
    if (const std::function<void()> then = std::exchange(m_afterListening, {}))
        then();
}

bool LiveUpdates::isListening() const
{
    return m_listener->isListening();
}

void LiveUpdates::pause()
{
    m_paused = true;
    m_merge.stop();
    if (m_fetch->isRunning()) {
        m_fetch->cancel();
        m_pending.unite(m_reading);
    }
    m_reading.clear();
}

void LiveUpdates::resume()
{
    m_paused = false;
    schedule();
}

void LiveUpdates::announced(qint64 id)
{
    m_pending.insert(id);
    schedule();
}

void LiveUpdates::schedule()
{
    if (m_paused || m_pending.isEmpty() || m_fetch->isRunning() || m_merge.isActive())
        return;
    // Counted from the start of the last read. A read begun 100 ms ago gives a wait of 150 ms; one
    // begun 600 ms ago, or none yet, gives the lower bound of 50 ms.
    const qint64 since = m_sinceRead.isValid() ? m_sinceRead.elapsed() : mergeMs;
    // A first announcement waits a moment too, for the rest of its burst.
    m_merge.start(int(qBound(mergeMs / 5, mergeMs - since, mergeMs)));
}

void LiveUpdates::readDue()
{
    if (m_paused || m_pending.isEmpty())
        return;
    // Identifiers announced during the read gather in the emptied m_pending and go into the next
    // one.
    m_reading = std::exchange(m_pending, {});
    const Statement statement = m_statement(m_reading.values());
    m_rows = db::RowStore();
    m_sinceRead.start();
    m_fetch->start(statement.sql, statement.params);
}

void LiveUpdates::readFinished(const QString& error)
{
    const QSet<qint64> ids = std::exchange(m_reading, {});
    if (!error.isEmpty()) {
        // Read again with the next announcement or after the next load.
        m_pending.unite(ids);
        // Returns without schedule(), so a failing query is not repeated in a loop.
        return;
    }
    emit rowsRead(m_rows, ids);
    m_rows = db::RowStore();
    schedule();
}

QString identifiersCondition(const QString& field, const QList<qint64>& ids, QVariantList& params)
{
    // For "id" and 7, 9 this gives "id IN (?, ?)" and appends 7 and 9, so values of earlier
    // placeholders must already be in `params`. An empty list would give "IN ()", which PostgreSQL
    // rejects; readDue() never asks with one.
    QStringList marks;
    for (const qint64 id : ids) {
        marks.append(u"?"_s);
        params.append(id);
    }
    return field + u" IN ("_s + marks.join(u", "_s) + u")"_s;
}

} // namespace ui
