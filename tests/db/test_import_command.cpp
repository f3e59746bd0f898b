/*
 * Runs the built veks-import binary as a child process against a test database and checks what an
 * administrator would notice: exit code, output and stored wagons. The run helper starts the
 * program in an empty home folder, feeds its standard input and collects the result, while
 * wagons() reads the table back as one text. Tests that expect nothing to be stored compare that
 * text before and after the run. The expected exit codes are 0 when every row is accepted, 1 when
 * some are refused and 2 when the import does not take place.
 */
#include "test_database.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// veks-import as an administrator runs it: the login and password on its
// standard input, the summary and the rows not stored on its output, and its
// exit code.
class TestImportCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each test function and before each row of its data, so the tests
    // do not depend on their order.
    void init();

    void usage_data();
    void usage();
    void dryRunStoresNothing();
    void importsAndSaysWhatWasRefused();
    void refusesTheLogin_data();
    void refusesTheLogin();

private:
    // What one run left behind. An exit of -1 means that the program did not start, did not end in
    // time or crashed; no test expects it, so such a run fails the comparison of exit codes.
    struct Run
    {
        int exit = -1;
        QString out;
        QString err;
    };
    // The default input is a login that may import, one line each for the login and the password,
    // so only tests about logging in pass their own.
    Run run(const QStringList& arguments, const QByteArray& input = "oper\noper-pw\n");
    static QString data(const QString& name) { return qEnvironmentVariable("VEKS_TEST_DATA") + u"/import/"_s + name; }
    // The whole table as one text in the order of the numbers, so one comparison shows any change
    // in these three columns. In SQL, joining with NULL gives NULL and string_agg leaves that out,
    // so a wagon with NULL in one of them does not appear.
    QString wagons()
    {
        return m_db.scalar(
            u"SELECT string_agg(W_NOMER || '/' || W_KEY_ACTIVE || '/' || W_COMMENT, ';' ORDER BY W_NOMER) "
            "FROM dbo.WAGONS"_s);
    }

    TestDatabase m_db { u"import_command"_s };
    QTemporaryDir m_home;
};

void TestImportCommand::initTestCase()
{
    QVERIFY2(m_db.isReady(), qPrintable(m_db.error()));
}

void TestImportCommand::init()
{
    QVERIFY2(m_db.reset({ u"users.sql"_s, u"wagons.sql"_s }), qPrintable(m_db.error()));
}

// Blocks until the program ends. Input is written in one go and the channel closed before the
// wait, and output is read after it, when it is complete.
TestImportCommand::Run TestImportCommand::run(const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    // No settings file of the user's: the data source to_VEKS, which leads to the test database.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, m_home.path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_home.path());
    process.start(QStringLiteral(VEKS_IMPORT_BINARY), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Gives the program the end of its input. Without it a run with too few lines, such as the one
    // with no password, could wait for the next line until the limit of two minutes.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    // The exit code means something only after a normal end, so a crash is reported as -1.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
}

// Rows where the import must not begin. Except for the help, which ends with 0, each expects 2 and
// a part of the message; the last two name a known catalog with a file that does not fit it.
void TestImportCommand::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("says");
    QTest::newRow("help") << QStringList { u"--help"_s } << 0 << u"usage: veks-import CATALOG FILE"_s;
    QTest::newRow("no file") << QStringList { u"wagons"_s } << 2 << u"Нужны справочник и файл."_s;
    QTest::newRow("unknown catalog") << QStringList { u"cars"_s, data(u"wagons-utf8.csv"_s) } << 2
                                     << u"Нет справочника «cars»."_s;
    QTest::newRow("unknown option") << QStringList { u"wagons"_s, data(u"wagons-utf8.csv"_s), u"--now"_s } << 2
                                    << u"Неизвестный параметр: --now"_s;
    QTest::newRow("empty file") << QStringList { u"wagons"_s, data(u"empty.csv"_s) } << 2 << u"Файл пуст."_s;
    QTest::newRow("another catalog") << QStringList { u"wagons"_s, data(u"wagontypes.csv"_s) } << 2
                                     << u"файл справочника «Типы цистерн», а не «Цистерны»"_s;
}

