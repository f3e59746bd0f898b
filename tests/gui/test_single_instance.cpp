/*
 * Runs the built program as a child process and judges it by its exit code, its output and the
 * process id written in its lock file. startProgram() gives each copy the same private runtime
 * folder, so that the copies compete for one lock, and lockHolder() is polled until the expected
 * id appears there. The folders live as long as the test object and a killed copy leaves its lock
 * behind, so tests that need the path free clear it themselves.
 */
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
    void lockThatCannotBeTakenStopsTheStart_data();
    void lockThatCannotBeTakenStopsTheStart();
    void libraryInTheStartFolderIsNotLoaded();

private:
    void startProgram(QProcess& process);
    QString lockHolder() const;

    QTemporaryDir m_runtime; // the user's private runtime folder
    QTemporaryDir m_shared; // the temporary folder all users share
    // The working folder of the started copies, with their settings file.
    WorkFolder m_folder;
};

// Returns once the process is running, because callers use processId() right away and it is 0
// before that. The settings name a data source that doesn't exist and the offscreen platform needs
// no display, so neither a database nor a screen is required.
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
    // Read while another process may be creating or writing it; a missing or unfinished file just
    // gives a text that doesn't match, and the caller's polling tries again.
    QFile lock(m_runtime.path() + u"/veks.lock"_s);
    if (!lock.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(lock.readLine()).trimmed();
}

void TestSingleInstance::secondCopyEndsAtOnce()
{
    QProcess first;
    startProgram(first);
    // The second copy must not start before this, or either of the two could win the lock.
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), QString::number(first.processId()), 20000);

    QProcess second;
    startProgram(second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // Finding a live copy is a normal end with code 0, unlike a lock that can't be taken, which
    // ends with code 1.
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    // The second copy must neither end the first nor take over its lock.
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
    // On Unix this is SIGKILL, which the program can't catch, so it has no chance to remove its
    // lock.
    crashed.kill();
    QVERIFY(crashed.waitForFinished());
    // Makes sure that the case is real: the lock still names the dead process when the next copy
    // starts.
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
    // No process id can be read from this one.
    QTest::newRow("empty lock file") << m_runtime.path() << u"veks.lock"_s << QByteArray();
    // This test's own process is alive, but holds no lock.
    QTest::newRow("lock naming a live process")
        << m_runtime.path() << u"veks.lock"_s << QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    // For user id 1000 the name is veks-1000.lock. The program has a runtime folder of its own, so
    // its lock must appear there whatever lies in the shared one.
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
    // Overwrites a lock that an earlier test may have left at the same path.
    QVERIFY(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
    planted.write(content);
    planted.close();

    QProcess program;
    startProgram(program);
    // The program must have written its own id in the runtime folder; staying alive alone would
    // not show that it holds the lock.
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), QString::number(program.processId()), 20000);
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    QVERIFY(program.waitForFinished());
    // Removed so that the next row starts with its own planted file alone.
    QFile::remove(planted.fileName());
}

void TestSingleInstance::lockThatCannotBeTakenStopsTheStart_data()
{
    QTest::addColumn<QString>("plant"); // what is put in the runtime folder's place
    QTest::newRow("a folder at the lock's path") << u"folder"_s;
    QTest::newRow("a dangling link at the lock's path") << u"link"_s;
    QTest::newRow("a runtime folder of another user") << u"foreign"_s;
}

// Anything but a live copy that keeps the lock from being taken stops the
// program with the reason; it never lets a second copy run.
void TestSingleInstance::lockThatCannotBeTakenStopsTheStart()
{
    QFETCH(QString, plant);
    const QString lock = m_runtime.path() + u"/veks.lock"_s;
    // A lock left by an earlier test would make creating the folder or the link fail.
    QFile::remove(lock);
    if (plant == u"foreign"_s && ::geteuid() != 0)
        QSKIP("only root can give the folder to another user");
    if (plant == u"folder"_s)
        QVERIFY(QDir().mkdir(lock));
    else if (plant == u"link"_s)
        QVERIFY(QFile::link(m_runtime.path() + u"/nowhere"_s, lock));
    else
        QCOMPARE(::chown(m_runtime.path().toLocal8Bit().constData(), 65534, 65534), 0);

    QProcess program;
    startProgram(program);
    QVERIFY(program.waitForFinished(20000));
    // Undone before the results are checked, since a failed check leaves the function at once and
    // later tests use the same folder. It runs for the other rows too, where the folder already
    // belongs to this user.
    QCOMPARE(::chown(m_runtime.path().toLocal8Bit().constData(), ::geteuid(), ::getegid()), 0);
    // One of these two calls fits what was planted: rmdir() takes the folder, remove() takes the
    // link itself. The other fails quietly, which doesn't matter.
    QDir().rmdir(lock);
    QFile::remove(lock);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // The reason goes to the error output, so a user who starts the program from a terminal sees
    // why it ended.
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(said.contains(u"the program does not start"_s), qPrintable(said));
}

// A library of the program's name in the folder it is started from is
// never loaded: no run path of the built programs names the current folder.
void TestSingleInstance::libraryInTheStartFolderIsNotLoaded()
{
    // The planted library creates the marker file from a constructor function, which runs as soon
    // as the library is loaded. No function of it has to be called for the test to notice.
    QTemporaryDir folder;
    const QString marker = folder.filePath(u"loaded"_s);
    QFile source(folder.filePath(u"planted.c"_s));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(QByteArray("#include <stdio.h>\n"
                            "__attribute__((constructor)) static void planted(void) {\n"
                            "    FILE* f = fopen(\"")
        + marker.toLocal8Bit() + "\", \"w\"); if (f) fclose(f); }\n");
    source.close();
    // The same source is built under both names, so loading either one leaves the marker. The test
    // needs a C compiler called cc on the search path.
    for (const char* library : { "libodbc.so.2", "libQt6Core.so.6" }) {
        QProcess cc;
        cc.start(u"cc"_s,
            { u"-shared"_s, u"-fPIC"_s, u"-o"_s, folder.filePath(QString::fromLatin1(library)), source.fileName() });
        QVERIFY(cc.waitForFinished(60000));
        QCOMPARE(cc.exitCode(), 0);
    }
    for (const QString& binary : { QStringLiteral(VEKS_BINARY), QStringLiteral(VEKS_REPORT_BINARY) }) {
        QProcess program;
        program.setWorkingDirectory(folder.path());
        // With this argument the program prints its version and ends by itself, which is enough,
        // since the libraries it is linked to are loaded before main().
        program.start(binary, { u"--version"_s });
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(program.readAllStandardOutput().contains(VEKS_VERSION), qPrintable(binary));
        QVERIFY2(!QFile::exists(marker), qPrintable(binary));
    }
}

// This process needs no windows of its own, so it runs without a GUI application object.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
