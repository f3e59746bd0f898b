#include "db/connection_string.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Line 3 of the settings file as the QODBC driver must receive it, and as
// QODBC hands it on to the driver manager: it puts "DSN=" before a text that
// names neither a driver nor a server. The list fetch connects with the same.
class TestConnectionString : public QObject
{
    Q_OBJECT
private slots:
    void forQodbc_data();
    void forQodbc();
    void shownWithoutPassword_data();
    void shownWithoutPassword();
};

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
    QTest::newRow("empty") << QString() << QString() << u"DSN="_s;
}

void TestConnectionString::forQodbc()
{
    QFETCH(QString, line);
    QFETCH(QString, given);
    QFETCH(QString, handedOn);
    const QString forced = u";UseServerSidePrepare=1"_s;
    QCOMPARE(db::odbcConnectionString(line), given + forced);
    QCOMPARE(db::driverManagerConnectionString(line), handedOn + forced);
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
