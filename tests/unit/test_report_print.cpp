/*
 * Checks what is settled before a report is printed, without starting the report program: the
 * choices, the command and the key are compared as plain values. Only fileCheck() touches the
 * disk, and it builds a temporary folder of its own for each row, so no row sees the files of
 * another.
 */
#include "core/report_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// How the program chooses the template, checks the files and builds the
// command of the report program.
class TestReportPrint : public QObject
{
    Q_OBJECT
private slots:
    // QtTest pairs slots by name: waybillChoice() runs once for each row that waybillChoice_data()
    // adds.
    void waybillChoice_data();
    void waybillChoice();
    void registryChoice();
    void fileCheck_data();
    void fileCheck();
    void commandIsProgramAndArguments();
    void reportKey();
};

void TestReportPrint::waybillChoice_data()
{
    QTest::addColumn<int>("wagonSize");
    QTest::addColumn<int>("reportType");
    QTest::addColumn<QString>("templateName");
    QTest::newRow("four axles") << 1 << 1 << u"Waybill_4.fr3"_s;
    QTest::newRow("eight axles") << 3 << 2 << u"Waybill_8.fr3"_s;
    // Only size 1 picks the four-axle template; the other sizes tried, 0 among them, fall to the
    // eight-axle one with report type 2.
    QTest::newRow("size 2 is not four axles") << 2 << 2 << u"Waybill_8.fr3"_s;
    QTest::newRow("no size") << 0 << 2 << u"Waybill_8.fr3"_s;
}

void TestReportPrint::waybillChoice()
{
    QFETCH(int, wagonSize);
    QFETCH(int, reportType);
    QFETCH(QString, templateName);
    const core::ReportChoice choice = core::waybillChoice(wagonSize);
    QCOMPARE(choice.reportType, reportType);
    QCOMPARE(choice.templateName, templateName);
}

void TestReportPrint::registryChoice()
{
    QCOMPARE(core::registryChoice().reportType, 3);
    QCOMPARE(core::registryChoice().templateName, u"Reestr.fr3"_s);
}

void TestReportPrint::fileCheck_data()
{
    QTest::addColumn<QString>("onDisk"); // "file NAME", "folder NAME" or "link NAME"
    QTest::addColumn<QString>("folder"); // under the temporary folder; "-" for one that does not exist
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("exists");
    QTest::newRow("the file") << u"file veks-report"_s << u""_s << u"veks-report"_s << true;
    // The name has to match letter for letter. The row needs a file system that tells letter case
    // apart, as is usual on Linux.
    QTest::newRow("letter case differs") << u"file Veks-Report"_s << u""_s << u"veks-report"_s << false;
    QTest::newRow("a folder of that name") << u"folder Reestr.fr3"_s << u""_s << u"Reestr.fr3"_s << false;
    // A name that begins with a dot counts as absent although the file is there; QDir listings
    // leave such names out too, unless QDir::Hidden is asked for.
    QTest::newRow("a hidden file") << u"file .veks-report"_s << u""_s << u".veks-report"_s << false;
    QTest::newRow("a link to the file") << u"link veks-report"_s << u""_s << u"veks-report"_s << true;
    QTest::newRow("blanks in the folder")
        << u"file Tools Dir/veks-report"_s << u"Tools Dir"_s << u"veks-report"_s << true;
    QTest::newRow("no such folder") << u"file veks-report"_s << u"-"_s << u"veks-report"_s << false;
    // The file does exist at that path, but the name has to be a bare one, with the folder given
    // separately.
    QTest::newRow("a path for a name") << u"file sub/veks-report"_s << u""_s << u"sub/veks-report"_s << false;
}

void TestReportPrint::fileCheck()
{
    QFETCH(QString, onDisk);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(bool, exists);

    QTemporaryDir root;
    const QString what = onDisk.section(u' ', 0, 0);
    // Takes everything after the first blank, so "file Tools Dir/veks-report" keeps the blank
    // inside its path.
    const QString path = root.filePath(onDisk.section(u' ', 1));
    // A folder row creates the path itself, the other rows only its parent, which leaves the last
    // name free for the file or link made below.
    QVERIFY(QDir().mkpath(what == u"folder"_s ? path : QFileInfo(path).path()));
    // The target has to exist, or the link would dangle and count as absent. Its name differs from
    // the link's, so the row passes only if the link's own name is matched.
    if (what == u"link"_s) {
        QFile target(root.filePath(u"real-program"_s));
        QVERIFY(target.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target.fileName(), path));
    } else if (what == u"file"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString dir = folder == u"-"_s ? root.filePath(u"missing"_s) : root.filePath(folder);

    // The check must not leave the process in another folder, since relative paths elsewhere
    // depend on it.
    const QString before = QDir::currentPath();
    QCOMPARE(core::ordinaryFileExists(dir, fileName), exists);
    QCOMPARE(QDir::currentPath(), before);
}

void TestReportPrint::commandIsProgramAndArguments()
{
    // Blanks and a shell's separators stay inside their argument.
    const core::ReportCommand command
        = core::reportCommand(u"/opt/report tools"_s, u"veks-report"_s, u"/srv/rep; rm -rf ~"_s, u"Waybill_4.fr3"_s);
    QCOMPARE(command.program, u"/opt/report tools/veks-report"_s);
    // The form that report::parseArguments() accepts as a preview: the template's path first, then
    // the switch.
    QCOMPARE(command.arguments, QStringList({ u"/srv/rep; rm -rf ~/Waybill_4.fr3"_s, u"/show"_s }));
    QCOMPARE(core::missingFileMessage(command.program), u"Не найден файл (/opt/report tools/veks-report) !"_s);
}

void TestReportPrint::reportKey()
{
    // The database derives the same key: hex(SHA-256("veks-report:" + secret)).
    QCOMPARE(core::reportKey(u"0123abcd"_s), u"702948e6e28079368c4e5a6617dcc865a2a3364cdf1fe66b698a5aa4d9078eb7"_s);
    // Without a secret there is no key, rather than the hash of the prefix alone.
    QCOMPARE(core::reportKey(QString()), QString());
}

QTEST_GUILESS_MAIN(TestReportPrint)
#include "test_report_print.moc"
