/*
 * Runs one query at a time over a libpq connection and turns its rows into canonical cells. After
 * open, send starts the query, awaitColumns waits for its first result and records the columns,
 * and fetch is then called until it reports the end or a failure. The first row arrives together
 * with the columns, so it waits in m_pending for the first fetch. m_running stays true until libpq
 * has handed out its closing null result, and until then the connection takes no new query; stop
 * and drain bring it there early.
 */
#include "pq_stream.h"

#include "db/driver_cells.h"
#include "db/query.h"

#include <libpq-fe.h>

#include <memory>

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

// Outside values as texts with the types the ODBC path binds them as; a text
// goes untyped, so the server takes the type its place asks for.
struct BoundValues
{
    // The pointers in values lead into the text at the same index, so texts must stay unchanged
    // until the query has been sent.
    std::vector<QByteArray> texts;
    std::vector<Oid> types;
    std::vector<const char*> values; // nullptr for NULL
};

// The three lists stay parallel, one entry for each parameter; type 0 leaves the choice to the
// server. A type outside the cases ends the loop with an error text and a half-filled bound, which
// send drops without sending anything.
QString bindValues(const QVariantList& params, BoundValues& bound)
{
    bound.texts.resize(std::size_t(params.size()));
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QVariant& param = params.at(i);
        QByteArray& text = bound.texts[std::size_t(i)];
        Oid type = 0;
        switch (param.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            bound.types.push_back(0);
            bound.values.push_back(nullptr);
            continue;
        case QMetaType::QString:
            // An empty text is sent as the empty text, never as NULL.
            text = param.toString().toUtf8();
            break;
        case QMetaType::Short:
            type = Int2Oid;
            text = QByteArray::number(param.toLongLong());
            break;
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            type = Int4Oid;
            text = QByteArray::number(param.toLongLong());
            break;
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            type = Int8Oid;
            text = QByteArray::number(param.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            type = Float8Oid;
            // 17 significant digits bring back the same double: 0.1 goes as 0.10000000000000001.
            text = QByteArray::number(param.toDouble(), 'g', 17);
            break;
        default:
            return u"Значение типа %1 не может быть параметром запроса."_s.arg(QString::fromLatin1(param.typeName()));
        }
        bound.types.push_back(type);
        bound.values.push_back(text.constData());
    }
    return {};
}

QString connectionError(const PGconn* connection)
{
    const QString text = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    return text.isEmpty() ? u"Соединение с базой данных прервано."_s : text;
}

} // namespace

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
    // For several statements in one string PQexec returns the last result, or that of the
    // statement that failed, after which the rest is not run, so one status speaks for all of
    // them.
    PGresult* result = PQexec(m_connection, sql);
    const QString error = PQresultStatus(result) == PGRES_COMMAND_OK ? QString() : resultError(result);
    PQclear(result);
    return error;
}

