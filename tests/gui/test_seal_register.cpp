/*
 * Drives the create dialog for operations and the seal journal as a user would, then checks the
 * messages shown, the windows left open and the rows in the database. All tests work through one
 * fixture, m_fx, which is set up once and started and finished around each test. The tests that
 * save share openCreateDialog, so that only the seals differ between them. Literal counts and row
 * lists, such as 8 operations or 10 journal rows, hold only while each test starts from the
 * fixture's own data, whatever an earlier test saved.
 */
#include "archive/form_period_seals.h"
#include "archive/form_seals.h"
#include "archive/form_view_oper_a.h"
#include "operations/form_ins_oper.h"
#include "operations/form_opers.h"
#include "operations/form_upd_oper.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// A seal number used once: the question before saving a number another
// operation has, the refusal of two equal numbers, and the seal journal.
class TestSealRegister : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around each data row too, so the four rows of reuseQuestion
    // are four separate starts.
    void init();
    void cleanup();

    void reuseQuestion_data();
    void reuseQuestion();
    void equalNumbersAreRefused();
    void aNumberSavedMeanwhileIsAskedAbout();
    void journalPeriodAndSearch();
    void viewOpensTheOperation();

private:
    // The create dialog with everything but the seals, which it is given.
    Form_Ins_OPER* openCreateDialog(
        Form_OPERS* list, const QString& sealType, const QString& seal, const QString& seal2 = {});
    Form_SEALS* openJournal() { return m_fx.open<Form_SEALS>(ui::WindowKind::Seals); }
    static QTableView* grid(QWidget* journal) { return child<QTableView>(journal, u"DataGrid_Seals"_s); }
    // Counts dbo.OPERS alone, as text: callers compare it as it is, or convert it before adding
    // one.
    QString operationCount() { return m_fx.db().scalar(u"SELECT count(*) FROM dbo.OPERS"_s); }

    WindowFixture m_fx { u"seal_register"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s, u"archive.sql"_s } };
};

void TestSealRegister::initTestCase()
{
    // The fixture reports failure as a text, empty on success. A failure here makes Qt Test skip
    // all the test functions.
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSealRegister::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The journal's default period is then March 2024.
    m_fx.test().clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
}

void TestSealRegister::cleanup()
{
    m_fx.finishTest();
}

// Returns null when the dialog does not open, so callers must check it. The wagon, charge, order
// and seal type go in through the dialog's receive methods, without opening windows to pick them.
Form_Ins_OPER* TestSealRegister::openCreateDialog(
    Form_OPERS* list, const QString& sealType, const QString& seal, const QString& seal2)
{
    auto* dialog = m_fx.openDialog<Form_Ins_OPER>(list, u"BTN_Insert"_s);
    if (!dialog)
        return nullptr;
    TestDatabase& db = m_fx.db();
    // Ids are looked up by the number a person knows, so the tests do not depend on the ids the
    // database gave out.
    dialog->receiveWagon({ db.scalar(u"SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012343'"_s), u"50012343"_s,
        u"15-1443"_s, u"72.6"_s, u"69800"_s });
    dialog->receiveCharge({ db.scalar(u"SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2402'"_s), u"2402"_s,
        u"Топливо печное"_s, u" 7"_s, u" 870"_s });
    dialog->receiveOrder({ db.scalar(u"SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1046"_s), u"1046"_s });
    // The code serves twice: it finds the id and is the text handed over with it.
    dialog->receiveSealType(
        { db.scalar(u"SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = '%1'"_s.arg(sealType)), sealType });
    setTextOf(dialog, u"Txt_MASSA_PRESET"_s, u"60000"_s);
    setTextOf(dialog, u"Txt_SEAL_NOMER"_s, seal);
    setTextOf(dialog, u"Txt_SEAL_NOMER2"_s, seal2);
    return dialog;
}

