#include "pq_stream.h"

#include "db/driver_cells.h"
#include "db/query.h"

#include <QtEndian>

#include <libpq-fe.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace db::pq {

namespace {

// Type identifiers of the server's catalog (pg_type.oid).
enum TypeOid : Oid {
    BoolOid = 16,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
};

// The kinds that the ODBC driver's SQL types of these columns give, so that
// both paths read a column alike; a boolean is text, as the driver shows it.
CellKind kindOfType(Oid type)
{
    switch (type) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return CellKind::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return CellKind::Real;
    case TimestampOid:
    case TimestampTzOid:
        return CellKind::DateTime;
    case DateOid:
        return CellKind::Date;
    case TimeOid:
        return CellKind::Time;
    default:
        return CellKind::Text;
    }
}

// The SQL type an outside value is sent with, as the ODBC path binds it; a
// text has none, so that the server takes the type its place asks for, as
// for an untyped parameter.
const char* typeOfValue(int metaType)
{
    switch (metaType) {
    case QMetaType::Short:
        return "smallint";
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return "integer";
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return "bigint";
    case QMetaType::Double:
    case QMetaType::Float:
        return "double precision";
    default:
        return nullptr;
    }
}

// A cell of COPY's text format with its escapes undone, into `out`: the
// server writes a backslash before b, f, n, r, t, v for those control
// characters and before a backslash of the text.
void unescape(QByteArrayView cell, QByteArray& out)
{
    out.resize(0);
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c != '\\' || i + 1 == cell.size()) {
            out.append(c);
            continue;
        }
        switch (const char escaped = cell[++i]) {
        case 'b':
            out.append('\b');
            break;
        case 'f':
            out.append('\f');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case 't':
            out.append('\t');
            break;
        case 'v':
            out.append('\v');
            break;
        default:
            out.append(escaped);
        }
    }
}

// The first tab from `position` on, or `end`: eight bytes at a time, as
// every cell of a list is looked for so.
const char* nextTab(const char* position, const char* end)
{
    constexpr quint64 ones = 0x0101010101010101u;
    constexpr quint64 highs = 0x8080808080808080u;
    constexpr quint64 tabs = ones * quint64('\t');
    for (; end - position >= 8; position += 8) {
        // The first byte the lowest, so that no byte after a tab, where the
        // test below may be wrong, comes before it.
        const quint64 word = qFromLittleEndian<quint64>(position) ^ tabs;
        // A tab is now a zero byte, which sets its high bit here.
        if (const quint64 zeros = (word - ones) & ~word & highs)
            return position + std::countr_zero(zeros) / 8;
    }
    while (position != end && *position != '\t')
        ++position;
    return position;
}

QString connectionError(const PGconn* connection)
{
    const QString text = connection ? QString::fromUtf8(PQerrorMessage(connection)).trimmed() : QString();
    return text.isEmpty() ? u"Соединение с базой данных прервано."_s : text;
}

// How long a statement that was asked to stop may take to end, and its
// cancel request to come through, before the connection is given up: a
// server that does not answer holds up neither the list nor the next query.
constexpr std::chrono::seconds cancelBound(10);

} // namespace

// Wakes the stream's thread where it waits for the server: the statement is
// to stop. Shared with the cancellers handed out, so that none outlives it.
struct Stream::Wake
{
    Wake()
        : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }
    ~Wake()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;

    void signal() const
    {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
    }
    void clear() const
    {
        quint64 count = 0;
        [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
    }

    const int fd;
};

// A cancel request on its way to the server, sent from a thread of its own:
// libpq's cancel connects without a time limit, which a server out of reach
// may never answer.
struct Stream::Cancelling
{
    std::mutex mutex;
    std::condition_variable sent;
    bool finished = false;
    const std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
};

Stream::Stream()
    : m_wake(std::make_shared<Wake>())
{
}

Stream::~Stream()
{
    close();
}

QString Stream::open(const Parameters& parameters)
{
    close();
    const ConnectArrays arrays(parameters);
    m_connection = PQconnectdbParams(arrays.keywords.data(), arrays.values.data(), 0);
    if (!m_connection)
        return u"Нет памяти для соединения с базой данных."_s;
    // libpq hands out a connection object even when connecting failed; its error text has to be
    // read before close frees it.
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const QString error = connectionError(m_connection);
        close();
        return error;
    }
    // The forms the ODBC driver sets up too (dates as ISO text, floats that
    // read back exactly); a list's plan starts without compiling first. The
    // login's lock timeout stays, its statement timeout does not: a list's
    // statement lasts until its last row is in the grid, however long the
    // rows take to come, while the window goes on and closing it or querying
    // anew stops the statement.
    const QString error
        = command("SET DateStyle = ISO; SET extra_float_digits = 2; SET jit = off; SET statement_timeout = 0");
    if (!error.isEmpty())
        close();
    return error;
}

