#include "db/command.h"
#include "db/connection.h"
#include "db/list_fetch.h"
#include "db/login.h"
#include "db/query.h"
#include "db/session.h"
#include "test_database.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Nothing another connection holds freezes the program: no workstation may
// take the locks the procedures wait for, and a command or a list that waits
// for a lock held elsewhere is refused in time, with a clear message, and
// stores nothing.
class TestLockWaits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void advisoryLocksAreNotForWorkstations_data();
    void advisoryLocksAreNotForWorkstations();
    void waitsForAHeldLockAreRefusedInTime();

private:
    // A psql of the database's owner that runs `sql` and then holds on
    // until it is killed; true once `held` (a query) answers t.
    bool holdElsewhere(const QString& sql, const QString& held);
    // Ends the holder and its server process, which would hold on otherwise.
    void release();

    TestDatabase m_db { u"lock_waits"_s, { u"users.sql"_s } };
    db::Session m_session;
    QProcess m_holder;
};

void TestLockWaits::initTestCase()
{
    QVERIFY2(m_db.isReady(), qPrintable(m_db.error()));
}

void TestLockWaits::cleanup()
{
    release();
    m_session.clear();
}

void TestLockWaits::release()
{
    m_db.scalar(u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                "WHERE datname = current_database() AND query = 'SELECT pg_sleep(600)'"_s);
    m_holder.kill();
    m_holder.waitForFinished();
}

bool TestLockWaits::holdElsewhere(const QString& sql, const QString& held)
{
    m_holder.start(u"psql"_s,
        { u"-X"_s, u"-q"_s, u"-d"_s, m_db.name(), u"-c"_s, u"BEGIN"_s, u"-c"_s, sql, u"-c"_s,
            u"SELECT pg_sleep(600)"_s });
    for (int i = 0; i < 200; ++i) {
        if (m_db.scalar(held) == u"t"_s)
            return true;
        QTest::qWait(50);
    }
    return false;
}

void TestLockWaits::advisoryLocksAreNotForWorkstations_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("session lock") << u"SELECT pg_advisory_lock(1)"_s;
    QTest::newRow("transaction lock") << u"SELECT pg_advisory_xact_lock(1)"_s;
    QTest::newRow("try, shared") << u"SELECT pg_try_advisory_lock_shared(1, 2)"_s;
    QTest::newRow("unlock all") << u"SELECT pg_advisory_unlock_all()"_s;
}

void TestLockWaits::advisoryLocksAreNotForWorkstations()
{
    QFETCH(QString, call);
    db::Connection connection;
    QVERIFY(connection.open(m_db.connectionString()));
    const db::QueryResult result = db::runQuery(connection, call);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(u"permission denied"_s), qPrintable(result.error));
}

void TestLockWaits::waitsForAHeldLockAreRefusedInTime()
{
    db::Connection connection(m_session);
    QVERIFY(connection.open(m_db.connectionString()));
    const db::LoginAnswer admin = db::registerUser(connection, u"admin"_s, u"admin-pw"_s);
    QVERIFY2(admin.accepted, qPrintable(admin.message));
    m_session.begin(connection, admin.session);
    const QString guest = m_db.scalar(u"SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'guest'"_s);

    // Another connection changes users and does not finish.
    QVERIFY(holdElsewhere(u"LOCK TABLE dbo.USERS IN ACCESS EXCLUSIVE MODE"_s,
        u"SELECT EXISTS (SELECT 1 FROM pg_locks WHERE relation = 'dbo.users'::regclass AND granted "
        "AND mode = 'AccessExclusiveLock')"_s));
    const db::CommandOutcome command = db::executeCommand(
        connection, u"Proc_Upd_USER"_s, { guest.toInt(), u"guest"_s, u"Иван"_s, u"Гостев"_s, 2, 1, admin.userId });
    QCOMPARE(command.kind, db::CommandOutcome::Kind::Failed);
    QCOMPARE(command.message, db::busyDatabaseText());

    // Either way a list comes.
    for (const db::FetchPath path : { db::FetchPath::Odbc, db::FetchPath::Libpq }) {
        db::ListFetch list(m_db.connectionString(), path);
        QSignalSpy finished(&list, &db::ListFetch::finished);
        list.start(u"SELECT * FROM dbo.V_USERS"_s, {});
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.at(0).at(0).toString(), db::busyDatabaseText());
    }

    release();
    QCOMPARE(m_db.scalar(u"SELECT U_ACCESS_ID FROM dbo.USERS WHERE U_LOGIN = 'guest'"_s), u"1"_s);
}

QTEST_MAIN(TestLockWaits)
#include "test_lock_waits.moc"
