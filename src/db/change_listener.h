#pragma once

#include <QObject>
#include <QString>

struct pg_conn;
class QSocketNotifier;

namespace db {

// Listens for the database's announcements on one channel over a libpq
// connection of its own, made from the same data source as the lists. The
// connection is made without blocking and its socket is watched, so nothing
// polls the database and the window goes on meanwhile.
class ChangeListener final : public QObject
{
    Q_OBJECT
public:
    // `settingsLine3` is what the settings file names; `channel` a fixed name
    // of the program's, never outside input.
    ChangeListener(QString settingsLine3, QString channel, QObject* parent = nullptr);
    ~ChangeListener() override;

    // Connects and listens, unless it does already or is on its way.
    void start();
    bool isListening() const { return m_state == State::Listening; }
    // Connecting or subscribing: listening() or stopped() follows.
    bool isStarting() const { return m_state == State::Connecting || m_state == State::Subscribing; }

signals:
    // The subscription took effect: every change committed from now on is announced.
    void listening();
    // The identifier that an announcement carried.
    void announced(qint64 id);
    // The connection could not be made or broke; nothing is announced until
    // start() is called again.
    void stopped(const QString& reason);

private:
    enum class State { Idle, Connecting, Subscribing, Listening };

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
};

} // namespace db
