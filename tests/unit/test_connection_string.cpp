#include "db/connection_string.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Line 3 of the settings file as the QODBC driver must receive it, and as
// QODBC hands it on to the driver manager: it puts "DSN=" before a text that
// names neither a driver nor a server. The list fetch connects with the same.
class TestConnectionString : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void forQodbc_data();
    void forQodbc();
    void linkWatch_data();
    void linkWatch();
    void shownWithoutPassword_data();
    void shownWithoutPassword();

private:
    QTemporaryDir m_folder;
    const QString watch
        = u"keepalives=1 keepalives_idle=5 keepalives_interval=2 keepalives_count=3 tcp_user_timeout=10000"_s;
};

// Data sources of their own, read through the driver manager as the
// program reads them.
void TestConnectionString::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile ini(m_folder.filePath(u"odbc.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[plain]\nDriver = PostgreSQL Unicode\nServername = /run/pg\n"
              "[formation]\nDriver = PostgreSQL Unicode\n"
              "pqopt = host=db1,db2 port=5432,5432 target_session_attrs=read-write\n"
              "[slow_network]\nDriver = PostgreSQL Unicode\npqopt = host=db1 keepalives_idle=30\n"
              "[driver_keepalive]\nDriver = PostgreSQL Unicode\nServername = db1\nKeepaliveTime = 30\n");
    ini.close();
    qputenv("ODBCINI", ini.fileName().toLocal8Bit());
}

void TestConnectionString::forQodbc_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("handedOn");
    QTest::newRow("bare data-source name") << u"to_VEKS"_s << u"to_VEKS"_s << u"DSN=to_VEKS"_s;
    QTest::newRow("blanks and semicolons around it") << u"  to_VEKS ; "_s << u"to_VEKS"_s << u"DSN=to_VEKS"_s;
    QTest::newRow("DSN= alone") << u"DSN=to_VEKS"_s << u"to_VEKS"_s << u"DSN=to_VEKS"_s;
    QTest::newRow("DSN= with attributes, any case and blanks")
        << u"dsn = to_VEKS;Database=other;"_s << u"to_VEKS;Database=other"_s << u"DSN=to_VEKS;Database=other"_s;
    QTest::newRow("names its driver") << u"Driver=PostgreSQL Unicode;Servername=/run/pg;Database=veks"_s
                                      << u"Driver=PostgreSQL Unicode;Servername=/run/pg;Database=veks"_s
                                      << u"Driver=PostgreSQL Unicode;Servername=/run/pg;Database=veks"_s;
    QTest::newRow("names its server") << u"DSN=to_VEKS;Server=db.local"_s << u"DSN=to_VEKS;Server=db.local"_s
                                      << u"DSN=to_VEKS;Server=db.local"_s;
    QTest::newRow("a data source called like the keyword") << u"DSN=DSN"_s << u"DSN"_s << u"DSN=DSN"_s;
    // The last mention counts, so the data source cannot turn it off.
    QTest::newRow("turns server-side prepare off")
        << u"to_VEKS;UseServerSidePrepare=0"_s << u"to_VEKS;UseServerSidePrepare=0"_s
        << u"DSN=to_VEKS;UseServerSidePrepare=0"_s;
    QTest::newRow("turns the driver's logs on")
        << u"to_VEKS;CommLog=1;Debug=1"_s << u"to_VEKS;CommLog=1;Debug=1"_s << u"DSN=to_VEKS;CommLog=1;Debug=1"_s;
    QTest::newRow("empty") << QString() << QString() << u"DSN="_s;
}

void TestConnectionString::forQodbc()
{
    QFETCH(QString, line);
    QFETCH(QString, given);
    QFETCH(QString, handedOn);
    const QString forced = u";UseServerSidePrepare=1;CommLog=0;Debug=0;pqopt={"_s + watch + u'}';
    QCOMPARE(db::odbcConnectionString(line), given + forced);
    QCOMPARE(db::driverManagerConnectionString(line), handedOn + forced);
}

// The libpq options that every connection asks for, with those of the data
// source or line 3 after them (libpq takes the last mention); never one that
// psqlODBC's own keepalive settings contradict, which it refuses.
void TestConnectionString::linkWatch_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("pqopt");
    QTest::newRow("a data source without options") << u"plain"_s << watch;
    QTest::newRow("the nodes of a formation stay")
        << u"formation"_s << watch + u" host=db1,db2 port=5432,5432 target_session_attrs=read-write"_s;
    QTest::newRow("the data source's own keepalive wins")
        << u"DSN=slow_network"_s << watch + u" host=db1 keepalives_idle=30"_s;
    QTest::newRow("options of line 3 win over the data source's")
        << u"formation;pqopt={host=db3}"_s << watch + u" host=db3"_s;
    QTest::newRow("psqlODBC's keepalive setting")
        << u"driver_keepalive"_s << u"keepalives_count=3 tcp_user_timeout=10000"_s;
    QTest::newRow("psqlODBC's keepalive setting in line 3")
        << u"Driver=PostgreSQL Unicode;Server=db1;KeepaliveInterval=4"_s
        << u"keepalives_count=3 tcp_user_timeout=10000"_s;
}

void TestConnectionString::linkWatch()
{
    QFETCH(QString, line);
    QFETCH(QString, pqopt);
    const QString text = db::odbcConnectionString(line);
    QVERIFY2(text.endsWith(u";pqopt={"_s + pqopt + u'}'), qPrintable(text));
    // The driver manager gets the same, after the data source's name.
    QVERIFY(db::driverManagerConnectionString(line).endsWith(text));
}

// What a message and the log show of line 3: never a password.
void TestConnectionString::shownWithoutPassword_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("data-source name") << u"DSN=to_VEKS"_s << u"to_VEKS"_s;
    QTest::newRow("PWD, any case and blanks")
        << u"to_VEKS;Database=x; pwd = s3cret;UID=me"_s << u"to_VEKS;Database=x;UID=me"_s;
    QTest::newRow("Password in a driver string")
        << u"Driver=PostgreSQL Unicode;Servername=db;Password=s3cret"_s << u"Driver=PostgreSQL Unicode;Servername=db"_s;
    QTest::newRow("a name that only contains the word")
        << u"DSN=to_VEKS;PasswordFile=x"_s << u"to_VEKS;PasswordFile=x"_s;
    QTest::newRow("a password in braces, with a semicolon")
        << u"DSN=to_VEKS;PWD={ab;SECRET1};UID=me"_s << u"to_VEKS;UID=me"_s;
    QTest::newRow("a brace within braces")
        << u"DSN=to_VEKS;Password={a}};SECRET2};Port=5432"_s << u"to_VEKS;Port=5432"_s;
    QTest::newRow("pqopt's password") << u"DSN=to_VEKS;pqopt={password=SECRET3 target_session_attrs=read-write}"_s
                                      << u"to_VEKS;pqopt={target_session_attrs=read-write}"_s;
    QTest::newRow("pqopt's quoted password and sslpassword")
        << u"DSN=to_VEKS;pqopt={sslmode=require password = 'SE CR\\'ET4' sslpassword=SECRET5}"_s
        << u"to_VEKS;pqopt={sslmode=require}"_s;
}

void TestConnectionString::shownWithoutPassword()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(db::shownConnectionString(line), shown);
}

QTEST_APPLESS_MAIN(TestConnectionString)
#include "test_connection_string.moc"