// An empty question means that no message is expected. In that last row "yes" answers nothing, but
// sends the test down the path where the operation is saved.
void TestSealRegister::reuseQuestion_data()
{
    QTest::addColumn<QString>("sealType");
    QTest::addColumn<QString>("seal");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    // Operation 1 holds С-101, while the user types the number in small letters with blanks around
    // it. The match ignores both differences, and the question quotes the typed number without its
    // blanks but in its own case.
    const QString onCurrent = u"Пломба № с-101 уже стоит на операции № 1 (вагон 50012343, дата 01.03.2024). "
                              "Сохранить всё равно?"_s;
    QTest::newRow("a current operation's number, Нет") << u"ЗПУ-1"_s << u"  с-101 "_s << false << onCurrent;
    QTest::newRow("a current operation's number, Да") << u"ЗПУ-1"_s << u"  с-101 "_s << true << onCurrent;
    QTest::newRow("an archived operation's number, by its date of loading")
        << u"ЗПУ-2"_s << u"А-111"_s << true
        << u"Пломба № А-111 уже стоит на операции № 11 (вагон 50012509, дата 31.03.2024). Сохранить всё равно?"_s;
    // The same number as operation 1, but under ЗПУ-2 instead of ЗПУ-1: a number counts as used
    // only within its seal type.
    QTest::newRow("the number of another seal type") << u"ЗПУ-2"_s << u"С-101"_s << true << QString();
}

void TestSealRegister::reuseQuestion()
{
    QFETCH(QString, sealType);
    QFETCH(QString, seal);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    auto* list = m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
    QVERIFY(list);
    Form_Ins_OPER* dialog = openCreateDialog(list, sealType, seal);
    QVERIFY(dialog);
    const QString before = operationCount();
    // The answer must be ready before the click, because the question comes up while the save is
    // running.
    m_fx.test().messages.answerNext(yes);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();

    QCOMPARE(shown.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        QVERIFY(shown.at(0).question);
        QCOMPARE(shown.at(0).title, u"Внимание!"_s);
        QCOMPARE(shown.at(0).text, question);
    }
    // After Нет the same dialog stays open and nothing is stored. The field still holds exactly
    // what was typed, blanks included, since seal is compared here untrimmed.
    if (!yes) {
        QCOMPARE(openWindow<Form_Ins_OPER>(), dialog);
        QCOMPARE(textOf(dialog, u"Txt_SEAL_NOMER"_s), seal);
        QCOMPARE(operationCount(), before);
        return;
    }
    QVERIFY(!openWindow<Form_Ins_OPER>());
    QCOMPARE(operationCount().toInt(), before.toInt() + 1);
    // A subquery for the row just saved, taken as the highest OP_ID. The history query below adds
    // the closing "Сохранить всё равно?" to H_TO, which is stored without it, so that the result
    // can be compared with the whole question; with no history row the result is empty.
    const QString saved = u"(SELECT max(OP_ID) FROM dbo.OPERS)"_s;
    QCOMPARE(m_fx.db().scalar(u"SELECT OP_SEAL_NOMER FROM dbo.OPERS WHERE OP_ID = "_s + saved), seal.trimmed());
    // The confirmation and who gave it; nothing when nothing was asked.
    QCOMPARE(m_fx.db().scalar(u"SELECT H_USER || ': ' || H_TO || ' Сохранить всё равно?' FROM dbo.V_OPER_HISTORY "
                              "WHERE H_FIELD = 'Подтвержден повтор номера ЗПУ' AND OP_ID = "_s
                 + saved),
        question.isEmpty() ? QString() : u"Операторова Анна: "_s + question);
}

void TestSealRegister::equalNumbersAreRefused()
{
    auto* list = m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
    QVERIFY(list);
    // The two numbers differ in case and in a leading blank, and still count as equal. This is a
    // plain message and not a question, so no answer is prepared.
    Form_Ins_OPER* dialog = openCreateDialog(list, u"ЗПУ-1"_s, u"Х-500"_s, u" х-500"_s);
    QVERIFY(dialog);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown.at(0).question);
    QCOMPARE(shown.at(0).text, u"Номера первого и второго ЗПУ совпадают!"_s);
    QCOMPARE(openWindow<Form_Ins_OPER>(), dialog);
    QCOMPARE(operationCount(), u"8"_s);
}