QString Stream::command(const char* sql)
{
    if (!readyForStatement())
        return connectionError(m_connection);
    if (!PQsendQuery(m_connection, sql))
        return connectionError(m_connection);
    return finishCommand();
}

QString Stream::finishCommand()
{
    QString error;
    while (PGresult* result = awaitResult()) {
        const ExecStatusType status = PQresultStatus(result);
        if (error.isEmpty() && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            error = resultError(result);
        PQclear(result);
    }
    if (error.isEmpty() && isLost())
        error = connectionError(m_connection);
    return error;
}

QString Stream::beginSnapshot(const QString& imported)
{
    QByteArray sql("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    if (!imported.isEmpty() && m_connection) {
        const QByteArray name = imported.toUtf8();
        char* quoted = PQescapeLiteral(m_connection, name.constData(), size_t(name.size()));
        if (!quoted)
            return connectionError(m_connection);
        sql += "; SET TRANSACTION SNAPSHOT ";
        sql += quoted;
        PQfreemem(quoted);
    }
    return command(sql.constData());
}

QString Stream::exportSnapshot(QString& name)
{
    name.clear();
    if (!readyForStatement() || !PQsendQuery(m_connection, "SELECT pg_export_snapshot()"))
        return connectionError(m_connection);
    QString error;
    while (PGresult* result = awaitResult()) {
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
            name = QString::fromUtf8(PQgetvalue(result, 0, 0));
        else if (error.isEmpty())
            error = resultError(result);
        PQclear(result);
    }
    if (error.isEmpty() && isLost())
        error = connectionError(m_connection);
    return error;
}

void Stream::endSnapshot()
{
    // The statement is stopped first, or ROLLBACK would have to wait until the rest of its rows
    // had been read.
    stop();
    // Also after a failure, so that the next query runs outside it.
    if (!isLost())
        command("ROLLBACK");
}

void Stream::close()
{
    m_running = false;
    m_held.clear();
    m_cancelling.reset();
    if (m_connection) {
        PQfinish(m_connection);
        m_connection = nullptr;
    }
}

bool Stream::isLost() const
{
    return !m_connection || PQstatus(m_connection) != CONNECTION_OK;
}

std::function<void()> Stream::canceller() const
{
    return [wake = m_wake] { wake->signal(); };
}

void Stream::cancelStatement()
{
    if (m_cancelling || !m_connection)
        return;
    auto cancelling = std::make_shared<Cancelling>();
    std::shared_ptr<PGcancel> request(PQgetCancel(m_connection), &PQfreeCancel);
    std::thread([cancelling, request] {
        char error[256];
        if (request)
            PQcancel(request.get(), error, int(sizeof error));
        const std::lock_guard lock(cancelling->mutex);
        cancelling->finished = true;
        cancelling->sent.notify_all();
    }).detach();
    m_cancelling = std::move(cancelling);
}

bool Stream::readyForStatement()
{
    if (m_cancelling) {
        // A late cancel request would stop the next statement instead.
        std::unique_lock lock(m_cancelling->mutex);
        const bool sent = m_cancelling->sent.wait_until(
            lock, m_cancelling->since + cancelBound, [this] { return m_cancelling->finished; });
        lock.unlock();
        m_cancelling.reset();
        if (!sent)
            close();
    }
    // A stop asked for an earlier statement is no longer this one's.
    m_wake->clear();
    return m_connection != nullptr;
}

bool Stream::waitForInput()
{
    if (!m_connection)
        return false;
    int timeout = -1;
    if (m_cancelling) {
        const auto left = m_cancelling->since + cancelBound - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            close();
            return false;
        }
        timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1;
    }
    pollfd ready[2] = { { PQsocket(m_connection), POLLIN, 0 }, { m_wake->fd, POLLIN, 0 } };
    if (poll(ready, 2, timeout) < 0 && errno != EINTR)
        return false;
    if (ready[1].revents & POLLIN) {
        m_wake->clear();
        cancelStatement();
    }
    return ready[0].revents == 0 || PQconsumeInput(m_connection);
}

PGresult* Stream::awaitResult()
{
    while (m_connection && PQisBusy(m_connection)) {
        if (!waitForInput())
            return nullptr;
    }
    return m_connection ? PQgetResult(m_connection) : nullptr;
}

int Stream::readCopy(char** line)
{
    for (;;) {
        const int length = PQgetCopyData(m_connection, line, 1);
        if (length != 0)
            return length;
        if (!waitForInput())
            return -2;
    }
}

