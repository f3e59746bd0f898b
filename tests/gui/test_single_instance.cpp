#include "work_folder.h"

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

private:
    void startProgram(QProcess& process);
    QString lockHolder() const;

    QTemporaryDir m_temp;
    WorkFolder m_folder;
};

void TestSingleInstance::startProgram(QProcess& process)
{
    m_folder.writeSettings({ u"c:"_s, u"reports"_s, u"no_such_data_source"_s });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A private temporary folder, so that the lock is this test's own.
    environment.insert(u"TMPDIR"_s, m_temp.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_folder.path());
    process.start(QStringLiteral(VEKS_BINARY), {});
    QVERIFY(process.waitForStarted());
}

// The process id recorded in the lock, or an empty text.
QString TestSingleInstance::lockHolder() const
{
    QFile lock(m_temp.path() + u"/veks-"_s + QString::number(::getuid()) + u".lock"_s);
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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