void TestImportCommand::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QString, says);
    const QString before = wagons();
    const Run result = run(arguments);
    QCOMPARE(result.exit, exit);
    // The text is looked for in both streams, so this test does not fix which of them carries it.
    QVERIFY2((result.out + result.err).contains(says), qPrintable(result.out + result.err));
    QCOMPARE(wagons(), before);
}

// The counts are those the real import of the same file gives in the next test, as both start from
// the same fixtures: 2 + 1 + 1 + 7 = 11 rows. The refused rows make the exit code 1 here too.
void TestImportCommand::dryRunStoresNothing()
{
    const QString before = wagons();
    const Run result = run({ u"wagons"_s, data(u"wagons-1251.csv"_s), u"--dry-run"_s });
    QCOMPARE(result.exit, 1);
    QVERIFY2(
        result.out.contains(u"Будет создано: 2, изменено: 1, без изменений: 1, отклонено: 7. Ничего не сохранено"_s),
        qPrintable(result.out));
    QVERIFY(result.out.contains(u"Строка 10 (51010049): Максимальный вес нетто больше максимального веса брутто!\n"_s));
    QVERIFY(result.out.contains(u"Строка 5 (50012340): Номер цистерны «50012340» введен некорректно"_s));
    QCOMPARE(wagons(), before);
}

// Two imports in a row on one database: the second works on what the first has stored, so its
// counts hold only in this order.
void TestImportCommand::importsAndSaysWhatWasRefused()
{
    QTemporaryDir folder;
    const QString refused = folder.filePath(u"refused.csv"_s);
    Run result = run({ u"wagons"_s, data(u"wagons-1251.csv"_s), u"--refused"_s, refused });
    QCOMPARE(result.exit, 1);
    QVERIFY2(
        result.out.contains(u"Создано: 2, изменено: 1, без изменений: 1, отклонено: 7."_s), qPrintable(result.out));
    QVERIFY(wagons().contains(u"51010007/1/новая; после покраски"_s));
    QVERIFY(wagons().contains(u"50012509/0/"_s));
    QFile file(refused);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Counts pairs of CR and LF: one for the header, seven for the rows and one more inside the
    // row that spans two lines.
    QCOMPARE(file.readAll().count("\r\n"), 9); // the header and seven rows, one of them of two lines

    // Every row accepted: 0; the login read from the option.
    result = run({ u"wagons"_s, data(u"wagons-utf8.csv"_s), u"--login"_s, u"oper"_s }, "oper-pw\n");
    QCOMPARE(result.exit, 0);
    QVERIFY2(
        result.out.contains(u"Создано: 1, изменено: 1, без изменений: 0, отклонено: 0."_s), qPrintable(result.out));
    QVERIFY(wagons().contains(u"52010006/1/Мазут, экспорт"_s));
}

void TestImportCommand::refusesTheLogin_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("says");
    // Only the program's own prefix is expected here, which leaves the words after it open.
    QTest::newRow("wrong password") << QByteArray("oper\nwrong\n") << u"veks-import: "_s;
    QTest::newRow("no password") << QByteArray("oper\n") << u"Не указаны логин и пароль."_s;
    // Here the refusal is about the right to change catalogs, not about the password.
    QTest::newRow("a guest") << QByteArray("guest\nguest-pw\n") << u"не разрешено изменять справочники"_s;
}

void TestImportCommand::refusesTheLogin()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, says);
    const QString before = wagons();
    const Run result = run({ u"wagons"_s, data(u"wagons-utf8.csv"_s) }, input);
    QCOMPARE(result.exit, 2);
    QVERIFY2(result.err.contains(says), qPrintable(result.err));
    QCOMPARE(wagons(), before);
}

// Supplies main with a QCoreApplication and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestImportCommand)
#include "test_import_command.moc"
