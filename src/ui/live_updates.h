#pragma once

#include "db/list_fetch.h"
#include "db/row_store.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

namespace db {
class ChangeListener;
}

namespace ui {

// Follows a list's rows as the database announces their changes: gathers the
// announced identifiers and, at most a few times a second, re-reads those
// rows on a fetch of its own and hands them over. A burst of announcements
// becomes one re-read. Nothing is read unless something was announced.
class LiveUpdates final : public QObject
{
    Q_OBJECT
public:
    struct Statement
    {
        QString sql;
        QVariantList params;
    };
    // `statement` gives the query of the list's rows with these identifiers.
    LiveUpdates(const QString& settingsLine3, const QString& channel,
        std::function<Statement(const QList<qint64>&)> statement, QObject* parent);
    ~LiveUpdates() override;

    // Listens, again after a lost connection, then calls `then` once the
    // subscription took effect or failed, so that rows read from then on miss
    // no announcement. A newer call's `then` replaces one still waiting.
    void listen(std::function<void()> then);
    // A `then` waits for the subscription.
    bool awaitsListening() const { return bool(m_afterListening); }
    bool isListening() const;
    // While the list loads anew nothing is handed over: a re-read under way
    // is given up and its identifiers wait with the others until resume().
    void pause();
    void resume();

signals:
    // The rows of `ids` as the list would show them now (those that left it
    // are missing); the receiver takes them out of `rows`.
    void rowsRead(db::RowStore& rows, const QSet<qint64>& ids);

private:
    void announced(qint64 id);
    void listenedOrStopped();
    void schedule();
    void readDue();
    void readFinished(const QString& error);

    db::ChangeListener* m_listener;
    db::ListFetch* m_fetch;
    std::function<Statement(const QList<qint64>&)> m_statement;
    std::function<void()> m_afterListening;
    QTimer m_merge;
    QElapsedTimer m_sinceRead;
    QSet<qint64> m_pending;
    QSet<qint64> m_reading;
    db::RowStore m_rows;
    bool m_paused = false;
};

// "field IN (?, ?, ...)" for the identifiers, which are appended to `params`.
QString identifiersCondition(const QString& field, const QList<qint64>& ids, QVariantList& params);

} // namespace ui