// Another dispatcher saves the number and has not committed when this one's
// dialog looks it up: the lookup finds nothing, the save waits for the other
// and is refused, and the question comes then. The other holds its lock until
// the save waits for it (or a minute passes, on a slow sanitizer build).
void TestSealRegister::aNumberSavedMeanwhileIsAskedAbout()
{
    auto* list = m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
    QVERIFY(list);
    Form_Ins_OPER* dialog = openCreateDialog(list, u"ЗПУ-1"_s, u"С-900"_s);
    QVERIFY(dialog);
    // The other dispatcher's psql script. It first proves its session with a keyed hash over a
    // nonce, and sends that result to /dev/null so that only res_code reaches standard output.
    // "\warn holding" runs after the insert, when the lock is already taken. The loop then looks
    // for a waiting advisory lock with the same key as one this backend holds, at most 1200 times
    // with 0.05 s between, which is 60 s, and COMMIT lets the waiting save go on.
    const QString other = uR"(
SELECT dbo.Proc_USER_SESSION(encode(dbo.xor_bytes(
    public.hmac(convert_to('Client Key', 'UTF8'), convert_to(r.res_session, 'UTF8'), 'sha256'),
    public.hmac(decode(n.res_nonce, 'hex'), dbo.secret_verifier(r.res_session), 'sha256')), 'hex'))
FROM dbo.Proc_USER_REGISTRATION('admin', 'admin-pw') r, dbo.Proc_USER_SESSION_NONCE() n \g /dev/null
BEGIN;
SELECT res_code FROM dbo.Proc_Ins_OPERATION(
    (SELECT W_ID FROM dbo.WAGONS WHERE W_NOMER = '50012509'), (SELECT CH_ID FROM dbo.CHARGES WHERE CH_NOMER = '2401'),
    (SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1045), (SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-1'),
    1, 1, 50000, 0, 50, 845.3, 'С-900', '', 1, (SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'admin'));
\warn holding
DO $$
BEGIN
    FOR i IN 1..1200 LOOP
        EXIT WHEN EXISTS (SELECT 1 FROM pg_locks w JOIN pg_locks h
                              ON h.pid = pg_backend_pid() AND h.locktype = 'advisory' AND h.granted
                             AND (w.database, w.classid, w.objid, w.objsubid) = (h.database, h.classid, h.objid, h.objsubid)
                          WHERE w.locktype = 'advisory' AND NOT w.granted);
        PERFORM pg_sleep(0.05);
    END LOOP;
END
$$;
COMMIT;
)"_s;
    QProcess psql;
    // -X ignores the user's psqlrc, and -q with -At leaves bare values in the output.
    // ON_ERROR_STOP makes the first failed statement end psql with a nonzero exit code, which is
    // checked below.
    psql.start(u"psql"_s, { u"-X"_s, u"-q"_s, u"-At"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_fx.db().name() });
    QVERIFY(psql.waitForStarted());
    psql.write(other.toUtf8());
    // The end of input lets psql exit after COMMIT; without it, it would wait for more statements.
    psql.closeWriteChannel();
    // The other dispatcher says on its unbuffered error output when it
    // holds the number, or stops: then it says why.
    QByteArray said;
    // The output is gathered in said because the word may arrive in pieces. The wait also ends
    // when psql stops, so an early error is reported at once and not after the whole time limit.
    const bool holding = QTest::qWaitFor(
        [&] {
            said += psql.readAllStandardError();
            return said.contains("holding") || psql.state() == QProcess::NotRunning;
        },
        eventLimit);
    // holding is also true when psql merely stopped, hence the second look for the word itself.
    QVERIFY2(holding && said.contains("holding"),
        qPrintable(u"the other dispatcher does not hold the number: "_s + QString::fromUtf8(said)
            + QString::fromUtf8(psql.readAllStandardError())));

    // One answer is enough: the first lookup cannot see the uncommitted row and asks nothing.
    m_fx.test().messages.answerNext(true);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    // It ended while the save waited for it, or ends now.
    QVERIFY(psql.state() == QProcess::NotRunning || psql.waitForFinished());
    QCOMPARE(psql.exitCode(), 0);
    // The res_code of Proc_Ins_OPERATION is the only value the script prints.
    QCOMPARE(QString::fromUtf8(psql.readAllStandardOutput()).trimmed(), u"0"_s);
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).question);
    // The operation's number is read back through its dispatcher: admin's only operation is the
    // one the script inserted.
    const QString number = m_fx.db().scalar(u"SELECT OP_NOMER FROM dbo.OPERS WHERE OP_DISPO_USER_ID = "
                                            "(SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'admin')"_s);
    // The date is today's and not the test clock's March 2024, because the row was inserted by
    // psql, outside the program.
    QCOMPARE(shown.at(0).text,
        u"Пломба № С-900 уже стоит на операции № %1 (вагон 50012509, дата %2). Сохранить всё равно?"_s.arg(
            number, QDate::currentDate().toString(u"dd.MM.yyyy"_s)));
    // Two operations now hold С-900, but only the one saved after the question carries a reuse
    // note.
    QCOMPARE(
        m_fx.db().scalar(u"SELECT count(*) FROM dbo.OPERS WHERE OP_SEAL_NOMER = 'С-900' AND OP_SEAL_REUSE <> ''"_s),
        u"1"_s);
}

