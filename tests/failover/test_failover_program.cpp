#include "app/program_windows.h"
#include "db/reconnect.h"
#include "module1/module1.h"
#include "operation_views/operation_list_columns.h"
#include "program_fixture.h"
#include "ui/list_window.h"
#include "work_folder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The running program while failover.test.sh kills the primary of the
// formation: its windows, opened before, go on against the promoted standby,
// and its operations list then holds every create the writers saw accepted.
// The test script and this program meet through files in VEKS_FAILOVER_WORK.
class TestFailoverProgram : public QObject
{
    Q_OBJECT
private slots:
    void goesOnAfterTheFailover();

private:
    // Refreshes until the list comes whole; false when it did not within the time.
    bool refreshUntilRead(ui::ListWindow* list);
    // This process's TCP connections to the formation's nodes, as ss shows them.
    static QStringList connectionsToTheNodes();

    TestContext m_test;
    // Collected instead of failing at once, so that the run reaches the comparison of operations
    // even after a strange message.
    QStringList m_unexpected;
};

bool TestFailoverProgram::refreshUntilRead(ui::ListWindow* list)
{
    const QStringList known { db::reconnect::restoredText(), db::reconnect::unreachableText() };
    // Each failed attempt is followed by a second's pause, so the standby has at least a minute to
    // take over. A list that does not finish loading ends the attempts at once.
    for (int attempt = 0; attempt < 60; ++attempt) {
        list->refresh();
        if (!waitLoaded(list))
            return false;
        // A message can be posted during the refresh and shown after it; this wait lets it arrive
        // before the messages are taken.
        QTest::qWait(50);
        bool failed = false;
        for (const ui::MessageRecorder::Message& message : m_test.messages.take()) {
            qInfo("message: %s", qPrintable(message.text));
            // The restored-link text, known.at(0), comes with a list that was read, so it is no
            // failure. The unreachable text is expected but calls for another attempt; any other
            // text does both, failing the attempt and being recorded.
            failed = failed || message.text != known.at(0);
            if (!known.contains(message.text))
                m_unexpected.append(message.text);
        }
        if (!failed)
            return true;
        QTest::qWait(1000);
    }
    return false;
}

QStringList TestFailoverProgram::connectionsToTheNodes()
{
    QProcess ss;
    ss.start(u"ss"_s, { u"-Htnop"_s, u"state"_s, u"established"_s });
    if (!ss.waitForFinished(10000))
        return {};
    const QString process = u"pid="_s + QString::number(QCoreApplication::applicationPid()) + u',';
    const QStringList ports = qEnvironmentVariable("VEKS_FAILOVER_PORTS").split(u',');
    QStringList found;
    for (const QString& line : QString::fromUtf8(ss.readAllStandardOutput()).split(u'\n')) {
        // Recv-Q, Send-Q, local address, peer address, process, timer
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() >= 5 && line.contains(process) && ports.contains(fields.at(3).section(u':', -1)))
            found.append(line.simplified());
    }
    return found;
}

void TestFailoverProgram::goesOnAfterTheFailover()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VEKS_FAILOVER_WORK"), "run through failover.test.sh");
    WorkFolder folder;
    app::registerProgramWindows(m_test.context);
    const QString error = startSession(m_test, u"to_VEKS"_s, u"t_oper"_s);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    auto* operations = qobject_cast<ui::ListWindow*>(m_test.openers.open(ui::WindowKind::Operations));
    QVERIFY(operations);
    QVERIFY(waitLoaded(operations));
    Form_SealType* sealTypes = nullptr;
    auto* dialog = failover::sealTypeBeingCreated(m_test, sealTypes, u"ПФ-1"_s, u"После отказа"_s);
    QVERIFY(dialog);

    // Every connection to the nodes, the windows' and the lists' own, asks
    // TCP to watch the link: an idle one is probed within 5 s, not the
    // system's two hours.
    const QStringList connections = connectionsToTheNodes();
    qInfo("connections to the nodes: %lld", qint64(connections.size()));
    QVERIFY2(connections.size() >= 3, qPrintable(connections.join(u'\n')));
    static const QRegularExpression keepalive(u"timer:\\(keepalive,([0-9.]+)(ms|sec),"_s);
    for (const QString& connection : connections) {
        const QRegularExpressionMatch timer = keepalive.match(connection);
        QVERIFY2(timer.hasMatch(), qPrintable(connection));
        const double seconds = timer.captured(1).toDouble() / (timer.captured(2) == u"ms"_s ? 1000 : 1);
        QVERIFY2(seconds <= 5.0, qPrintable(connection));
    }
    failover::tell(u"program-ready"_s);

    QVERIFY2(failover::waitForFile(u"killed"_s, 120000), "the primary was not killed");
    QVERIFY2(refreshUntilRead(operations), "the operations list was not read after the failover");
    // A command on a window's connection broken by the failover.
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(sealTypes));
    QTest::qWait(50);
    for (const ui::MessageRecorder::Message& message : m_test.messages.take()) {
        qInfo("message: %s", qPrintable(message.text));
        if (message.text != db::reconnect::restoredText())
            m_unexpected.append(message.text);
    }
    QVERIFY(!openWindow<Form_Ins_Upd_SealType>());
    QCOMPARE(m_test.state.CurrentSealType.ST_CODE, u"ПФ-1"_s);

    QVERIFY2(failover::waitForFile(u"program-check"_s, 180000), "the writers did not finish");
    QFile expectedFile(failover::file(u"program-expects"_s));
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    QSet<qint32> expected;
    for (const QByteArray& line : expectedFile.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            expected.insert(line.trimmed().toInt());
    }
    QVERIFY(refreshUntilRead(operations));
    const QAbstractItemModel* rows = child<QTableView>(operations, u"DataGrid_Opers"_s)->model();
    for (int i = 0; i < rows->rowCount(); ++i)
        expected.remove(rows->index(i, operation_views::list::Id).data().toInt());
    qInfo("acknowledged operations missing from the list: %lld", qint64(expected.size()));
    QCOMPARE(expected.size(), 0);
    // The user read the link's two messages only, never the driver's.
    QCOMPARE(m_unexpected, QStringList {});
}

QTEST_MAIN(TestFailoverProgram)
#include "test_failover_program.moc"
