/*
 * Turns announced identifiers into spaced re-reads and hands the resulting rows to the window by
 * signal. An announcement is queued, schedule() arms one timer, readDue() starts the fetch, whose
 * blocks gather in one row store, and readFinished() emits that store or queues the identifiers
 * again, then schedules what is left. Two states decide whether the window counts as live: the
 * listener being subscribed, and m_inStep, which a break or repeated failures clear. The window is
 * expected to call pause() before its own read and resume() after it.
 */
#include "live_updates.h"

#include "core/event_log.h"
#include "db/change_listener.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace ui {

namespace {

// The shortest time between two re-reads of one window.
constexpr qint64 mergeMs = 250;
// The wait before the first retry of a failed re-read, doubled each time.
constexpr qint64 firstRetryMs = 500;
// A reading of every row waits at least this long after the last one, and
// three times as long as that one took, so that a flood makes no workstation
// read its whole list back to back.
constexpr qint64 allReadGapMs = 1000;

} // namespace

LiveUpdates::LiveUpdates(const QString& settingsLine3, const QString& channel, RowsStatement rowsOf,
    AllRowsStatement allRows, QObject* parent)
    : QObject(parent)
    , m_listener(new db::ChangeListener(settingsLine3, channel, this))
    , m_fetch(new db::ListFetch(settingsLine3, db::FetchPath::Libpq, this))
    , m_channel(channel)
    , m_rowsOf(std::move(rowsOf))
    , m_allRows(std::move(allRows))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LiveUpdates::readDue);
    connect(m_listener, &db::ChangeListener::announced, this, &LiveUpdates::announced);
    connect(m_listener, &db::ChangeListener::listening, this, &LiveUpdates::listened);
    connect(m_listener, &db::ChangeListener::stopped, this, &LiveUpdates::stopped);
    connect(m_fetch, &db::ListFetch::columnsArrived, this,
        [this](const QList<db::ResultColumn>& columns) { m_rows = db::RowStore(columns); });
    connect(m_fetch, &db::ListFetch::blockArrived, this,
        [this](const std::shared_ptr<db::RowStore>& block) { m_rows.appendBlock(std::move(*block)); });
    connect(m_fetch, &db::ListFetch::finished, this, &LiveUpdates::readFinished);
}

LiveUpdates::~LiveUpdates() = default;

void LiveUpdates::listen(std::function<void()> then)
{
    // Kept before start(), as the listener may report success or failure during that call, and
    // listened() or stopped() then takes it from here.
    m_afterListening = std::move(then);
    m_listener->start();
    // No report is to be waited for, so the continuation runs here. Exchanging it for an empty one
    // first keeps it from running twice.
    if (!m_listener->isStarting()) {
        m_loadListened = m_listener->isListening();
        if (const std::function<void()> after = std::exchange(m_afterListening, {}))
            after();
    }
}

void LiveUpdates::listened()
{
    ++m_listenerChanges;
    m_failures = 0;
    if (const std::function<void()> then = std::exchange(m_afterListening, {})) {
        m_loadListened = true;
        then();
    }
    // The value stays as it was, but isLive() also depends on the listener, so this announces a
    // change of it. After a break the window stays not live until a full read succeeds.
    setInStep(m_inStep);
    schedule();
}

void LiveUpdates::stopped(const QString& reason)
{
    ++m_listenerChanges;
    // Later failures of the same break find m_inStep already false and are not logged again.
    if (m_inStep)
        core::eventlog::write(u"live list stopped listening on "_s + m_channel + u": "_s + reason);
    // Whatever was announced meanwhile is lost: every row is read again once
    // the listener is back.
    dropPending();
    m_allDue = true;
    m_loadListened = false;
    setInStep(false);
    if (const std::function<void()> then = std::exchange(m_afterListening, {}))
        then();
}

bool LiveUpdates::isListening() const
{
    return m_listener->isListening();
}

bool LiveUpdates::isLive() const
{
    return m_inStep && m_listener->isListening();
}

void LiveUpdates::setInStep(bool inStep)
{
    if (inStep && !m_inStep)
        core::eventlog::write(u"live list follows "_s + m_channel + u" again"_s);
    m_inStep = inStep;
    const bool live = isLive();
    if (live != m_shownLive) {
        m_shownLive = live;
        emit liveChanged(live);
    }
}

void LiveUpdates::pause()
{
    // Set first, so that a schedule() reached while the rest is cleared arms nothing. Identifiers
    // announced from here on are still queued, and resume() schedules them.
    m_paused = true;
    m_timer.stop();
    if (m_fetch->isRunning())
        m_fetch->cancel();
    // Announced before the window's read starts, so in what it reads.
    m_reading.clear();
    m_readingIds.clear();
    m_readingAll = false;
    dropPending();
    m_allDue = false;
    m_failures = 0;
}

void LiveUpdates::resume(bool complete)
{
    m_paused = false;
    // A break during the window's read cleared m_loadListened, so even a listener that is back by
    // now does not make that read count as complete.
    if (complete && m_loadListened && m_listener->isListening())
        setInStep(true);
    else if (!complete)
        m_allDue = true;
    schedule();
}

void LiveUpdates::announced(qint64 id)
{
    // A new announcement is a new reason to try after failed re-reads.
    if (m_failures >= readAttempts)
        m_failures = 0;
    // With a full read due, single identifiers add nothing. One that is being read right now is no
    // longer in m_pending, so it is queued again: its new change may have missed that read.
    if (!m_allDue && !m_pending.contains(id)) {
        m_pending.insert(id);
        m_pendingOrder.append(id);
        if (m_pending.size() > pendingLimit) {
            dropPending();
            m_allDue = true;
        }
    }
    schedule();
}

