/*
 * Drives the operation windows against a database filled by SQL scripts and reads the history
 * window they open, cell by cell. One fixture, m_fx, is set up once and then started and finished
 * around each test, with the clock pinned to a March 2024 day before a list is opened. One test
 * saves a correction in the edit dialog and finds it above the creation rows; the other archives
 * operations in SQL first and goes in through the archive list. Both end by closing the owning
 * window, which must take the history with it.
 */
#include "archive/form_archiv.h"
#include "archive/form_view_oper_a.h"
#include "history/form_oper_history.h"
#include "operations/form_opers.h"
#include "operations/form_upd_oper.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The history of an operation as the edit dialog and the archived-operation
// view show it.
class TestOperationHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editDialogListsTheCorrectionNewestFirst();
    void archivedViewListsTheMoveToTheArchive();

private:
    // The history windows open now.
    static QList<Form_OPER_HISTORY*> openHistories();

    // The operation numbers, masses and seals compared below are literals from these scripts, so a
    // change to their data must be carried over here.
    WindowFixture m_fx { u"operation_history"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s } };
};

void TestOperationHistory::initTestCase()
{
    // An empty string means success; otherwise the text becomes the failure message, and a failure
    // here keeps Qt Test from running the tests at all.
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestOperationHistory::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The day of the fixtures' operations, which the list's period holds.
    m_fx.test().clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
}

void TestOperationHistory::cleanup()
{
    m_fx.finishTest();
}

void TestOperationHistory::editDialogListsTheCorrectionNewestFirst()
{
    // The closed operation 4, loaded by the fixtures: 60980 kg shipped, seal С-104.
    auto* list = m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
    QVERIFY(list);
    auto* states = child<QComboBox>(list, u"Combo_StatusRec"_s);
    states->setCurrentIndex(3);
    // setCurrentIndex() alone doesn't emit activated(), which Qt reserves for a user's choice, so
    // it is emitted by hand.
    emit states->activated(3);
    QVERIFY(waitLoaded(list));
    auto* dialog = m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    setTextOf(dialog, u"Txt_MASSA_SHIP"_s, u"60900"_s);
    setTextOf(dialog, u"Txt_SEAL_NOMER"_s, u"С-104А"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    // take() also empties the recorder; a save that succeeds must show no message.
    QVERIFY(m_fx.test().messages.take().isEmpty());

    dialog = m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    QVERIFY(click(dialog, u"Comm_History"_s));
    auto* history = openWindow<Form_OPER_HISTORY>();
    QVERIFY(history);
    QVERIFY(waitLoaded(history));
    QCOMPARE(history->windowTitle(), u"История изменений заказа № 4"_s);

    auto* grid = child<QTableView>(history, u"DataGrid_History"_s);
    QVERIFY(grid);
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), u"Что изменено"_s);
    // The rows carry the database's time, not the pinned clock, so the expected text is read back
    // in the grid's format. The maximum belongs to the correction, the latest change to OPERS.
    const QString savedAt = m_fx.db().scalar(
        u"SELECT to_char(max(H_TIME), 'DD.MM.YYYY HH24:MI:SS') FROM dbo.CHANGE_HISTORY WHERE H_TABLE = 'OPERS'"_s);
    // One save gives one row per changed field, both with the same time: when, who, field, old
    // value, new value.
    const QList<QStringList> correction { { savedAt, u"Операторова Анна"_s, u"Номер ЗПУ"_s, u"С-104"_s, u"С-104А"_s },
        { savedAt, u"Операторова Анна"_s, u"Отгружено [кг]"_s, u"60980"_s, u"60900"_s } };
    for (int row = 0; row < correction.size(); ++row) {
        for (int column = 0; column < 5; ++column)
            QCOMPARE(cellText(grid, row, column), correction.at(row).at(column));
    }
    // Below it, older, the creation by the fixtures, without a program's session.
    const int last = grid->model()->rowCount() - 1;
    // Rows 0 and 1 are the correction, so the creation needs row 2 and at least one more.
    QVERIFY(last > 2);
    QCOMPARE(cellText(grid, 2, 2), u"№ заказа"_s);
    QVERIFY(cellText(grid, last, 1).startsWith(u'['));
    QVERIFY(cellText(grid, last, 3).isEmpty());

    // It closes with the dialog.
    QVERIFY(click(dialog, u"Comm_Exit"_s));
    QVERIFY(!openWindow<Form_OPER_HISTORY>());
}

// Counts every visible history window, so that a second one left open beside the first is noticed.
// Hidden windows are still listed as top-level widgets and are skipped.
QList<Form_OPER_HISTORY*> TestOperationHistory::openHistories()
{
    QList<Form_OPER_HISTORY*> open;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* history = qobject_cast<Form_OPER_HISTORY*>(window); history && history->isVisible())
            open.append(history);
    }
    return open;
}

void TestOperationHistory::archivedViewListsTheMoveToTheArchive()
{
    // The closed operations 4 to 7, loaded in March, move to the archive.
    QCOMPARE(m_fx.db().scalar(u"SELECT res_id FROM dbo.archive_closed_operations(30)"_s), u"4"_s);
    m_fx.test().clock.set(QDateTime(QDate(2024, 5, 31), QTime(10, 0)));
    auto* list = m_fx.open<Form_ARCHIV>(ui::WindowKind::Archive);
    QVERIFY(list);
    auto* archive = child<QTableView>(list, u"DataGrid_Arch"_s);
    QVERIFY(archive);
    // Makes the row with this number current and presses the view button, giving null when the
    // number is not listed or the click fails. indexOf() compares whole strings, so "4" can't
    // match "14".
    auto viewOperation = [&](const QString& number) -> Form_View_OPER_A* {
        const int row = int(columnTexts(archive, 0).indexOf(number));
        if (row < 0)
            return nullptr;
        archive->setCurrentIndex(archive->model()->index(row, 0));
        return click(list, u"BTN_View"_s) ? openWindow<Form_View_OPER_A>() : nullptr;
    };

    Form_View_OPER_A* view = viewOperation(u"4"_s);
    QVERIFY(view);
    QVERIFY(click(view, u"Comm_History"_s));
    QCOMPARE(openHistories().size(), 1);
    Form_OPER_HISTORY* history = openHistories().first();
    QVERIFY(waitLoaded(history));
    QCOMPARE(history->windowTitle(), u"История изменений заказа № 4"_s);
    auto* grid = child<QTableView>(history, u"DataGrid_History"_s);
    QVERIFY(grid);
    // The move is the newest entry and the creation follows directly at row 1, so a correction
    // saved by the other test must not be present here.
    QCOMPARE(cellText(grid, 0, 2), u"Перенесен в архив"_s);
    QCOMPARE(cellText(grid, 1, 2), u"№ заказа"_s);
    QCOMPARE(cellText(grid, 1, 4), u"4"_s);

    // The view shows another operation: its history replaces the first one's.
    QCOMPARE(viewOperation(u"5"_s), view);
    QVERIFY(click(view, u"Comm_History"_s));
    QCOMPARE(openHistories().size(), 1);
    history = openHistories().first();
    QVERIFY(waitLoaded(history));
    QCOMPARE(history->windowTitle(), u"История изменений заказа № 5"_s);

    // It closes with the view.
    QVERIFY(click(view, u"Comm_Exit"_s));
    // Objects released with deleteLater() are destroyed only by this event, which the test body
    // would otherwise not deliver before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(openHistories().isEmpty());
}

QTEST_MAIN(TestOperationHistory)
#include "test_operation_history.moc"