QString Stream::literals(const QVariantList& params, std::vector<QByteArray>& texts) const
{
    texts.clear();
    for (const QVariant& param : params) {
        const int type = param.typeId();
        if (type == QMetaType::UnknownType || type == QMetaType::Nullptr) {
            texts.emplace_back("NULL");
            continue;
        }
        const char* sqlType = typeOfValue(type);
        QByteArray text;
        if (type == QMetaType::QString)
            text = param.toString().toUtf8(); // an empty text is the empty text, never NULL
        else if (type == QMetaType::Double || type == QMetaType::Float)
            text = QByteArray::number(param.toDouble(), 'g', 17);
        else if (sqlType)
            text = QByteArray::number(param.toLongLong());
        else
            return u"Значение типа %1 не может быть параметром запроса."_s.arg(QString::fromLatin1(param.typeName()));
        char* quoted = PQescapeLiteral(m_connection, text.constData(), size_t(text.size()));
        if (!quoted)
            return connectionError(m_connection);
        texts.emplace_back(quoted);
        PQfreemem(quoted);
        if (sqlType)
            texts.back() += QByteArray("::") + sqlType;
    }
    return {};
}

QString Stream::describeStatement(const QByteArray& statement)
{
    if (!PQsendPrepare(m_connection, "", statement.constData(), 0, nullptr))
        return connectionError(m_connection);
    if (QString error = finishCommand(); !error.isEmpty())
        return error;
    if (!PQsendDescribePrepared(m_connection, ""))
        return connectionError(m_connection);
    PGresult* described = awaitResult();
    if (!described)
        return connectionError(m_connection);
    QString error;
    if (PQresultStatus(described) != PGRES_COMMAND_OK) {
        error = resultError(described);
    } else {
        for (int column = 0; column < PQnfields(described); ++column) {
            const Oid type = PQftype(described, column);
            m_columns.append({ QString::fromUtf8(PQfname(described, column)), kindOfType(type) });
            m_kinds.push_back({ kindOfType(type), type == BoolOid });
        }
    }
    PQclear(described);
    const QString rest = finishCommand();
    return error.isEmpty() ? rest : error;
}

QString Stream::writeStatement(const QString& sql, const QVariantList& params)
{
    stop();
    m_statement.clear();
    if (!readyForStatement())
        return connectionError(m_connection);
    std::vector<QByteArray> values;
    if (const QString error = literals(params, values); !error.isEmpty())
        return error;
    m_statement = withLiterals(sql, values).toUtf8();
    return {};
}

QString Stream::describe(const QString& sql, const QVariantList& params)
{
    m_columns.clear();
    m_kinds.clear();
    if (const QString error = writeStatement(sql, params); !error.isEmpty())
        return error;
    return describeStatement(m_statement);
}

QString Stream::send(const QString& sql, const QVariantList& params, bool sameColumns)
{
    const QString error = sameColumns && !m_columns.isEmpty() ? writeStatement(sql, params) : describe(sql, params);
    if (!error.isEmpty())
        return error;
    if (!PQsendQuery(m_connection, "COPY (" + m_statement + ") TO STDOUT"))
        return connectionError(m_connection);
    m_running = true;
    m_copying = false;
    return {};
}

QString Stream::awaitColumns()
{
    PGresult* started = awaitResult();
    if (!started) {
        m_running = false;
        return connectionError(m_connection);
    }
    const ExecStatusType status = PQresultStatus(started);
    m_copying = status == PGRES_COPY_OUT;
    const QString error = m_copying ? QString() : resultError(started);
    PQclear(started);
    if (!error.isEmpty())
        drain();
    return error;
}

Stream::Fetched Stream::fetch(int rows, RowStore& block, QString& error)
{
    if (!m_running)
        return Fetched::End;
    int taken = 0;
    if (!m_held.isEmpty()) {
        const bool whole = appendLine(m_held, block);
        m_held.clear();
        if (!whole) {
            error = u"Строка результата не соответствует его столбцам."_s;
            stop();
            return Fetched::Failed;
        }
        ++taken;
    }
    for (; taken < rows; ++taken) {
        char* line = nullptr;
        const int length = readCopy(&line);
        if (length <= 0)
            return endOfRows(taken, error);
        const bool whole = appendLine(QByteArrayView(line, length), block);
        PQfreemem(line);
        if (whole)
            continue;
        error = u"Строка результата не соответствует его столбцам."_s;
        stop();
        return Fetched::Failed;
    }
    return Fetched::Rows;
}

