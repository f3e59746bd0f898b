#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

struct pg_conn;
class QSocketNotifier;

namespace db {

// Listens for the database's announcements on one channel over a libpq
// connection of its own, made from the same data source as the lists. The
// connection is made without blocking and its socket is watched, so nothing
// polls the database and the window goes on meanwhile. Once started it stays
// on: a connection that fails or breaks is made again by itself, a little
// later each time, until the listener is destroyed. Each connection made or
// not made tells the main window's lamp whether the server answers.
class ChangeListener final : public QObject
{
    Q_OBJECT
public:
    // `settingsLine3` is what the settings file names; `channel` a fixed name
    // of the program's, never outside input.
    ChangeListener(QString settingsLine3, QString channel, QObject* parent = nullptr);
    ~ChangeListener() override;

    // Connects and listens now, unless it does already or is on its way; a
    // reconnection that waits is made at once.
    void start();
    bool isListening() const { return m_state == State::Listening; }
    // Connecting or subscribing: listening() or stopped() follows.
    bool isStarting() const { return m_state == State::Connecting || m_state == State::Subscribing; }

    // The waits before the reconnections after a failure: the first, doubled
    // each time up to the last (each drawn a fifth shorter or longer, so that
    // the workstations of a site do not all come back at the same moment).
    static constexpr int firstRetryMs = 500;
    static constexpr int longestRetryMs = 15000;
    // How long a connection may take to be made and listening: a server that
    // takes the connection and then never answers is given up.
    static constexpr int connectTimeoutMs = 15000;

signals:
    // The subscription took effect: every change committed from now on is announced.
    void listening();
    // The identifier that an announcement carried.
    void announced(qint64 id);
    // The connection could not be made or broke; nothing is announced until
    // listening() comes again.
    void stopped(const QString& reason);

private:
    enum class State { Idle, Connecting, Subscribing, Listening };

    void connectNow();
    void socketReady();
    void pollConnection();
    void subscribe();
    void readInput();
    // Watches the connection's socket for reading, or for writing.
    void watch(bool forWriting);
    void fail(const QString& reason);
    void closeConnection();

    const QString m_settingsLine3;
    const QString m_channel;
    pg_conn* m_connection = nullptr;
    State m_state = State::Idle;
    int m_socket = -1;
    QSocketNotifier* m_read = nullptr;
    QSocketNotifier* m_write = nullptr;
    // Started once: reconnects by itself from then on.
    bool m_wanted = false;
    int m_nextRetryMs = firstRetryMs;
    QTimer m_retry;
    QTimer m_connectDeadline;
};

} // namespace db
