/*
 * Runs one set of tests twice over one database, once for each path of db::ListFetch, and compares
 * what arrives with Qt's own driver or with texts written out here. A fetch reports through
 * signals: columnsArrived starts a new row store, blockArrived appends to it, and finished carries
 * an error text that is empty on success. Tests that expect rows gather them this way and let the
 * event loop run until finished comes. Tests of cancelling and of lost connections also look into
 * pg_stat_activity over the database's own connection, to see what the server is really running.
 * Where the two paths differ by design, the expected value or a skip depends on m_path.
 */
#include "db/cells.h"
#include "db/connection.h"
#include "db/list_fetch.h"
#include "db/pq_parameters.h"
#include "db/prefix_condition.h"
#include "db/query.h"
#include "db/row.h"
#include "event_limit.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

// The list fetch against the real data source, on each path (the native ODBC
// handles, libpq): the same cells as Qt's own driver gives, its bound values,
// its connection strings, and how it ends early.
class TestListFetch : public QObject
{
    Q_OBJECT
public:
    // One database for both paths: the driver manager reads its data source
    // file once a process.
    TestListFetch(db::FetchPath path, TestDatabase& database)
        : m_path(path)
        , m_db(database)
    {
    }

private slots:
    void initTestCase();

    void sameTextsAsQtDriver_data();
    void sameTextsAsQtDriver();
    void documentedTexts();
    void boundValues_data();
    void boundValues();
    void keyedOrder_data();
    void keyedOrder();
    void keyedListIsOneSnapshot();
    void keyedListWithOneConnectionAllowed();
    void cancelStopsBothStatementsOfAKeyedList();
    void connectionStrings_data();
    void connectionStrings();
    void passwordFromPgpass();
    void libpqParameters_data();
    void libpqParameters();
    void refusedQuerySaysWhy();
    void errorWithoutWordsIsStillAnError();
    void serverErrorKeepsTheRowsThatArrived();
    void cancelStopsTheStatementOnTheServer();
    void cancelDoesNotWaitForTheServer();
    void newQueryWhileRowsArrive();
    void lostConnectionKeepsTheRowsThatArrived();
    void longListOutlastsTheStatementTimeout();

private:
    // The outcome of one fetch. Rows and error can both be filled, since rows that arrived before
    // a failure are kept.
    struct Fetched
    {
        db::RowStore rows;
        QString error;
    };
    // Every row of the query through a list fetch of that connection string.
    Fetched fetchAll(const QString& sql, const QVariantList& params = {}, const QString& connection = u"to_VEKS"_s);

    // The path under test, fixed for the object; main makes one object for each.
    const db::FetchPath m_path;
    TestDatabase& m_db;
};

