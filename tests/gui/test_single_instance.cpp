#include "work_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Starts the real program as a user would, twice and after a crash.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyEndsAtOnce();
    void lockOfCrashedCopyDoesNotBlock();
    void lockNotHeldDoesNotBlock_data();
    void lockNotHeldDoesNotBlock();

private:
    void startProgram(QProcess& process);
    QString lockHolder() const;

    QTemporaryDir m_runtime; // the user's private runtime folder
    QTemporaryDir m_shared; // the temporary folder all users share
    WorkFolder m_folder;
};

void TestSingleInstance::startProgram(QProcess& process)
{
    m_folder.writeSettings({ u"c:"_s, u"reports"_s, u"no_such_data_source"_s });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    environment.insert(u"TMPDIR"_s, m_shared.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_folder.path());
    process.start(QStringLiteral(VEKS_BINARY), {});
    QVERIFY(process.waitForStarted());
}

// The process id recorded in the lock, or an empty text.
QString TestSingleInstance::lockHolder() const
{
    QFile lock(m_runtime.path() + u"/veks.lock"_s);
    if (!lock.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(lock.readLine()).trimmed();
}

void TestSingleInstance::secondCopyEndsAtOnce()
{
    QProcess first;
    startProgram(first);
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), QString::number(first.processId()), 20000);

    QProcess second;
    startProgram(second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(lockHolder(), QString::number(first.processId()));

    first.kill();
    QVERIFY(first.waitForFinished());
}

void TestSingleInstance::lockOfCrashedCopyDoesNotBlock()
{
    QProcess crashed;
    startProgram(crashed);
    const QString crashedId = QString::number(crashed.processId());
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), crashedId, 20000);
    crashed.kill();
    QVERIFY(crashed.waitForFinished());
    QCOMPARE(lockHolder(), crashedId);

    QProcess next;
    startProgram(next);
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), QString::number(next.processId()), 20000);
    QCOMPARE(next.state(), QProcess::Running);
    next.kill();
    QVERIFY(next.waitForFinished());
}

void TestSingleInstance::lockNotHeldDoesNotBlock_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty lock file") << m_runtime.path() << u"veks.lock"_s << QByteArray();
    // This test's own process is alive, but holds no lock.
    QTest::newRow("lock naming a live process")
        << m_runtime.path() << u"veks.lock"_s << QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    QTest::newRow("lock in the shared temporary folder")
        << m_shared.path() << u"veks-"_s + QString::number(::getuid()) + u".lock"_s
        << QByteArray::number(QCoreApplication::applicationPid()) + "\nveks\nhost\n";
}

void TestSingleInstance::lockNotHeldDoesNotBlock()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFile planted(folder + u'/' + fileName);
    QVERIFY(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
    planted.write(content);
    planted.close();

    QProcess program;
    startProgram(program);
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), QString::number(program.processId()), 20000);
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished());
    QFile::remove(planted.fileName());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