void LiveUpdates::schedule()
{
    // An active timer is left alone, so a steady stream of announcements cannot keep postponing
    // the read.
    if (m_paused || m_fetch->isRunning() || m_timer.isActive() || !m_listener->isListening()
        || m_failures >= readAttempts || (m_pending.isEmpty() && !m_allDue))
        return;
    // Measured from the start of the last read: 100 ms after it the wait is 150 ms, and after 250
    // ms or more, or with no read yet, it is the least, 50 ms.
    const qint64 since = m_sinceRead.isValid() ? m_sinceRead.elapsed() : mergeMs;
    // A first announcement waits a moment too, for the rest of its burst.
    qint64 wait = qBound(mergeMs / 5, mergeMs - since, mergeMs);
    // Failures 1, 2 and 3 wait at least 500, 1000 and 2000 ms; at the fourth the check above stops
    // the retries.
    if (m_failures > 0)
        wait = qMax(wait, firstRetryMs << (m_failures - 1));
    // Counted from the end of the last successful full read: one that took 2000 ms holds the next
    // back for 6000 ms, one of 200 ms for 1000 ms.
    if (m_allDue && m_sinceAllRead.isValid())
        wait = qMax(wait, qMax(allReadGapMs, 3 * m_allReadMs) - m_sinceAllRead.elapsed());
    m_timer.start(int(wait));
}

void LiveUpdates::readDue()
{
    if (m_paused || !m_listener->isListening() || (m_pending.isEmpty() && !m_allDue))
        return;
    Statement statement;
    m_readingAll = m_allDue;
    if (m_readingAll) {
        // Cleared before the fetch starts, so that a break or an overflow while it runs can ask
        // for another full read.
        m_allDue = false;
        dropPending();
        statement = m_allRows();
    } else {
        // With 2500 identifiers waiting, successive reads take 1000, 1000 and 500, the oldest
        // first.
        const QList<qint64> ids = m_pendingOrder.first(qMin(qsizetype(batchSize), m_pendingOrder.size()));
        m_pendingOrder.remove(0, ids.size());
        for (const qint64 id : ids) {
            m_pending.remove(id);
            m_reading.insert(id);
        }
        m_readingIds = ids;
        statement = m_rowsOf(ids);
    }
    m_readListenerChanges = m_listenerChanges;
    m_rows = db::RowStore();
    m_sinceRead.start();
    m_fetch->start(statement.sql, statement.params);
}

void LiveUpdates::readFinished(const QString& error)
{
    // Taken into locals and cleared before any signal, so that a receiver calling back finds no
    // read under way in these fields.
    const QSet<qint64> ids = std::exchange(m_reading, {});
    const QList<qint64> order = std::exchange(m_readingIds, {});
    const bool all = std::exchange(m_readingAll, false);
    if (!error.isEmpty()) {
        m_rows = db::RowStore();
        // Putting the failed batch back must not break the limit: 4500 waiting and 1000 failed
        // make 5500, so a full read replaces them.
        if (all || m_pending.size() + ids.size() > pendingLimit) {
            dropPending();
            m_allDue = true;
        } else if (!m_allDue) {
            // First again, in their order.
            QList<qint64> again;
            for (const qint64 id : order) {
                // An identifier announced again meanwhile keeps its later place: 7, 8, 9 failed
                // with 8, 12 waiting gives 7, 9, 8, 12.
                if (!m_pending.contains(id)) {
                    m_pending.insert(id);
                    again.append(id);
                }
            }
            m_pendingOrder = again + m_pendingOrder;
        }
        if (++m_failures == readAttempts) {
            core::eventlog::write(u"live list could not read its rows of "_s + m_channel + u": "_s + error);
            // Until every row was read again.
            dropPending();
            m_allDue = true;
            setInStep(false);
        }
        schedule();
        return;
    }
    m_failures = 0;
    if (all) {
        m_allReadMs = m_sinceRead.elapsed();
        m_sinceAllRead.start();
        emit allRowsRead(m_rows);
        // A full read during which the subscription changed may lack changes from the gap, so it
        // does not restore m_inStep.
        if (m_readListenerChanges == m_listenerChanges)
            setInStep(true);
    } else {
        emit rowsRead(m_rows, ids);
    }
    m_rows = db::RowStore();
    schedule();
}

void LiveUpdates::dropPending()
{
    // Given back whole, so that a flood leaves no large buffer behind.
    m_pending = QSet<qint64>();
    m_pendingOrder = QList<qint64>();
}

// For field "id" and identifiers 5 and 9 this gives "id IN (?, ?)" and appends 5, 9. Marks bind by
// position, so the condition must follow those of the values already in `params`. An empty list
// gives "IN ()", which PostgreSQL rejects; readDue() passes at least one.
QString identifiersCondition(const QString& field, const QList<qint64>& ids, QVariantList& params)
{
    QStringList marks;
    for (const qint64 id : ids) {
        marks.append(u"?"_s);
        params.append(id);
    }
    return field + u" IN ("_s + marks.join(u", "_s) + u")"_s;
}

void showLiveState(QWidget* window, const LiveUpdates* live)
{
    // Taken once, so the window's title must be set before this call; a later title would be
    // overwritten at the next change.
    const QString title = window->windowTitle();
    QObject::connect(live, &LiveUpdates::liveChanged, window, [window, title](bool isLive) {
        window->setWindowTitle(isLive ? title : title + u" — не обновляется, данные могут быть устаревшими"_s);
    });
}

} // namespace ui
