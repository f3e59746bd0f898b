#pragma once

#include "db/list_fetch.h"
#include "db/row_store.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

class QWidget;

namespace db {
class ChangeListener;
}

namespace ui {

// Follows a window's rows as the database announces their changes: gathers
// the announced identifiers and, at most a few times a second, re-reads those
// rows on a fetch of its own and hands them over. A burst of announcements
// becomes one re-read of at most `batchSize` rows at a time; past
// `pendingLimit` identifiers waiting (a flood that anyone may send) they are
// dropped and every row is read again instead, so what it holds stays small
// whatever arrives. Nothing is read unless something was announced, or the
// listener came back after a break: what was announced meanwhile is lost, so
// every row is read again then.
class LiveUpdates final : public QObject
{
    Q_OBJECT
public:
    struct Statement
    {
        QString sql;
        QVariantList params;
    };
    // The rows of at most `batchSize` identifiers.
    using RowsStatement = std::function<Statement(const QList<qint64>&)>;
    // Every row the window shows, as its own query reads them.
    using AllRowsStatement = std::function<Statement()>;

    static constexpr int batchSize = 1000;
    static constexpr int pendingLimit = 5000;
    // A re-read that fails is tried this many times in all, a little later
    // each time, before the window says that it may be out of date.
    static constexpr int readAttempts = 4;

    LiveUpdates(const QString& settingsLine3, const QString& channel, RowsStatement rowsOf, AllRowsStatement allRows,
        QObject* parent);
    ~LiveUpdates() override;

    // Listens, then calls `then` once the subscription took effect or failed,
    // so that rows read from then on miss no announcement. A newer call's
    // `then` replaces one still waiting. After a failure the listener tries
    // again by itself.
    void listen(std::function<void()> then);
    // A `then` waits for the subscription.
    bool awaitsListening() const { return bool(m_afterListening); }
    bool isListening() const;
    // Listening, and every change announced so far is shown or on its way.
    bool isLive() const;
    // While the window reads its rows anew nothing is handed over: a re-read
    // under way is given up, and what was announced before is dropped, as the
    // window's own read shows it. resume() once that read ended, `complete`
    // when every row came.
    void pause();
    void resume(bool complete = true);

signals:
    // The rows of `ids` as the window would show them now (those that left it
    // are missing); the receiver takes them out of `rows`.
    void rowsRead(db::RowStore& rows, const QSet<qint64>& ids);
    // Every row as the window would show it now, in the order of its query.
    void allRowsRead(db::RowStore& rows);
    // isLive() changed.
    void liveChanged(bool live);

private:
    void announced(qint64 id);
    void listened();
    void stopped(const QString& reason);
    void schedule();
    void readDue();
    void readFinished(const QString& error);
    void setInStep(bool inStep);
    void dropPending();

    db::ChangeListener* m_listener;
    db::ListFetch* m_fetch;
    const QString m_channel;
    RowsStatement m_rowsOf;
    AllRowsStatement m_allRows;
    std::function<void()> m_afterListening;
    QTimer m_timer;
    QElapsedTimer m_sinceRead;
    QElapsedTimer m_sinceAllRead;
    qint64 m_allReadMs = 0;
    // The identifiers waiting, and the same in the order of their first
    // announcement, which their re-reads keep: once the last one shows, every
    // one before it does.
    QSet<qint64> m_pending;
    QList<qint64> m_pendingOrder;
    // Every row is to be read again (too many identifiers, a break).
    bool m_allDue = false;
    QSet<qint64> m_reading;
    QList<qint64> m_readingIds;
    bool m_readingAll = false;
    // Counts the listener's subscriptions and breaks, so that a read knows
    // whether the listener broke while it ran.
    int m_listenerChanges = 0;
    int m_readListenerChanges = 0;
    // The window's own read began while listening.
    bool m_loadListened = false;
    int m_failures = 0;
    // Nothing announced is missing: false after a break, or when re-reads
    // failed `readAttempts` times, until every row was read again.
    bool m_inStep = true;
    bool m_shownLive = true;
    db::RowStore m_rows;
    bool m_paused = false;
};

// "field IN (?, ?, ...)" for the identifiers, which are appended to `params`.
QString identifiersCondition(const QString& field, const QList<qint64>& ids, QVariantList& params);

// Keeps `window`'s title saying whether what it shows follows the database:
// while `live` is not live, the title adds that its rows may be out of date.
void showLiveState(QWidget* window, const LiveUpdates* live);

} // namespace ui
