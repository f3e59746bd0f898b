/*
 * Keeps a libpq connection that listens on one PostgreSQL channel and emits the numeric payloads
 * it receives. start() opens the connection; socket events then drive it through pollConnection,
 * subscribe and readInput while m_state moves from Connecting to Subscribing to Listening. Errors
 * end in fail(), which closes the connection, returns to Idle and arms the retry timer, whose
 * timeout begins again in connectNow.
 */
#include "change_listener.h"

#include "db/link_state.h"
#include "db/pq_parameters.h"

#include <QRandomGenerator>
#include <QSocketNotifier>

#include <libpq-fe.h>

using namespace Qt::Literals::StringLiterals;

namespace db {

namespace {

// Callers take this text before fail() closes the connection, because libpq's message goes with
// it. A null connection, as when libpq runs out of memory, gets the fixed text.
QString connectionError(const PGconn* connection)
{
    const QString text = connection ? QString::fromUtf8(PQerrorMessage(connection)).trimmed() : QString();
    return text.isEmpty() ? u"Соединение с базой данных прервано."_s : text;
}

} // namespace

ChangeListener::ChangeListener(QString settingsLine3, QString channel, QObject* parent)
    : QObject(parent)
    , m_settingsLine3(std::move(settingsLine3))
    , m_channel(std::move(channel))
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ChangeListener::connectNow);
    m_connectDeadline.setSingleShot(true);
    // The deadline runs until LISTEN is confirmed, not just until the connection is made, so a
    // server that falls silent in between is caught too.
    connect(&m_connectDeadline, &QTimer::timeout, this, [this] {
        LinkState::reportUnreachable();
        fail(u"Сервер базы данных не ответил за %1 с."_s.arg(connectTimeoutMs / 1000));
    });
}

ChangeListener::~ChangeListener()
{
    closeConnection();
}

void ChangeListener::start()
{
    m_wanted = true;
    if (m_state == State::Idle)
        connectNow();
}

void ChangeListener::connectNow()
{
    // start() can lead here while a retry is pending; stopping the timer keeps it from firing
    // later.
    m_retry.stop();
    if (m_state != State::Idle)
        return;
    QString error;
    const pq::Parameters parameters = pq::connectionParameters(m_settingsLine3, error);
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    const pq::ConnectArrays arrays(parameters);
    m_connection = PQconnectStartParams(arrays.keywords.data(), arrays.values.data(), 0);
    if (!m_connection || PQstatus(m_connection) == CONNECTION_BAD) {
        LinkState::reportUnreachable();
        fail(connectionError(m_connection));
        return;
    }
    m_state = State::Connecting;
    // libpq leaves the connection's timeout to a caller that does not block.
    m_connectDeadline.start(connectTimeoutMs);
    // libpq's rule: the first poll waits until the socket takes writing.
    watch(true);
}

void ChangeListener::watch(bool forWriting)
{
    const int socket = PQsocket(m_connection);
    if (socket != m_socket) {
        // libpq may try another address on a new socket.
        for (QSocketNotifier* notifier : { m_read, m_write }) {
            if (notifier) {
                // Deletion is deferred because this may run inside the notifier's own signal.
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        m_read = m_write = nullptr;
        m_socket = socket;
        if (socket < 0)
            return;
        m_read = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        m_write = new QSocketNotifier(socket, QSocketNotifier::Write, this);
        connect(m_read, &QSocketNotifier::activated, this, &ChangeListener::socketReady);
        connect(m_write, &QSocketNotifier::activated, this, &ChangeListener::socketReady);
    }
    // One direction is watched at a time: a socket is nearly always ready for writing, so a write
    // notifier left enabled would keep firing.
    if (m_read)
        m_read->setEnabled(!forWriting);
    if (m_write)
        m_write->setEnabled(forWriting);
}

void ChangeListener::socketReady()
{
    if (m_state == State::Connecting)
        pollConnection();
    else if (m_state != State::Idle)
        readInput();
}

void ChangeListener::pollConnection()
{
    switch (PQconnectPoll(m_connection)) {
    case PGRES_POLLING_FAILED:
        LinkState::reportUnreachable();
        fail(connectionError(m_connection));
        return;
    case PGRES_POLLING_OK:
        // The program's own probe: the lamp turns green again by itself.
        LinkState::reportReachable();
        subscribe();
        return;
    case PGRES_POLLING_WRITING:
        watch(true);
        return;
    default:
        watch(false);
        return;
    }
}

void ChangeListener::subscribe()
{
    const QByteArray channel = m_channel.toUtf8();
    // Quoting keeps the letter case of the channel name, which PostgreSQL would otherwise fold to
    // lower case.
    char* quoted = PQescapeIdentifier(m_connection, channel.constData(), size_t(channel.size()));
    if (!quoted) {
        fail(connectionError(m_connection));
        return;
    }
    const QByteArray statement = "LISTEN " + QByteArray(quoted);
    PQfreemem(quoted);
    if (!PQsendQuery(m_connection, statement.constData())) {
        fail(connectionError(m_connection));
        return;
    }
    m_state = State::Subscribing;
    watch(false);
}

void ChangeListener::readInput()
{
    if (!PQconsumeInput(m_connection) || PQstatus(m_connection) != CONNECTION_OK) {
        fail(connectionError(m_connection));
        return;
    }
    // PQgetResult would block while libpq is busy, so an incomplete reply waits for the next
    // socket event. The null after the last result ends the command, and only then does the state
    // become Listening.
    while (m_state == State::Subscribing && !PQisBusy(m_connection)) {
        PGresult* result = PQgetResult(m_connection);
        if (!result) {
            m_state = State::Listening;
            m_connectDeadline.stop();
            m_nextRetryMs = firstRetryMs;
            emit listening();
            break;
        }
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const QString error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
        if (!ok) {
            fail(error);
            return;
        }
    }
    // Notifications can arrive together with the reply to LISTEN, so the queue is drained here as
    // well. A payload of "42" is announced as 42; one that is not a whole number is dropped.
    while (PGnotify* notify = PQnotifies(m_connection)) {
        bool number = false;
        const qint64 id = QByteArray(notify->extra).toLongLong(&number);
        PQfreemem(notify);
        if (number)
            emit announced(id);
    }
}

void ChangeListener::fail(const QString& reason)
{
    closeConnection();
    if (m_wanted) {
        // The random factor from 0.8 to 1.2 keeps many clients from returning at the same moment
        // after an outage: a delay of 10000 ms becomes 8000 to 12000 ms. The doubling works on the
        // delay without the factor, and readInput resets it only once listening.
        const double spread = 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
        m_retry.start(int(m_nextRetryMs * spread));
        m_nextRetryMs = qMin(m_nextRetryMs * 2, longestRetryMs);
    }
    // Emitted last, so that a directly connected slot finds the connection closed and any retry
    // already armed.
    emit stopped(reason);
}

void ChangeListener::closeConnection()
{
    // The notifiers are switched off before PQfinish closes the socket they watch.
    for (QSocketNotifier* notifier : { m_read, m_write }) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_read = m_write = nullptr;
    m_socket = -1;
    m_state = State::Idle;
    m_connectDeadline.stop();
    if (m_connection) {
        PQfinish(m_connection);
        m_connection = nullptr;
    }
}

} // namespace db