QString Stream::beginSnapshot()
{
    return command("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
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
    PQclear(m_pending);
    m_pending = nullptr;
    m_running = false;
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
    // The cancel object holds its own copy of what it needs to reach the server, so calling the
    // function does not touch the connection object. It is shared because a std::function can be
    // copied, and is freed with the last copy.
    std::shared_ptr<PGcancel> cancel(PQgetCancel(m_connection), &PQfreeCancel);
    return [cancel] {
        char error[256];
        if (cancel)
            PQcancel(cancel.get(), error, int(sizeof error));
    };
}

QString Stream::send(const QString& sql, const QVariantList& params)
{
    stop();
    m_columns.clear();
    m_kinds.clear();
    BoundValues bound;
    if (const QString error = bindValues(params, bound); !error.isEmpty())
        return error;
    const QByteArray text = numberedPlaceholders(sql).toUtf8();
    // The null lengths and formats and the final 0 mean text both ways. Single-row mode can be
    // chosen only here, after sending and before the first result is taken.
    if (!PQsendQueryParams(m_connection, text.constData(), int(bound.values.size()), bound.types.data(),
            bound.values.data(), nullptr, nullptr, 0)
        || !PQsetSingleRowMode(m_connection))
        return connectionError(m_connection);
    m_running = true;
    return {};
}

QString Stream::awaitColumns()
{
    PGresult* first = next();
    if (!first)
        return connectionError(m_connection);
    return describe(first);
}

QString Stream::describe(PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const QString error = resultError(result);
        PQclear(result);
        drain();
        return error;
    }
    for (int column = 0; column < PQnfields(result); ++column) {
        const Oid type = PQftype(result, column);
        m_columns.append({ QString::fromUtf8(PQfname(result, column)), kindOfType(type) });
        m_kinds.push_back({ kindOfType(type), type == BoolOid });
    }
    // A query without rows still gives a TUPLES_OK result that carries the columns; only a
    // single-tuple result has a row to keep. m_running stays true in either case, and a later
    // fetch reads the closing null.
    if (status == PGRES_SINGLE_TUPLE)
        m_pending = result;
    else
        PQclear(result);
    return {};
}

PGresult* Stream::next()
{
    if (!m_running)
        return nullptr;
    PGresult* result = PQgetResult(m_connection);
    if (!result)
        m_running = false;
    return result;
}

// Rows is reported when rows were taken, even if the result ended on the way; End comes with a
// later call that takes none. 250 rows fetched by 100 give blocks of 100, 100 and 50, then End.
// Rows appended before a failure stay in the block.
Stream::Fetched Stream::fetch(int rows, RowStore& block, QString& error)
{
    int taken = 0;
    if (m_pending) {
        appendRow(m_pending, block);
        PQclear(m_pending);
        m_pending = nullptr;
        ++taken;
    }
    while (taken < rows) {
        PGresult* result = next();
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE) {
            appendRow(result, block);
            PQclear(result);
            ++taken;
            continue;
        }
        if (status != PGRES_TUPLES_OK) {
            error = resultError(result);
            PQclear(result);
            drain();
            return Fetched::Failed;
        }
        // The empty TUPLES_OK result closes a single-row stream; the next turn reads the null
        // after it.
        PQclear(result);
    }
    if (taken > 0)
        return Fetched::Rows;
    return m_running ? Fetched::Rows : Fetched::End;
}

void Stream::appendRow(const PGresult* result, RowStore& block) const
{
    CellScratch scratch;
    // The columns recorded by describe set the number of cells, so awaitColumns must have run
    // first; a single-row result has its row at index 0.
    for (int column = 0; column < int(m_kinds.size()); ++column) {
        if (PQgetisnull(result, 0, column)) {
            block.appendNull();
            continue;
        }
        const QByteArrayView text(PQgetvalue(result, 0, column), PQgetlength(result, 0, column));
        const Column& kind = m_kinds[std::size_t(column)];
        if (kind.boolean)
            block.appendCell(text == "t" ? "1" : text == "f" ? "0" : text);
        else
            block.appendCell(canonicalCellText(kind.kind, text, scratch));
    }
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
    PQclear(m_pending);
    m_pending = nullptr;
    if (!m_running)
        return;
    // The order matters: once cancelled, the server ends the statement early, and drain throws
    // away the rows already on their way together with the cancellation error.
    canceller()();
    drain();
}

void Stream::drain()
{
    while (PGresult* result = next())
        PQclear(result);
}

QString numberedPlaceholders(const QString& sql)
{
    QString text;
    text.reserve(sql.size() + 16);
    int number = 0;
    // WHERE a = '?' AND b = ? AND c = ? becomes WHERE a = '?' AND b = $1 AND c = $2. A doubled
    // quote, as in 'it''s', reads as two quoted runs side by side, both copied. A copied run
    // leaves i on its last character, since the loop itself steps past it.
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
        } else if (c == u'?') {
            text += u'$' + QString::number(++number);
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace db::pq