void TestSealRegister::journalPeriodAndSearch()
{
    // A second seal of operation 7 with the number of operation 1, same type.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.OPERS SET OP_SEAL_NOMER2 = 'с-101' WHERE OP_NOMER = 7"_s));
    Form_SEALS* journal = openJournal();
    QVERIFY(journal);
    QCOMPARE(journal->windowTitle(), u"Журнал ЗПУ"_s);
    QCOMPARE(textOf(journal, u"Txt_Period"_s), u"Записи за период с 2024-03-01 00:00:00 по 2024-03-31 23:59:59"_s);
    // Columns read below: 0 the seal type, 1 the number, 2 first or second seal, 3 the operation,
    // 4 current or archived, 5 the wagon, 8 the user.
    QTableView* view = grid(journal);
    // Archived operations 9 and 10 were loaded in February, 12 and 13 later.
    QCOMPARE(columnTexts(view, 3),
        (QStringList { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"7"_s, u"8"_s, u"11"_s }));
    // Operation 7 has two rows, at 6 and 7; its second seal is the later one.
    QCOMPARE(columnTexts(view, 1).at(7), u"с-101"_s);
    // Which seal of its operation each number is, and whether that is archived.
    QStringList positions(10, u"первое"_s);
    positions[7] = u"второе"_s;
    QCOMPARE(columnTexts(view, 2), positions);
    // Nine rows are current, operations 1 to 8 with 7 counted twice, and the tenth is archived
    // operation 11.
    QStringList places(9, u"текущий"_s);
    places.append(u"в архиве"_s);
    QCOMPARE(columnTexts(view, 4), places);
    QCOMPARE(cellText(view, 0, 0), u"Замок-пломба «Клещ-60»"_s);
    QCOMPARE(cellText(view, 0, 5), u"50012343"_s);
    QCOMPARE(cellText(view, 0, 8), u"Операторова Анна"_s);
    // A repeated number shows as a row with a background colour. Rows 0 and 7 have the same number
    // in different case and the same seal type, so both are marked.
    QStringList marked;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, 0).data(Qt::BackgroundRole).isValid())
            marked << cellText(view, row, 1);
    }
    QCOMPARE(marked, (QStringList { u"С-101"_s, u"с-101"_s }));

    // The search goes over all time, archive included.
    setTextOf(journal, u"Txt_SEAL_SEEK"_s, u" а-110/2 "_s);
    QTest::keyClick(child<QLineEdit>(journal, u"Txt_SEAL_SEEK"_s), Qt::Key_Return);
    QVERIFY(waitLoaded(journal));
    // The seal belongs to operation 10, loaded in February, so it is found although the journal's
    // period is March. Case and outer blanks are ignored here as well.
    QCOMPARE(columnTexts(view, 1), QStringList { u"А-110/2"_s });
    QCOMPARE(columnTexts(view, 3), QStringList { u"10"_s });
    QCOMPARE(columnTexts(view, 4), QStringList { u"в архиве"_s });
    QCOMPARE(textOf(journal, u"Txt_Period"_s), u"Пломба № а-110/2 за всё время"_s);

    setTextOf(journal, u"Txt_SEAL_SEEK"_s, u"Б-1"_s);
    QTest::keyClick(child<QLineEdit>(journal, u"Txt_SEAL_SEEK"_s), Qt::Key_Return);
    QVERIFY(waitLoaded(journal));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Поиск"_s);
    QCOMPARE(shown.at(0).text, u"Указанный номер ЗПУ не найден!"_s);
    // After a search without result the journal goes back to its period. The count is polled
    // because the wait above may end with the empty search, before the period's ten rows are read
    // again.
    QTRY_COMPARE(view->model()->rowCount(), 10);
    QVERIFY(waitLoaded(journal));
    QCOMPARE(textOf(journal, u"Txt_Period"_s), u"Записи за период с 2024-03-01 00:00:00 по 2024-03-31 23:59:59"_s);

    // Another period.
    QVERIFY(click(journal, u"Comm_PERIOD"_s));
    auto* period = openWindow<Form_PERIOD_SEALS>();
    QVERIFY(period);
    setTextOf(period, u"Txt_Start_Time"_s, u"2024-02-01 00:00:00"_s);
    setTextOf(period, u"Txt_End_Time"_s, u"2024-02-29 23:59:59"_s);
    QVERIFY(click(period, u"Comm_Save"_s));
    QVERIFY(waitLoaded(journal));
    // Operations 9 and 10 give three rows, since operation 10 has two seals.
    QCOMPARE(columnTexts(view, 1), (QStringList { u"А-109"_s, u"А-110"_s, u"А-110/2"_s }));
}