Stream::Fetched Stream::skipThrough(int column, qint64 last, QString& error)
{
    if (!m_running)
        return Fetched::End;
    for (;;) {
        char* line = nullptr;
        const int length = readCopy(&line);
        if (length <= 0)
            return endOfRows(0, error);
        const char* position = line;
        const char* const end = line + length;
        for (int skipped = 0; skipped < column && position != end; ++skipped) {
            const char* const tab = nextTab(position, end);
            position = tab == end ? end : tab + 1;
        }
        QByteArrayView key(position, nextTab(position, end) - position);
        if (key.endsWith('\n'))
            key.chop(1);
        bool number = false;
        const qint64 value = key.toLongLong(&number);
        // A key that is no number (NULL comes last) is after every number.
        if (!number || value > last) {
            m_held = QByteArray(line, length);
            PQfreemem(line);
            return Fetched::Rows;
        }
        PQfreemem(line);
    }
}

Stream::Fetched Stream::endOfRows(int taken, QString& error)
{
    m_copying = false;
    PGresult* result = awaitResult();
    const bool completed = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!completed)
        error = result ? resultError(result) : connectionError(m_connection);
    PQclear(result);
    drain();
    if (!completed)
        return Fetched::Failed;
    return taken > 0 ? Fetched::Rows : Fetched::End;
}

bool Stream::appendLine(QByteArrayView line, RowStore& block)
{
    if (line.endsWith('\n'))
        line.chop(1);
    const std::size_t columns = m_kinds.size();
    if (m_cells.size() != columns) {
        m_cells.resize(columns);
        m_unescaped.resize(columns);
        m_scratch.resize(columns);
    }
    // Most rows hold no escape at all.
    const bool escapes = std::memchr(line.data(), '\\', std::size_t(line.size())) != nullptr;
    const char* position = line.data();
    const char* const end = position + line.size();
    for (std::size_t column = 0; column < columns; ++column) {
        const char* const cellEnd = nextTab(position, end);
        if ((column + 1 < columns) != (cellEnd != end))
            return false;
        QByteArrayView text(position, cellEnd - position);
        position = cellEnd + 1;
        RowStore::Cell& cell = m_cells[column];
        cell.null = text.size() == 2 && text[0] == '\\' && text[1] == 'N';
        if (cell.null) {
            cell.text = {};
            continue;
        }
        if (escapes && std::memchr(text.data(), '\\', std::size_t(text.size()))) {
            unescape(text, m_unescaped[column]);
            text = m_unescaped[column];
        }
        const Column& kind = m_kinds[column];
        if (kind.boolean && text.size() == 1)
            text = text[0] == 't' ? "1" : text[0] == 'f' ? "0" : text;
        else if (kind.kind != CellKind::Text && kind.kind != CellKind::Integer)
            text = canonicalCellText(kind.kind, text, m_scratch[column]);
        cell.text = text;
    }
    block.appendRow(m_cells.data());
    return true;
}

QString Stream::resultError(const PGresult* result) const
{
    // A lock that was not granted in time, or a statement stopped on the
    // server's side, as the ODBC path says it.
    const char* const state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (state && (qstrcmp(state, "55P03") == 0 || qstrcmp(state, "57014") == 0))
        return busyDatabaseText();
    // For a null result libpq gives neither a state nor a message, and the connection's own text
    // is used.
    const QString text = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    return text.isEmpty() ? connectionError(m_connection) : text;
}

void Stream::stop()
{
    if (!m_running)
        return;
    cancelStatement();
    drain();
}

void Stream::drain()
{
    // A statement sent whose start was not awaited: its first result tells
    // whether rows come.
    if (m_running && !m_copying && m_connection) {
        PGresult* started = awaitResult();
        m_copying = started && PQresultStatus(started) == PGRES_COPY_OUT;
        PQclear(started);
    }
    // The rows still on their way, then the results up to the last.
    char* line = nullptr;
    while (m_copying && m_connection && readCopy(&line) > 0)
        PQfreemem(line);
    m_copying = false;
    while (PGresult* result = awaitResult()) {
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        // A COPY that a failed connection left half read gives no end.
        if (status == PGRES_COPY_OUT || status == PGRES_COPY_IN || status == PGRES_COPY_BOTH)
            break;
    }
    m_held.clear();
    m_running = false;
}

QString withLiterals(const QString& sql, const std::vector<QByteArray>& literals)
{
    QString text;
    text.reserve(sql.size() + 16);
    std::size_t next = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype close = sql.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? sql.size() : close + 1;
            text += sql.mid(i, end - i);
            i = end - 1;
        } else if (c == u'-' && sql.mid(i, 2) == u"--"_s) {
            const qsizetype lineEnd = sql.indexOf(u'\n', i);
            const qsizetype end = lineEnd < 0 ? sql.size() : lineEnd;
            text += sql.mid(i, end - i);
            i = end - 1;
        } else if (c == u'?' && next < literals.size()) {
            text += QString::fromUtf8(literals[next++]);
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace db::pq
