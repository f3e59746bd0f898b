#include "app/program_windows.h"
#include "db/reconnect.h"
#include "module1/module1.h"
#include "program_fixture.h"
#include "work_folder.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// The running program while hung.test.sh freezes the primary of the
// formation (its server's processes stopped, its keeper alive): a save sent
// to the hung server is reported as a lost server within its bound while
// the window's event loop goes on, and once the formation has failed over
// the same save goes through. The test script and this program meet through
// files in VEKS_FAILOVER_WORK.
class TestHungProgram : public QObject
{
    Q_OBJECT
private slots:
    void reportsTheHungServerAndGoesOn();

private:
    TestContext m_test;
};

// How long the program may take to tell that the server it waits on is lost.
constexpr qint64 reportBoundMs = 15000;

void TestHungProgram::reportsTheHungServerAndGoesOn()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VEKS_FAILOVER_WORK"), "run through hung.test.sh");
    WorkFolder folder;
    app::registerProgramWindows(m_test.context);
    const QString error = startSession(m_test, u"to_VEKS"_s, u"t_oper"_s);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    Form_SealType* sealTypes = nullptr;
    auto* dialog = failover::sealTypeBeingCreated(m_test, sealTypes, u"ЗВС-1"_s, u"Во время зависания"_s);
    QVERIFY(dialog);
    failover::tell(u"program-ready"_s);

    QVERIFY2(failover::waitForFile(u"froze"_s, 120000), "the primary was not frozen");
    // The save waits on the hung server; the window's timers go on meanwhile.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(100);
    QElapsedTimer waited;
    waited.start();
    QVERIFY(click(dialog, u"Comm_Save"_s));
    const qint64 ms = waited.elapsed();
    ticker.stop();
    const QList<ui::MessageRecorder::Message> messages = m_test.messages.take();
    qInfo("the save to the hung server ended after %.1f s, with %lld message(s); the window's timer ran %d times "
          "meanwhile",
        ms / 1000.0, qint64(messages.size()), ticks);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).text, db::reconnect::unreachableText());
    QVERIFY2(ms <= reportBoundMs, "the lost server was reported too late");
    QVERIFY2(ticks >= ms / 200, "the window's event loop stood still while the save waited");
    // Nothing was saved, and the dialog keeps what was typed.
    QCOMPARE(openWindow<Form_Ins_Upd_SealType>(), dialog);
    failover::tell(u"program-reported"_s);

    QVERIFY2(failover::waitForFile(u"failed-over"_s, 180000), "the formation did not fail over");
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(sealTypes));
    for (const ui::MessageRecorder::Message& message : m_test.messages.take()) {
        qInfo("message after the failover: %s", qPrintable(message.text));
        QCOMPARE(message.text, db::reconnect::restoredText());
    }
    QVERIFY(!openWindow<Form_Ins_Upd_SealType>());
    QCOMPARE(m_test.state.CurrentSealType.ST_CODE, u"ЗВС-1"_s);
}

QTEST_MAIN(TestHungProgram)
#include "test_hung_program.moc"