void TestSealRegister::viewOpensTheOperation()
{
    Form_SEALS* journal = openJournal();
    QVERIFY(journal);
    QTableView* view = grid(journal);
    // A number not in the journal gives row -1, hence an invalid index and false, so the caller's
    // check fails before the button is clicked.
    const auto selectOperation = [view](const QString& number) {
        const int row = int(columnTexts(view, 3).indexOf(number));
        view->setCurrentIndex(view->model()->index(row, 0));
        return row >= 0;
    };

    QVERIFY(selectOperation(u"11"_s));
    QVERIFY(click(journal, u"BTN_View"_s));
    // The same button opens a different window for each kind: the archive's view for operation 11,
    // the edit dialog for current operation 2.
    auto* archived = openWindow<Form_View_OPER_A>();
    QVERIFY(archived);
    QCOMPARE(textOf(archived, u"Txt_SEAL_NOMER"_s), u"А-111"_s);

    QVERIFY(selectOperation(u"2"_s));
    QVERIFY(click(journal, u"BTN_View"_s));
    auto* current = openWindow<Form_Upd_OPER>();
    QVERIFY(current);
    QCOMPARE(textOf(current, u"Txt_SEAL_NOMER"_s), u"С-102"_s);
    QCOMPARE(textOf(current, u"Txt_W_NOMER"_s), u"50012509"_s);
}

// The class with Q_OBJECT is defined in this .cpp file, so moc's output has to be included after
// it.
QTEST_MAIN(TestSealRegister)
#include "test_seal_register.moc"
