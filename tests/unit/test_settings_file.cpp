/*
 * Runs app::loadSettings on a folder made for each case and checks the report program's folder,
 * the report folder and the connection text it leaves in a Module1. The cases cover a missing
 * file, a present one, a FIFO under the file's name and a file that is too large. Each case makes
 * its WorkFolder first, then resets the state with the start-up folder, then loads. Most of them
 * take that folder from the current path and expect results under folder.path(), so they rely on
 * WorkFolder making its folder the current one.
 */
#include "app/settings.h"
#include "core/settings_file.h"
#include "module1/module1.h"
#include "work_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void missingFileIsCreated();
    void presentFileIsRead_data();
    void presentFileIsRead();
    void fifoIsNotRead();
    void fileTooLargeIsRefused();
};

namespace {

// A file that can't be opened gives the same empty array as an empty file, so a check against
// empty content doesn't prove that the file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestSettingsFile::missingFileIsCreated()
{
    WorkFolder folder;
    Module1 state;
    state.reset(QDir::currentPath());
    app::loadSettings(state);

    // The report program is looked for beside the running program.
    const QString toolDir = QCoreApplication::applicationDirPath();
    // The created file holds the three defaults in the order in which they are read back, each
    // line ended by CR LF, in the local 8-bit encoding.
    const QString expected = toolDir + u"\r\n"_s + folder.path() + u"/Reports\r\nto_VEKS\r\n"_s;
    QCOMPARE(readAll(folder.path() + u"/Project_VEKS.INI"_s), expected.toLocal8Bit());
    QCOMPARE(state.ReportToolDir, toolDir);
    QCOMPARE(state.ReportDir, folder.path() + u"/Reports"_s);
    QCOMPARE(state.DbConnectionString, u"to_VEKS"_s);
}

void TestSettingsFile::presentFileIsRead_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("toolDir");
    QTest::addColumn<QString>("reportDir");
    QTest::addColumn<QString>("connection");
    // "<start>" stands for the start-up folder, "<program>" for the program's.
    QTest::newRow("three lines") << u"Project_VEKS.INI"_s << QByteArray("/opt/fr\r\n/srv/rep\r\nto_SITE\r\n")
                                 << u"/opt/fr"_s << u"/srv/rep"_s << u"to_SITE"_s;
    // The second line begins with a space and a tab: the space goes, the tab stays as part of the
    // value.
    QTest::newRow("spaces trimmed, tabs kept")
        << u"Project_VEKS.INI"_s << QByteArray("  /opt/fr  \r\n \t/srv/rep \r\n   DSN=to_VEKS;Database=x  \r\n")
        << u"/opt/fr"_s << u"\t/srv/rep"_s << u"DSN=to_VEKS;Database=x"_s;
    QTest::newRow("letter case of the name")
        << u"project_veks.ini"_s << QByteArray("a\r\nb\r\nc\r\n") << u"a"_s << u"b"_s << u"c"_s;
    // Only the first value is in the file. The lines it lacks leave their defaults standing,
    // unlike the empty line of the next case, which is there and so replaces the default with an
    // empty value.
    QTest::newRow("short file keeps defaults")
        << u"PROJECT_VEKS.INI"_s << QByteArray("d:\r\n") << u"d:"_s << u"<start>/Reports"_s << u"to_VEKS"_s;
    QTest::newRow("empty line gives empty value") << u"Project_VEKS.INI"_s << QByteArray("\r\n/srv/rep\r\nto_SITE\r\n")
                                                  << QString() << u"/srv/rep"_s << u"to_SITE"_s;
    QTest::newRow("last line without its end")
        << u"Project_VEKS.INI"_s << QByteArray("a\r\nb\r\nto_SITE") << u"a"_s << u"b"_s << u"to_SITE"_s;
    QTest::newRow("lines after the third ignored")
        << u"Project_VEKS.INI"_s << QByteArray("a\r\nb\r\nc\r\nd\r\n") << u"a"_s << u"b"_s << u"c"_s;
    // A file of no bytes counts as present: all three defaults hold, and the file must stay empty.
    QTest::newRow("empty file") << u"Project_VEKS.INI"_s << QByteArray() << u"<program>"_s << u"<start>/Reports"_s
                                << u"to_VEKS"_s;
}

void TestSettingsFile::presentFileIsRead()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, toolDir);
    QFETCH(QString, reportDir);
    QFETCH(QString, connection);

    WorkFolder folder;
    {
        // The inner block closes the file, which flushes its buffer, before loadSettings reads it.
        QFile file(folder.path() + u'/' + fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Module1 state;
    state.reset(QDir::currentPath());
    app::loadSettings(state);

    // The program's folder is known only at run time, hence the marker. Values without a marker
    // pass through replace() unchanged.
    QCOMPARE(state.ReportToolDir, QString(toolDir).replace(u"<program>"_s, QCoreApplication::applicationDirPath()));
    QCOMPARE(state.ReportDir, QString(reportDir).replace(u"<start>"_s, folder.path()));
    QCOMPARE(state.DbConnectionString, connection);
    // A present file is never written, and no second one is made.
    QCOMPARE(readAll(folder.path() + u'/' + fileName), content);
    // Where file names are case-sensitive, a loader that missed project_veks.ini would create
    // Project_VEKS.INI beside it. The list of files shows that.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { fileName });
}

void TestSettingsFile::fifoIsNotRead()
{
    WorkFolder folder;
    const QString path = folder.path() + u"/Project_VEKS.INI"_s;
    QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    Module1 state;
    state.reset(QDir::currentPath());

    // Opening a FIFO to read waits until someone opens it to write, so the load runs on its own
    // thread and the test waits for it at most 10 seconds.
    std::future<void> loading = std::async(std::launch::async, [&state] { app::loadSettings(state); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked read end, so that the test can report.
        ::close(::open(path.toLocal8Bit().constData(), O_WRONLY));
        // The task holds a reference to state, so it must end before QFAIL returns from this
        // function.
        loading.wait();
        QFAIL("reading a FIFO as the settings file blocked the start");
    }
    QCOMPARE(state.DbConnectionString, u"to_VEKS"_s);
    QCOMPARE(state.ReportToolDir, QCoreApplication::applicationDirPath());
    // The FIFO must still be there as it was, not replaced by a new settings file.
    QVERIFY(!QFileInfo(path).isFile());
    QVERIFY(QFileInfo::exists(path));
}

// A file far larger than any settings file is refused with the reason, and
// its start is not taken for settings.
void TestSettingsFile::fileTooLargeIsRefused()
{
    WorkFolder folder;
    const QString path = folder.path() + u"/Project_VEKS.INI"_s;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These three lines are valid by themselves, so a loader that read only the start would end
    // with to_SITE.
    file.write("/opt/fr\r\n/srv/rep\r\nto_SITE\r\n");
    // 28 bytes of lines and 65,536 of filler make 65,564 bytes, just over the size that is
    // accepted below.
    file.write(QByteArray(64 * 1024, 'x'));
    file.close();
    Module1 state;
    state.reset(folder.path());
    QCOMPARE(app::loadSettings(state), core::settingsFileTooLargeText(path));
    QCOMPARE(state.DbConnectionString, u"to_VEKS"_s);

    // Cut to exactly 65,536 bytes, the file is accepted and an empty text is returned. What is
    // left of the filler is a fourth line, which is ignored.
    QVERIFY(file.resize(64 * 1024));
    QVERIFY(app::loadSettings(state).isEmpty());
    QCOMPARE(state.DbConnectionString, u"to_SITE"_s);
}

// applicationDirPath() needs an application object; this main makes one without a GUI.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