namespace {

// Every kind of cell a list shows: NULL, empty, long Cyrillic texts (over the
// bound buffer and over its largest width), numbers with and without a
// fraction, integers, dates, date-times with and without a fraction, times.
const char* const cellsFixture = R"sql(
CREATE TABLE dbo.FETCH_CELLS (
    N integer PRIMARY KEY, T varchar, TX text, C varchar(8), R double precision, NU numeric(10, 2),
    SI smallint, I integer, BI bigint, F boolean, D date, TS timestamp, TZ timestamptz, TM time);
INSERT INTO dbo.FETCH_CELLS VALUES
    (1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (2, '', '', '', 72.6, 12.50, 3, -5, 9007199254740993, true, '2024-01-02',
     '2024-01-02 03:04:05.678', '2024-01-02 03:04:05.5+00', '13:14:15.5'),
    (3, repeat('Ж', 600), repeat('Щ', 3000), 'ЖЖЖЖЖЖЖЖ', 93500, 100, -32768, 2147483647, -1, false, '1999-12-31',
     '1999-12-31 23:59:59', '1999-12-31 23:59:59+00', '00:00:00'),
    (4, 'Ёлка «тест» ''"\', 'a' || chr(10) || 'b', '15-150Б', 0.25, -0.5, 0, 0, 0, NULL, '2025-06-30',
     '2025-06-30 00:00:00.000001', NULL, '23:59:59'),
    (5, 'x', 'y', 'z', 1e-7, 0, 1, 1, 1, true, '2025-01-01', '2025-01-01 12:00:00', NULL, NULL),
    (6, 'x', 'y', 'z', 1e20, 0, 1, 1, 1, true, '2025-01-01', '2025-01-01 12:00:00', NULL, NULL),
    (7, 'x', 'y', 'z', 123456.789, 0.01, 1, 1, 1, true, '2025-01-01', '2025-01-01 12:00:00', NULL, NULL);
GRANT SELECT ON dbo.FETCH_CELLS TO veks_user;
-- Texts that PostgreSQL quotes or escapes when it writes a row as one text,
-- each between cells that it does not.
CREATE TABLE dbo.FETCH_QUOTED (N integer PRIMARY KEY, T varchar, F boolean, A integer[], TS timestamp, L text);
INSERT INTO dbo.FETCH_QUOTED VALUES
    (1, 'a,b', true, '{1,2}', '2024-01-02 03:04:05', 'x'),
    (2, '(x)', false, '{}', NULL, ')'),
    (3, 'say "hi"', NULL, NULL, '2024-01-02 03:04:05.5', '"'),
    (4, 'back\slash\', true, '{3}', NULL, '\'),
    (5, 'NULL', false, NULL, NULL, '""'),
    (6, '', true, NULL, NULL, ''),
    (7, NULL, NULL, NULL, NULL, NULL),
    (8, '  blanks  ', true, NULL, NULL, ' '),
    (9, 'line' || chr(10) || 'next' || chr(13) || chr(9), false, NULL, NULL, ','),
    (10, '"(,)"\""', true, '{4}', '1999-12-31 23:59:59', 'Ж,"Щ" (\) ' || repeat('Ё', 700));
GRANT SELECT ON dbo.FETCH_QUOTED TO veks_user;
)sql";

// Returns false at the first difference and describes it, so a failed test names the row and
// column. Shape is compared first, then the kind of each column, then the cells, so that the
// indexes below are valid in both stores.
bool sameCells(const db::RowStore& fetched, const db::RowStore& expected, QString& difference)
{
    if (fetched.columnCount() != expected.columnCount() || fetched.rowCount() != expected.rowCount()) {
        difference = u"%1x%2 cells, Qt's driver %3x%4"_s.arg(fetched.rowCount())
                         .arg(fetched.columnCount())
                         .arg(expected.rowCount())
                         .arg(expected.columnCount());
        return false;
    }
    for (int column = 0; column < expected.columnCount(); ++column) {
        if (fetched.columns().at(column).kind != expected.columns().at(column).kind) {
            difference = u"kind of column %1"_s.arg(expected.columns().at(column).name);
            return false;
        }
        for (int row = 0; row < expected.rowCount(); ++row) {
            const db::Row got(fetched, row);
            const db::Row want(expected, row);
            // Stored number texts may differ in form (72.6, 72.599999999999994), not in value.
            const bool real = expected.columns().at(column).kind == db::CellKind::Real;
            // The shown text is compared in full, the stored text by its first 19 characters: that
            // is the length of 2024-01-02 03:04:05, so a fraction of a second kept by one side
            // only is no difference. Real numbers are compared by value instead of by stored text.
            if (fetched.displayText(row, column) != expected.displayText(row, column)
                || got.isNull(column) != want.isNull(column) || got.number(column) != want.number(column)
                || (!real && got.text(column).left(19) != want.text(column).left(19))
                || got.dateTime(column) != want.dateTime(column)) {
                difference = u"row %1, column %2: \"%3\", Qt's driver \"%4\""_s.arg(row).arg(
                    expected.columns().at(column).name, fetched.displayText(row, column).left(40),
                    expected.displayText(row, column).left(40));
                return false;
            }
        }
    }
    return true;
}

// A TCP port in front of the test cluster's socket that passes connections
// through but holds the cancel requests it receives until released, as a
// server out of reach never answers them; on a thread of its own, so that it
// serves whatever the test's thread does. After a minute it lets them go by
// itself, so that a cancel that waits for its request does not wait forever.
class HeldCancelProxy
{
public:
    // The thread must run before onItsThread is used, because that call waits for work done there.
    // When the constructor returns the server is listening and port() has its value, or 0 if
    // listening failed.
    explicit HeldCancelProxy(QString serverSocket)
        : m_socket(std::move(serverSocket))
    {
        m_thread.start();
        onItsThread([this] {
            m_server = new QTcpServer;
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
            m_server->listen(QHostAddress::LocalHost);
            m_port = m_server->serverPort();
            QTimer::singleShot(60000, m_server, [this] {
                // Recorded before the release, which sets the count back to 0. It stays false when
                // nothing was held, so the timer passing by itself is no sign of a blocked cancel.
                m_releasedByItself = m_held.load() > 0;
                releaseHeld();
            });
        });
    }
    // The server is deleted on the thread it lives on, together with the sockets that are its
    // children and the timer's callback bound to it; only then is the thread stopped.
    ~HeldCancelProxy()
    {
        onItsThread([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }
    // The callbacks hold this, so the object has to stay where it was made.
    HeldCancelProxy(const HeldCancelProxy&) = delete;
    HeldCancelProxy& operator=(const HeldCancelProxy&) = delete;

    // This and the two getters below read atomics, because the test's thread asks while the
    // proxy's thread writes.
    quint16 port() const { return m_port.load(); }
    // The cancel requests held now, and whether any was let go by the timeout.
    int held() const { return m_held.load(); }
    bool releasedByItself() const { return m_releasedByItself.load(); }
    // The held requests go on to the server.
    void release()
    {
        onItsThread([this] { releaseHeld(); });
    }

private:
    // A cancel request on its way. The client pointer turns null if the socket is deleted in the
    // meantime, which releaseHeld checks.
    struct Held
    {
        QPointer<QTcpSocket> client;
        QByteArray request;
    };

    // Runs the work on the proxy's thread and returns when it is done, so the work may use the
    // caller's variables by reference. Calling it from the proxy's own thread would deadlock,
    // which is why the timer above calls releaseHeld directly.
    template <class Work> void onItsThread(Work work)
    {
        QObject context;
        context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
    }

    // Takes every waiting connection and decides by its first eight bytes whether to hold it or
    // pass it on. Nothing is sent to the server before that decision.
    void accept()
    {
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            // Shared by the calls of the lambda below, since the eight bytes may come in several
            // pieces.
            auto first = std::make_shared<QByteArray>();
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, first] {
                // Reads no more than is still needed; with 3 bytes there it asks for 5. Later
                // bytes stay in the socket for readAll.
                first->append(client->read(8 - first->size()));
                if (first->size() < 8)
                    return;
                // The first look is over. If this handler stayed, the next bytes would find eight
                // already there and pass would open a second connection to the server.
                QObject::disconnect(client, &QTcpSocket::readyRead, nullptr, nullptr);
                // A cancel request: its length, 16, and the code 80877102.
                if (qFromBigEndian<quint32>(first->constData() + 4) == 80877102u) {
                    // Keeps what has come so far. Any remainder that arrives while the request is
                    // held waits in the socket's buffer, and pass sends it at its end.
                    m_heldRequests.push_back({ client, *first + client->readAll() });
                    ++m_held;
                    return;
                }
                // Everything else, such as an ordinary login, goes through at once with the bytes
                // already read.
                pass(client, *first + client->readAll());
            });
        }
    }

    // The connection goes on to the server both ways, its first bytes first.
    void pass(QTcpSocket* client, const QByteArray& first)
    {
        // A child of the client socket, so the two go away together.
        auto* server = new QLocalSocket(client);
        server->connectToServer(m_socket);
        // Waits on the proxy's thread, for five seconds at most; if the server cannot be reached
        // the client is closed.
        if (!server->waitForConnected(5000)) {
            client->close();
            return;
        }
        // Has to come before the handlers are connected and the rest is read, or the server would
        // get the stream out of order.
        server->write(first);
        QObject::connect(
            client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
        QObject::connect(
            server, &QLocalSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
        // A close on either side is handed to the other, so the server sees a client leave and the
        // client sees a connection ended by the server.
        QObject::connect(server, &QLocalSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        QObject::connect(client, &QTcpSocket::disconnected, server, &QLocalSocket::disconnectFromServer);
        // Bytes that arrived before the handler above was connected give no new readyRead for it,
        // so they are sent here.
        server->write(client->readAll());
    }

    // Runs on the proxy's thread only, through release() or the timer, so the list of requests
    // needs no lock.
    void releaseHeld()
    {
        for (const Held& held : m_heldRequests) {
            // A client that is gone by now is passed over.
            if (held.client)
                pass(held.client, held.request);
        }
        m_heldRequests.clear();
        m_held = 0;
    }

    const QString m_socket;
    QThread m_thread;
    QTcpServer* m_server = nullptr; // on the proxy's thread, as everything below but the counts
    std::vector<Held> m_heldRequests;
    std::atomic<int> m_held { 0 };
    std::atomic<bool> m_releasedByItself { false };
    std::atomic<quint16> m_port { 0 };
};

} // namespace

// Runs once for each path on the same database, so the tables are made only if they are not there
// yet. One script makes both, so looking for the first is enough.
void TestListFetch::initTestCase()
{
    QVERIFY2(m_db.isReady(), qPrintable(m_db.error()));
    if (m_db.scalar(u"SELECT to_regclass('dbo.FETCH_CELLS') IS NULL"_s) == u"t"_s)
        QVERIFY2(m_db.execute(QString::fromUtf8(cellsFixture)), qPrintable(m_db.error()));
}

// Uses a new ListFetch each time, so each call also makes its own connection. If the query is
// refused before its columns arrive, the rows keep no columns at all.
TestListFetch::Fetched TestListFetch::fetchAll(
    const QString& sql, const QVariantList& params, const QString& connection)
{
    Fetched fetched;
    db::ListFetch fetch(connection, m_path);
    connect(&fetch, &db::ListFetch::columnsArrived,
        [&fetched](const QList<db::ResultColumn>& columns) { fetched.rows = db::RowStore(columns); });
    // Moves the cells out of the shared block, so the block is used up by this one receiver.
    connect(&fetch, &db::ListFetch::blockArrived,
        [&fetched](const std::shared_ptr<db::RowStore>& block) { fetched.rows.appendBlock(std::move(*block)); });
    // The spy is set up before the start, so the end of even a very short fetch is recorded.
    QSignalSpy finished(&fetch, &db::ListFetch::finished);
    fetch.start(sql, params);
    // A fetch that never ends becomes an error text after a minute, and the test fails instead of
    // hanging.
    if (!finished.wait(60000)) {
        fetched.error = u"the fetch did not finish"_s;
        return fetched;
    }
    // The first argument of finished is the error text, empty on success.
    fetched.error = finished.at(0).at(0).toString();
    return fetched;
}

void TestListFetch::sameTextsAsQtDriver_data()
{
    // Each statement runs on both sides and needs a fixed order of rows, since cells are compared
    // by row number.
    QTest::addColumn<QString>("sql");
    QTest::newRow("every kind of cell") << u"SELECT * FROM dbo.FETCH_CELLS ORDER BY N"_s;
    QTest::newRow("texts quoted in a row's text") << u"SELECT * FROM dbo.FETCH_QUOTED ORDER BY N"_s;
    // Blocks of 1,000 and 10,000 rows; long texts make the buffers grow.
    QTest::newRow("long texts in many blocks")
        << u"SELECT i, repeat('Ж', i % 700) AS t, i * 0.5 AS r, CASE WHEN i % 3 <> 0 THEN i END AS n "
           "FROM generate_series(1, 12500) i"_s;
}

void TestListFetch::sameTextsAsQtDriver()
{
    QFETCH(QString, sql);
    // The expected cells come over a separate connection through Qt's driver and are read first,
    // so a mistake in the statement itself shows before the list fetch is tried.
    db::Connection connection;
    QVERIFY(connection.open(m_db.connectionString()));
    const db::QueryResult expected = db::runQuery(connection, sql);
    QVERIFY2(expected.ok, qPrintable(expected.error));

    const Fetched fetched = fetchAll(sql);
    QVERIFY2(fetched.error.isEmpty(), qPrintable(fetched.error));
    QString difference;
    QVERIFY2(sameCells(fetched.rows, expected.rows, difference), qPrintable(difference));
}

// Checks against texts written here, so a change that Qt's driver and the list fetch made alike
// would still be noticed. The columns are numbered as in this SELECT: T is 0, R 3, NU 4, TS 10, TZ
// 11 and TM 12.
void TestListFetch::documentedTexts()
{
    const Fetched fetched
        = fetchAll(u"SELECT T, TX, C, R, NU, SI, I, BI, F, D, TS, TZ, TM FROM dbo.FETCH_CELLS ORDER BY N"_s);
    QVERIFY2(fetched.error.isEmpty(), qPrintable(fetched.error));
    const db::RowStore& rows = fetched.rows;
    QCOMPARE(rows.rowCount(), 7);
    // The texts of one row as a user would see them.
    auto shown = [&rows](int row) {
        QStringList texts;
        for (int column = 0; column < rows.columnCount(); ++column)
            texts.append(rows.displayText(row, column));
        return texts;
    };
    // Comparing texts does not tell NULL from empty, as QString() equals an empty text, so the
    // loop after it asks isNull for every column.
    QCOMPARE(shown(0), QStringList(13, QString()));
    for (int column = 0; column < rows.columnCount(); ++column)
        QVERIFY(rows.isNull(0, column));
    // The shown text of TZ, column 11, depends on the session's time zone, so it is compared with
    // itself here, and its stored form is checked by length further down.
    QCOMPARE(shown(1),
        (QStringList { {}, {}, {}, u"72.6"_s, u"12.5"_s, u"3"_s, u"-5"_s, u"9007199254740993"_s, u"1"_s,
            u"02.01.2024"_s, u"02.01.2024 03:04:05"_s, shown(1).at(11), u"13:14:15"_s }));
    // An empty text is shown like NULL but must not be taken for it.
    QVERIFY(!rows.isNull(1, 0));
    QCOMPARE(rows.displayText(2, 0), QString(600, u'Ж'));
    QCOMPARE(rows.displayText(2, 1), QString(3000, u'Щ'));
    QCOMPARE(rows.displayText(2, 3), u"93500"_s);
    QCOMPARE(rows.displayText(2, 10), u"31.12.1999 23:59:59"_s);
    QCOMPARE(rows.displayText(3, 0), u"Ёлка «тест» '\"\\"_s);
    QCOMPARE(rows.displayText(3, 1), u"a\nb"_s);
    QCOMPARE(rows.displayText(3, 3), u"0.25"_s);
    QCOMPARE(rows.displayText(3, 4), u"-0.5"_s);
    QCOMPARE(rows.displayText(4, 3), u"1e-07"_s);
    QCOMPARE(rows.displayText(5, 3), u"1e+20"_s);
    QCOMPARE(rows.displayText(6, 3), u"123456.789"_s);
    // The stored texts that the row accessor and the searches rely on.
    QCOMPARE(rows.text(4, 3), u"0.0000001"_s);
    // The shown form may use an exponent, the stored one is written out: 1e20 is shown as 1e+20
    // and kept as 1 with twenty zeros.
    QCOMPARE(rows.text(5, 3), u"100000000000000000000"_s);
    // The column has two decimals and the fixture 12.50; the trailing zero is not kept.
    QCOMPARE(rows.text(1, 4), u"12.5"_s);
    QCOMPARE(rows.text(1, 10), u"2024-01-02 03:04:05.678"_s);
    QCOMPARE(rows.text(3, 10), u"2025-06-30 00:00:00.000001"_s);
    QCOMPARE(rows.text(1, 12), u"13:14:15"_s);
    // 19 characters of date and time and two for .5 make 21, whatever the time zone.
    QVERIFY2(rows.text(1, 11).size() == 21, qPrintable(rows.text(1, 11)));
    // The accessor gives whole seconds, though the stored text still has .678.
    QCOMPARE(db::Row(rows, 1).dateTime(10), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
}

// Each row is a condition with its values and the numbers N that it must find in the fixture. The
// types differ on purpose, as each kind of value is bound in its own way.
void TestListFetch::boundValues_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QList<int>>("found");
    const QString prefix = u"LEFT(C, ?) = ?"_s;
    QTest::newRow("Cyrillic text") << prefix << QVariantList { qint32(4), u"ЖЖЖЖ"_s } << QList<int> { 3 };
    // LEFT(C, 0) is an empty text in every row where C is not NULL, so all but row 1 match. Were
    // the empty QString bound as NULL, the comparison would match no row.
    QTest::newRow("empty text is not NULL")
        << prefix << QVariantList { qint32(0), QString() } << QList<int> { 2, 3, 4, 5, 6, 7 };
    QTest::newRow("16-bit integer") << prefix << QVariantList { qint16(1), u"z"_s } << QList<int> { 5, 6, 7 };
    // This is 2^53 + 1, which a double cannot hold; bound through one it would become
    // 9007199254740992 and find nothing.
    QTest::newRow("64-bit integer") << u"BI = ?"_s << QVariantList { qint64(9007199254740993) } << QList<int> { 2 };
    QTest::newRow("double") << u"R = ?"_s << QVariantList { 72.6 } << QList<int> { 2 };
    QTest::newRow("no row") << prefix << QVariantList { qint32(1), u"Ё"_s } << QList<int> {};
    // The search by the beginning of a text: LIKE's wildcards are the characters themselves.
    QTest::newRow("beginning") << db::prefixCondition(u"C"_s) << db::prefixParams(u"15-1"_s) << QList<int> { 4 };
    QTest::newRow("beginning with quotes and a backslash")
        << db::prefixCondition(u"T"_s) << db::prefixParams(u"Ёлка «тест» '\"\\"_s) << QList<int> { 4 };
    // As a wildcard the % would match each text that is not NULL.
    QTest::newRow("wildcards are literal") << db::prefixCondition(u"T"_s) << db::prefixParams(u"%"_s) << QList<int> {};
    // As a wildcard, 1_ would match 15-150Б in row 4.
    QTest::newRow("one-character wildcard is literal")
        << db::prefixCondition(u"C"_s) << db::prefixParams(u"1_"_s) << QList<int> {};
}

// The condition goes into the statement as text, its values only as parameters.
void TestListFetch::boundValues()
{
    QFETCH(QString, condition);
    QFETCH(QVariantList, params);
    QFETCH(QList<int>, found);
    const Fetched fetched = fetchAll(u"SELECT N FROM dbo.FETCH_CELLS WHERE "_s + condition + u" ORDER BY N"_s, params);
    QVERIFY2(fetched.error.isEmpty(), qPrintable(fetched.error));
    QList<int> numbers;
    for (int row = 0; row < fetched.rows.rowCount(); ++row)
        numbers.append(db::Row(fetched.rows, row).int32(0));
    QCOMPARE(numbers, found);
}

// Sizes on both sides of the first screen and up to many blocks, each with the first screen on the
// same connection and on one of its own. The list leaves out every seventh number, so 700 gives
// 600 rows and 1000 gives 858.
void TestListFetch::keyedOrder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("apart"); // the first screen over a connection of its own
    for (const bool apart : { false, true }) {
        const char* const how = apart ? ", first screen apart" : "";
        QTest::addRow("none%s", how) << 0 << apart;
        QTest::addRow("fewer than a first screen%s", how) << 700 << apart;
        QTest::addRow("a first screen of keys exactly%s", how) << 1000 << apart;
        QTest::addRow("many blocks%s", how) << 23456 << apart;
    }
}

// A list in the order of a key comes whole, in order and once each, where
// its first screen's keys come from a source holding more keys than the
// list has rows (every seventh of them is not in the list) and after a
// refused query on the same connection.
void TestListFetch::keyedOrder()
{
    QFETCH(int, rows);
    QFETCH(bool, apart);
    db::ListFetch fetch(m_db.connectionString(), m_path);
    if (apart)
        fetch.openAhead(true);
    db::RowStore fetched;
    connect(&fetch, &db::ListFetch::columnsArrived,
        [&fetched](const QList<db::ResultColumn>& columns) { fetched = db::RowStore(columns); });
    connect(&fetch, &db::ListFetch::blockArrived,
        [&fetched](const std::shared_ptr<db::RowStore>& block) { fetched.appendBlock(std::move(*block)); });
    QSignalSpy finished(&fetch, &db::ListFetch::finished);
    // Starts below the bound of 0 and runs five past the end, so the keys include some that the
    // condition has to drop and some that have no row. With 0 rows, keys 1 to 5 are there and the
    // list is still empty.
    const QString keys = u"generate_series(-5, %1) AS i"_s.arg(rows + 5);
    // A column that does not exist makes this one fail on the server; the list below then has to
    // work on the same fetch object.
    fetch.start(
        u"SELECT NOPE FROM dbo.FETCH_CELLS"_s, db::KeyedOrder { u"N > ?"_s, u"N"_s, u"dbo.FETCH_CELLS"_s }, { 0 });
    QVERIFY(finished.wait(eventLimit));
    // PostgreSQL folds the unquoted name to lower case, so the message has nope.
    QVERIFY2(finished.at(0).at(0).toString().contains(u"\"nope\""_s), qPrintable(finished.at(0).at(0).toString()));

    const QString list
        = u"SELECT i, 'строка ' || i FROM (SELECT i FROM generate_series(1, %1) AS i WHERE i % 7 <> 0) AS listed"_s.arg(
            rows);
    fetch.start(list, db::KeyedOrder { u"i > ?"_s, u"i"_s, keys }, { qint32(0) });
    QVERIFY(finished.wait(20000));
    // The spy keeps the end of the refused query as entry 0, so this one is entry 1.
    QCOMPARE(finished.at(1).at(0).toString(), QString());
    QList<int> expected;
    for (int i = 1; i <= rows; ++i) {
        if (i % 7 != 0)
            expected.append(i);
    }
    QCOMPARE(fetched.rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        // Compares by hand so that the message names the first wrong row; a missing, doubled or
        // misplaced key shows up here.
        if (fetched.text(row, 0) != QString::number(expected.at(row)))
            QFAIL(qPrintable(u"row %1 reads %2"_s.arg(row).arg(fetched.text(row, 0))));
    }
    // With no rows the expected list is empty and last() must not be called on it.
    if (rows > 0)
        QCOMPARE(fetched.text(expected.size() - 1, 1), u"строка %1"_s.arg(expected.last()));
}

namespace {

// The rows of a keyed list, as the window takes them.
struct KeyedRows
{
    // The handlers keep this, so the object must not be moved. Each start brings new columns and
    // thereby an empty store, so one object serves several fetches in turn; the spy, however,
    // keeps all the ends, and callers look at its last.
    explicit KeyedRows(db::ListFetch& fetch)
        : finished(&fetch, &db::ListFetch::finished)
    {
        QObject::connect(&fetch, &db::ListFetch::columnsArrived,
            [this](const QList<db::ResultColumn>& columns) { rows = db::RowStore(columns); });
        QObject::connect(&fetch, &db::ListFetch::blockArrived,
            [this](const std::shared_ptr<db::RowStore>& block) { rows.appendBlock(std::move(*block)); });
    }
    db::RowStore rows;
    QSignalSpy finished;
};

// The numbers 1 to `count` in column 0, in order, once each.
QString numberedProblem(const db::RowStore& rows, int count)
{
    // Comes first so that the loop below asks only for rows that exist.
    if (rows.rowCount() != count)
        return u"%1 rows"_s.arg(rows.rowCount());
    for (int row = 0; row < count; ++row) {
        if (rows.text(row, 0) != QString::number(row + 1))
            return u"row %1 reads %2"_s.arg(row).arg(rows.text(row, 0));
    }
    return {};
}

} // namespace

// The first screen of a keyed list and the rows after it come from one
// snapshot, also where they come over two connections: while every row's
// version goes up, transaction after transaction, each list shows one.
void TestListFetch::keyedListIsOneSnapshot()
{
    // The table is made anew because this test runs once for each path. Its 2,000 rows all start
    // at version 0.
    QVERIFY2(m_db.execute(u"DROP TABLE IF EXISTS dbo.FETCH_VERSIONS; "
                          "CREATE TABLE dbo.FETCH_VERSIONS (K integer PRIMARY KEY, V integer NOT NULL); "
                          "INSERT INTO dbo.FETCH_VERSIONS SELECT k, 0 FROM generate_series(1, 2000) AS k; "
                          "GRANT SELECT ON dbo.FETCH_VERSIONS TO veks_user"_s),
        qPrintable(m_db.error()));
    // Every turn of the loop raises V in all rows and commits, so each committed state has one
    // version throughout, and two versions in one list prove that it was read from two states. The
    // 60 seconds end the writer even if the test does not reach the line that stops it.
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The name by which the writer's connection is found and ended below.
    environment.insert(u"PGAPPNAME"_s, u"veks_version_writer"_s);
    writer.setProcessEnvironment(environment);
    writer.start(u"psql"_s,
        { u"-X"_s, u"-q"_s, u"-d"_s, m_db.name(), u"-c"_s,
            u"DO $$ DECLARE ends timestamptz := clock_timestamp() + interval '60 seconds'; BEGIN "
            "WHILE clock_timestamp() < ends LOOP UPDATE dbo.FETCH_VERSIONS SET V = V + 1; COMMIT; END LOOP; END $$"_s });
    QVERIFY(writer.waitForStarted());
    // Waits for a first committed change, so that the lists are read while the versions are
    // moving.
    QTRY_VERIFY_WITH_TIMEOUT(m_db.scalar(u"SELECT max(V) FROM dbo.FETCH_VERSIONS"_s).toInt() > 0, eventLimit);

    db::ListFetch fetch(m_db.connectionString(), m_path);
    fetch.openAhead(true);
    KeyedRows fetched(fetch);
    // Collected instead of failing at once, because a failed check returns from the function and
    // would skip stopping the writer.
    QString problem;
    // Several lists, as one alone might happen to be read between two updates.
    for (int turn = 0; turn < 10 && problem.isEmpty(); ++turn) {
        fetch.start(u"SELECT K, V FROM dbo.FETCH_VERSIONS"_s,
            db::KeyedOrder { u"K > ?"_s, u"K"_s, u"dbo.FETCH_VERSIONS"_s }, { qint32(0) });
        if (!fetched.finished.wait(20000) || !fetched.finished.last().at(0).toString().isEmpty()) {
            problem = u"the fetch did not end well"_s;
            break;
        }
        problem = numberedProblem(fetched.rows, 2000);
        for (int row = 1; row < fetched.rows.rowCount() && problem.isEmpty(); ++row) {
            // Row 0 gives the version that the other rows of this list must have; different turns
            // may show different ones.
            if (fetched.rows.text(row, 1) != fetched.rows.text(0, 1))
                problem = u"turn %1: row %2 of version %3, row 1 of %4"_s.arg(turn).arg(row + 1).arg(
                    fetched.rows.text(row, 1), fetched.rows.text(0, 1));
        }
    }
    // Ends the writer on the server; psql then loses its connection and exits, which the next line
    // waits for.
    m_db.execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                 "WHERE application_name = 'veks_version_writer'"_s);
    writer.waitForFinished();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A login that may hold one connection at a time still gets its keyed
// lists whole, in order, over that one.
void TestListFetch::keyedListWithOneConnectionAllowed()
{
    // Roles belong to the whole cluster and may be left from an earlier run, so the role is
    // created only if missing and given a new password each time.
    const QString password = QString::number(QRandomGenerator::global()->generate64(), 16);
    QVERIFY2(m_db.execute(u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'veks_one_connection') "
                          "THEN CREATE ROLE veks_one_connection LOGIN IN ROLE veks_user; END IF; END $$; "
                          "ALTER ROLE veks_one_connection CONNECTION LIMIT 1 PASSWORD '%1'"_s.arg(password)),
        qPrintable(m_db.error()));
    db::ListFetch fetch(u"DSN=to_VEKS;UID=veks_one_connection;PWD=%1"_s.arg(password), m_path);
    // Asks for the additional connection that the server refuses to this login; the list has to do
    // without it.
    fetch.openAhead(true);
    KeyedRows fetched(fetch);
    // The second turn shows that the fetch stays usable after that refusal.
    for (int turn = 0; turn < 2; ++turn) {
        fetch.start(u"SELECT i, current_user FROM generate_series(1, 3000) AS i"_s,
            db::KeyedOrder { u"i > ?"_s, u"i"_s, u"generate_series(1, 3000) AS i"_s }, { qint32(0) });
        QVERIFY(fetched.finished.wait(20000));
        QCOMPARE(fetched.finished.last().at(0).toString(), QString());
        const QString problem = numberedProblem(fetched.rows, 3000);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The user read from the last row shows that the list ran as the limited login and not as
        // the data source's own.
        QCOMPARE(fetched.rows.text(2999, 1), u"veks_one_connection"_s);
    }
}

// Cancelling a keyed list stops what its first screen runs and what the
// rows after it run, each on its connection.
void TestListFetch::cancelStopsBothStatementsOfAKeyedList()
{
    // Counts the running statements by a piece of their text. The counting statement contains the
    // same piece, so its own process is left out.
    const QString activeStatements
        = u"SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = 'active' "
          "AND query LIKE '%pg_sleep(CASE WHEN i = 3%' AND pid <> pg_backend_pid()"_s;
    db::ListFetch fetch(m_db.connectionString(), m_path);
    fetch.openAhead(true);
    KeyedRows fetched(fetch);
    // The third row sleeps for 300 seconds, far beyond the test's limits, so the statements can
    // end in time only by being cancelled.
    fetch.start(u"SELECT i, pg_sleep(CASE WHEN i = 3 THEN 300 ELSE 0 END) AS s FROM generate_series(1, 900) AS i"_s,
        db::KeyedOrder { u"i > ?"_s, u"i"_s, u"generate_series(1, 900) AS i"_s }, { qint32(0) });
    // Over libpq the first screen's rows and the whole list each sleep on
    // their connection; over ODBC the one statement does.
    const QString running = m_path == db::FetchPath::Libpq ? u"2"_s : u"1"_s;
    // Waits until the server is running them; a cancel sent earlier would not show that a running
    // statement stops.
    QTRY_COMPARE_WITH_TIMEOUT(m_db.scalar(activeStatements), running, eventLimit);
    fetch.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(m_db.scalar(activeStatements), u"0"_s, eventLimit);
    // The two rows before the sleeping one must not be delivered.
    QCOMPARE(fetched.rows.rowCount(), 0);
}

// Different ways of naming one data source, which must all lead to the same database.
void TestListFetch::connectionStrings_data()
{
    QTest::addColumn<QString>("connection");
    // The driver string is built from the data source file itself, so it stays right wherever the
    // test cluster listens.
    const QSettings source(qEnvironmentVariable("ODBCINI"), QSettings::IniFormat);
    QStringList driverString;
    for (const QString& key : { u"Driver"_s, u"Servername"_s, u"Port"_s, u"Database"_s, u"Username"_s })
        driverString.append(key + u'=' + source.value(u"to_VEKS/"_s + key).toString().trimmed());
    QTest::newRow("data-source name") << u"to_VEKS"_s;
    // The blanks around the string, the closing semicolon and an attribute that only the driver
    // knows must do no harm.
    QTest::newRow("DSN= with attributes") << u" DSN=to_VEKS;ReadOnly=0; "_s;
    QTest::newRow("driver string") << driverString.join(u';');
    QTest::newRow("libpq options") << u"DSN=to_VEKS;pqopt={application_name=veks_pqopt}"_s;
}

void TestListFetch::connectionStrings()
{
    QFETCH(QString, connection);
    // The count shows that the fixture is reached, the database name that it is the right
    // database.
    const Fetched fetched
        = fetchAll(u"SELECT count(*), current_database(), current_setting('application_name') FROM dbo.FETCH_CELLS"_s,
            {}, connection);
    QVERIFY2(fetched.error.isEmpty(), qPrintable(connection + u": "_s + fetched.error));
    QCOMPARE(fetched.rows.text(0, 0), u"7"_s);
    QCOMPARE(fetched.rows.text(0, 1), m_db.name());
    // Only that row sets an application name, so only there is it known.
    if (connection.contains(u"pqopt"_s))
        QCOMPARE(fetched.rows.text(0, 2), u"veks_pqopt"_s);
}

// A login whose password only ~/.pgpass holds, the data source naming none:
// both paths log in with it, and neither does without it.
void TestListFetch::passwordFromPgpass()
{
    // A fresh password for each run, so only the file written below can hold the right one.
    const QString password = QString::number(QRandomGenerator::global()->generate64(), 16);
    QVERIFY2(m_db.execute(u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'veks_password_login') "
                          "THEN CREATE ROLE veks_password_login LOGIN IN ROLE veks_user; END IF; END $$; "
                          "ALTER ROLE veks_password_login PASSWORD '%1'"_s.arg(password)),
        qPrintable(m_db.error()));
    QTemporaryDir home;
    QFile pgpass(home.filePath(u".pgpass"_s));
    QVERIFY(pgpass.open(QIODevice::WriteOnly));
    // The stars match any host, port and database, so the line applies wherever the login is used.
    pgpass.write(u"*:*:*:veks_password_login:%1\n"_s.arg(password).toUtf8());
    pgpass.close();
    // libpq ignores the file if the group or others may read it.
    QVERIFY(pgpass.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    // Kept because both fetches run with HOME changed, and the tests after this one need the real
    // one.
    const QByteArray realHome = qgetenv("HOME");
    const QString login = u"DSN=to_VEKS;UID=veks_password_login"_s;
    const QString sql = u"SELECT current_user, count(*) FROM dbo.FETCH_CELLS"_s;

    qputenv("HOME", home.path().toUtf8());
    const Fetched fetched = fetchAll(sql, {}, login);
    QVERIFY(pgpass.remove());
    // The same login once more with only the file gone. fetchAll connects anew each time, so the
    // first connection cannot serve this one.
    const Fetched refused = fetchAll(sql, {}, login);
    qputenv("HOME", realHome);
    QVERIFY2(fetched.error.isEmpty(), qPrintable(fetched.error));
    QCOMPARE(fetched.rows.text(0, 0), u"veks_password_login"_s);
    QCOMPARE(fetched.rows.text(0, 1), u"7"_s);
    QVERIFY(!refused.error.isEmpty());
    QCOMPARE(refused.rows.rowCount(), 0);
}

// Each row gives a connection string and the exact list of libpq options expected from it, order
// included. An empty list stands for a string that must be refused.
void TestListFetch::libpqParameters_data()
{
    QTest::addColumn<QString>("line3");
    QTest::addColumn<QStringList>("expected");
    const QSettings source(qEnvironmentVariable("ODBCINI"), QSettings::IniFormat);
    // Reads a value from the test's own data source, since host, port and user differ between test
    // runs.
    auto of = [&source](const QString& key) { return source.value(u"to_VEKS/"_s + key).toString().trimmed(); };
    // What every connection asks of TCP, in libpq's order of options.
    const QStringList watch { u"keepalives=1"_s, u"keepalives_idle=5"_s, u"keepalives_interval=2"_s,
        u"keepalives_count=3"_s, u"tcp_user_timeout=10000"_s };
    const QStringList dataSource = QStringList { u"host="_s + of(u"Servername"_s), u"port="_s + of(u"Port"_s),
        u"dbname="_s + m_db.name(), u"user="_s + of(u"Username"_s) }
        + watch + QStringList { u"client_encoding=UTF8"_s };
    // No password in the data source: libpq takes it from ~/.pgpass.
    QTest::newRow("data source") << u"to_VEKS"_s << dataSource;
    // The braces let a value contain a semicolon: {other;db} is the one name other;db. Host, port
    // and user still come from the data source, at places 0, 1 and 3, while the name at place 2 is
    // replaced.
    QTest::newRow("attributes win") << u"DSN=to_VEKS;Database={other;db};PWD=secret;SSLmode=require"_s
                                    << QStringList { dataSource.at(0), dataSource.at(1), u"dbname=other;db"_s,
                                           dataSource.at(3), u"password=secret"_s, u"sslmode=require"_s }
            + watch + QStringList { u"client_encoding=UTF8"_s };
    // The port from pqopt is expected before the TCP options and sslmode after them, though pqopt
    // names them the other way round.
    QTest::newRow("driver string, libpq options last")
        << u"Driver=PostgreSQL Unicode;Server=db.site;UID=disp1;pqopt={sslmode=verify-full port=6432}"_s
        << QStringList { u"host=db.site"_s, u"user=disp1"_s, u"port=6432"_s } + watch
            + QStringList { u"sslmode=verify-full"_s, u"client_encoding=UTF8"_s };
    // psqlODBC's own setting, as libpq names it; our idle time then stays out.
    QTest::newRow("psqlODBC's keepalive time")
        << u"Driver=PostgreSQL Unicode;Server=db.site;KeepaliveTime=30"_s
        << QStringList { u"host=db.site"_s, u"keepalives_idle=30"_s, u"keepalives_count=3"_s,
               u"tcp_user_timeout=10000"_s, u"client_encoding=UTF8"_s };
    // The quote is opened and not closed, so the options cannot be split.
    QTest::newRow("unreadable libpq options") << u"DSN=to_VEKS;pqopt={host='unclosed}"_s << QStringList {};
}

// Joins each pair as keyword=value, so that a difference reads like a connection string.
void TestListFetch::libpqParameters()
{
    QFETCH(QString, line3);
    QFETCH(QStringList, expected);
    QString error;
    QStringList got;
    for (const auto& [keyword, value] : db::pq::connectionParameters(line3, error))
        got.append(QString::fromUtf8(keyword + '=' + value));
    QCOMPARE(got, expected);
    // There must be an error text exactly where no options are expected, so a string cannot be
    // refused without words.
    QCOMPARE(error.isEmpty(), !expected.isEmpty());
}

// The server's own words must come through, and Qt's general text about a query not executed must
// not stand in their place.
void TestListFetch::refusedQuerySaysWhy()
{
    const Fetched fetched = fetchAll(u"SELECT N, NOPE FROM dbo.FETCH_CELLS"_s);
    QVERIFY2(fetched.error.contains(u"column \"nope\" does not exist"_s), qPrintable(fetched.error));
    QVERIFY2(!fetched.error.contains(u"No query has been executed"_s), qPrintable(fetched.error));
    // With the statement refused, no columns were announced and the store is as it was created.
    QCOMPARE(fetched.rows.columnCount(), 0);
}

// A failure is told by a non-empty text, so a driver that gives no words for
// one must still get a text.
void TestListFetch::errorWithoutWordsIsStillAnError()
{
    // Never run, so there is no server message to take the words from.
    const QSqlQuery unexecuted;
    QVERIFY(!db::lastErrorText(unexecuted).isEmpty());
}

void TestListFetch::serverErrorKeepsTheRowsThatArrived()
{
    const Fetched fetched = fetchAll(u"SELECT i, 10 / (i - 1500) FROM generate_series(1, 3000) i"_s);
    QVERIFY2(fetched.error.contains(u"division by zero"_s), qPrintable(fetched.error));
    // The ODBC path keeps the blocks that came whole, the stream every row.
    const int rows = fetched.rows.rowCount();
    // Row 1500 divides by zero, so 1,499 rows are good. libpq delivers them all; over ODBC the
    // first block of 1,000 is whole and the block with the error is lost.
    QCOMPARE(rows, m_path == db::FetchPath::Libpq ? 1499 : 1000);
    // Row n holds n, so the last one shows that none is missing before it.
    QCOMPARE(fetched.rows.text(rows - 1, 0), QString::number(rows));
}

void TestListFetch::cancelStopsTheStatementOnTheServer()
{
    const QString activeStatements
        = u"SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = 'active' "
          "AND query LIKE '%pg_sleep(30)%' AND pid <> pg_backend_pid()"_s;
    int arrived = 0;
    // Held by pointer so that the test can destroy it in the middle of a fetch at the end.
    auto fetch = std::make_unique<db::ListFetch>(m_db.connectionString(), m_path);
    // All three signals add to one counter, as a cancelled fetch must send none of them.
    connect(fetch.get(), &db::ListFetch::columnsArrived, [&arrived] { ++arrived; });
    connect(fetch.get(), &db::ListFetch::blockArrived, [&arrived] { ++arrived; });
    connect(fetch.get(), &db::ListFetch::finished, [&arrived] { ++arrived; });
    fetch->start(u"SELECT pg_sleep(30), 1"_s, {});
    QTRY_COMPARE_WITH_TIMEOUT(m_db.scalar(activeStatements), u"1"_s, eventLimit);

    fetch->cancel();
    // The fetch counts as ended as soon as cancel returns, before the server has been seen to
    // stop.
    QVERIFY(!fetch->isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(m_db.scalar(activeStatements), u"0"_s, eventLimit);
    QCOMPARE(arrived, 0);

    // The connection serves the next fetch, whose end the worker hands over
    // after anything of the cancelled one, so a late hand-over of it would
    // come first; a fetch under way does not hold up the destruction.
    QSignalSpy finished(fetch.get(), &db::ListFetch::finished);
    fetch->start(u"SELECT 1"_s, {});
    QVERIFY(finished.wait(eventLimit));
    QCOMPARE(finished.at(0).at(0).toString(), QString());
    fetch->start(u"SELECT pg_sleep(30), 1"_s, {});
    QTRY_COMPARE_WITH_TIMEOUT(m_db.scalar(activeStatements), u"1"_s, eventLimit);
    // Destroying a running fetch has to stop its statement too, which the server is asked about
    // next.
    fetch.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_db.scalar(activeStatements), u"0"_s, eventLimit);
}

// Cancelling returns at once also where the server does not answer the
// cancel request (it is held on its way), and the statement stops once the
// request goes through.
void TestListFetch::cancelDoesNotWaitForTheServer()
{
    if (m_path == db::FetchPath::Odbc)
        QSKIP("the ODBC driver's cancel is the driver's own");
    // The proxy leads to the cluster's local socket, whose file is named after the port within the
    // folder that PGHOST gives.
    HeldCancelProxy proxy(qEnvironmentVariable("PGHOST") + u"/.s.PGSQL."_s + qEnvironmentVariable("PGPORT"));
    QVERIFY(proxy.port() != 0);
    // 31 seconds keep this statement's text apart from the 30 of the test above.
    const QString activeStatements
        = u"SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state = 'active' "
          "AND query LIKE '%pg_sleep(31)%' AND pid <> pg_backend_pid()"_s;
    // The attributes override the data source's host and port, so both the connection and its
    // cancel request go through the proxy.
    db::ListFetch fetch(u"DSN=to_VEKS;Servername=127.0.0.1;Port=%1"_s.arg(proxy.port()), m_path);
    QSignalSpy finished(&fetch, &db::ListFetch::finished);
    fetch.start(u"SELECT pg_sleep(31), 1"_s, {});
    QTRY_COMPARE_WITH_TIMEOUT(m_db.scalar(activeStatements), u"1"_s, eventLimit);

    fetch.cancel();
    // A cancel that waited for an answer would return only after the proxy's minute was over, and
    // this flag would be set.
    QVERIFY2(!proxy.releasedByItself(), "the cancel waited for its request to be answered");
    // The request is sent independently of the return from cancel, so its arrival is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(proxy.held(), 1, eventLimit);
    // With the request held the statement must still run, which shows that the proxy really kept
    // it back.
    QCOMPARE(m_db.scalar(activeStatements), u"1"_s);
    proxy.release();
    QTRY_COMPARE_WITH_TIMEOUT(m_db.scalar(activeStatements), u"0"_s, eventLimit);

    // The connection serves the next fetch.
    fetch.start(u"SELECT 7"_s, {});
    QVERIFY(finished.wait(eventLimit));
    QCOMPARE(finished.last().at(0).toString(), QString());
}

void TestListFetch::newQueryWhileRowsArrive()
{
    db::ListFetch fetch(m_db.connectionString(), m_path);
    db::RowStore rows;
    int finishedCount = 0;
    connect(&fetch, &db::ListFetch::columnsArrived,
        [&rows](const QList<db::ResultColumn>& columns) { rows = db::RowStore(columns); });
    connect(&fetch, &db::ListFetch::blockArrived,
        [&rows](const std::shared_ptr<db::RowStore>& block) { rows.appendBlock(std::move(*block)); });
    connect(&fetch, &db::ListFetch::finished, [&finishedCount] { ++finishedCount; });
    // Enough rows for the fetch to be still under way when its first block is here.
    fetch.start(u"SELECT i, 'первый' FROM generate_series(1, 500000) i"_s, {});
    QTRY_VERIFY_WITH_TIMEOUT(rows.rowCount() > 0, eventLimit);
    QVERIFY(fetch.isRunning());

    fetch.start(u"SELECT i, 'второй' FROM generate_series(1, 1500) i"_s, {});
    // The first fetch is replaced and must not report an end, so one is all there may be.
    QTRY_COMPARE_WITH_TIMEOUT(finishedCount, 1, eventLimit);
    // The worker handed over what the first fetch still had on its way before
    // the second's end: whatever is still queued is delivered now.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(finishedCount, 1);
    // One late block of the first list would make this larger, and the text checked next would not
    // be that of the second.
    QCOMPARE(rows.rowCount(), 1500);
    QCOMPARE(rows.text(0, 1), u"второй"_s);
    QCOMPARE(rows.text(1499, 0), u"1500"_s);
}

void TestListFetch::lostConnectionKeepsTheRowsThatArrived()
{
    db::ListFetch fetch(m_db.connectionString(), m_path);
    db::RowStore rows;
    QString error;
    connect(&fetch, &db::ListFetch::columnsArrived,
        [&rows](const QList<db::ResultColumn>& columns) { rows = db::RowStore(columns); });
    connect(&fetch, &db::ListFetch::blockArrived,
        [&rows](const std::shared_ptr<db::RowStore>& block) { rows.appendBlock(std::move(*block)); });
    QSignalSpy finished(&fetch, &db::ListFetch::finished);
    // Row 20000 sleeps for 30 seconds, so the list cannot be complete when the connection is cut,
    // and no more than 19,999 rows can have come.
    fetch.start(u"SELECT i, pg_sleep(CASE WHEN i = 20000 THEN 30 ELSE 0 END) FROM generate_series(1, 30000) i"_s, {});
    QTRY_VERIFY_WITH_TIMEOUT(rows.rowCount() > 0, eventLimit);
    // The fetch's is the only connection to the database besides this one.
    QVERIFY(m_db.scalar(u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = "
                        "current_database() AND backend_type = 'client backend' AND pid <> pg_backend_pid()"_s)
                .toInt()
        >= 1);
    QVERIFY(finished.wait(eventLimit));
    QVERIFY(!finished.at(0).at(0).toString().isEmpty());
    const int arrived = rows.rowCount();
    // At least the first block of 1,000 and nothing from the sleeping row on; how many in between
    // depends on timing.
    QVERIFY2(arrived >= 1000 && arrived < 20000, qPrintable(QString::number(arrived)));
    QCOMPARE(rows.text(arrived - 1, 0), QString::number(arrived));

    // The next fetch connects anew.
    fetch.start(u"SELECT 2"_s, {});
    QVERIFY(finished.wait(eventLimit));
    QCOMPARE(finished.at(1).at(0).toString(), QString());
    // The new columns have replaced the store, so row 0 is the new answer and not the first row
    // kept from before.
    QCOMPARE(rows.text(0, 0), u"2"_s);
}

// The login's statement timeout bounds commands; a list streams for as long
// as its rows take to come.
void TestListFetch::longListOutlastsTheStatementTimeout()
{
    if (m_path == db::FetchPath::Odbc)
        QSKIP("a cursor's timeout counts for each block it fetches");
    // Six rows of 0.1 seconds take about 0.6 seconds, three times the timeout of 200 ms set here,
    // so the fetch ends well only if the timeout does not bound it.
    const Fetched fetched = fetchAll(u"SELECT i, pg_sleep(0.1) FROM generate_series(1, 6) i"_s, {},
        u"DSN=to_VEKS;pqopt={options=-cstatement_timeout=200}"_s);
    QVERIFY2(fetched.error.isEmpty(), qPrintable(fetched.error));
    QCOMPARE(fetched.rows.rowCount(), 6);
}

// The application object comes first, as the event loop needs it, and the database outlives both
// test objects. The failures of the two paths are added up, so the exit code is 0 only if both
// pass.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    TestDatabase database(u"list_fetch"_s);
    int failures = 0;
    for (const db::FetchPath path : { db::FetchPath::Odbc, db::FetchPath::Libpq }) {
        TestListFetch test(path, database);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
#include "test_list_fetch.moc"
