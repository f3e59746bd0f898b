/*
 * Fills catalogue tables or swaps their views for slow ones, so that a list is still fetching when
 * something happens to it: a search, a close, a broken connection. The tests watch both ends, the
 * window through its row count and loading state, and the server through pg_stat_activity. They
 * wait for the fetch to reach a known point before they interfere, as otherwise it might not have
 * begun or might already be over. The saved car is the exception: there the length of the list
 * matters and not its speed.
 */
#include "catalogs/sealtype/form_sealtype.h"
#include "catalogs/wagons/form_ins_upd_wagons.h"
#include "catalogs/wagons/form_wagons.h"
#include "catalogs/wagontype/form_wagontype.h"
#include "module1/module1.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lists longer than the first block of rows, and fetches that end early: the
// window closed, the connection lost.
class TestLongLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void quickSearchWhileRowsArrive();
    void savedCarOnTheLastRowIsMadeCurrent();
    void closingTheWindowCancelsItsFetch();
    void lostConnectionKeepsTheWindowAndItsRows();

private:
    // The seal-type list reads this instead of its table.
    bool replaceSealTypeView(const QString& select);
    // How many statements like this the server is running for the lists.
    QString running(const QString& like);

    WindowFixture m_fx { u"long_lists"_s, { u"users.sql"_s, u"wagons.sql"_s } };
};

void TestLongLists::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestLongLists::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestLongLists::cleanup()
{
    m_fx.finishTest();
}

bool TestLongLists::replaceSealTypeView(const QString& select)
{
    // The view is dropped because PostgreSQL does not let a replaced view change its column types.
    // Dropping it loses its rights too, so reading is granted again to the role of the lists.
    return m_fx.db().execute(u"DROP VIEW dbo.V_SEALTYPE; CREATE VIEW dbo.V_SEALTYPE AS "_s + select
        + u"; GRANT SELECT ON dbo.V_SEALTYPE TO veks_user"_s);
}

QString TestLongLists::running(const QString& like)
{
    // An idle session still shows its last statement, so the state is checked as well. This query
    // contains the pattern itself and has to leave out its own process.
    return m_fx.db().scalar(u"SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                            "AND state = 'active' AND query ILIKE '"_s
        + like + u"' AND pid <> pg_backend_pid()"_s);
}

void TestLongLists::quickSearchWhileRowsArrive()
{
    // After the first thousand types the rows come slowly.
    QVERIFY2(m_fx.db().execute(u"INSERT INTO dbo.WAGONTYPE (WT_CODE, WT_NAME, WT_EMPTY, WT_MAXW, WT_LOADW, "
                               "WT_VOLUME, WT_LOADVOL, WT_SIZE) SELECT 'Т-' || lpad(i::text, 4, '0'), "
                               "'Цистерна ' || i, 23700, 93500, 69800, 73.1, 72.6, 1 "
                               "FROM generate_series(1, 3000) AS i; "
                               "DROP VIEW dbo.V_WAGONTYPE; CREATE VIEW dbo.V_WAGONTYPE AS "
                               "SELECT WT_NAME, WT_CODE, WT_LOADVOL, WT_VOLUME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_SIZE, "
                               "WT_ID FROM (SELECT t.*, row_number() OVER (ORDER BY t.WT_CODE) AS n "
                               "FROM dbo.WAGONTYPE t) AS t WHERE n <= 1000 OR pg_sleep(0.001) IS NOT NULL; "
                               "GRANT SELECT ON dbo.V_WAGONTYPE TO veks_user"_s),
        qPrintable(m_fx.db().error()));
    // Opened through the openers without waiting for the load, since the test needs the window
    // while rows are still on their way.
    auto* list = qobject_cast<Form_WagonType*>(m_fx.test().openers.open(ui::WindowKind::WagonTypes));
    QVERIFY(list);
    // The remaining 2003 rows sleep a millisecond each, over two seconds in all, so the count
    // rests at the first thousand long enough to be seen.
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 1000, eventLimit);
    QVERIFY(list->isLoading());
    auto* seek = child<QLineEdit>(list, u"Txt_CODE_SEEK"_s);
    QVERIFY(seek);
    typeInto(seek, u"Т-3000"_s);
    // The code is in the last row, which has not arrived yet. The search has to outlast the fetch
    // and not give up on the rows at hand.
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));

    auto* grid = child<QTableView>(list, u"DataGrid_WagonType"_s);
    // Three types come from the fixtures and 3000 from the insert. The Cyrillic codes sort last,
    // so the final one stands at index 3002.
    QCOMPARE(grid->model()->rowCount(), 3003);
    QCOMPARE(grid->currentIndex().row(), 3002);
    QCOMPARE(m_fx.state().CurrentWagonType.WT_CODE, u"Т-3000"_s);
    QVERIFY(grid->isVisible());
    QVERIFY(m_fx.test().messages.messages().isEmpty());

    // A code that is not there is looked for in every row.
    seek->clear();
    typeInto(seek, u"Т-3001"_s);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));
    // One message says the code was not found, and taking it empties the recorder. The current row
    // goes back to the first.
    QCOMPARE(m_fx.test().messages.take().size(), 1);
    QCOMPARE(grid->currentIndex().row(), 0);
}

void TestLongLists::savedCarOnTheLastRowIsMadeCurrent()
{
    // A car number is seven digits and a check digit worked out by the database. For i = 3000 the
    // digits are 8003000, the highest number and so the last row.
    QVERIFY2(m_fx.db().execute(u"INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, "
                               "W_LOAD_VOL, W_SIZE, W_KEY_ACTIVE) "
                               "SELECT g.n || dbo.wagon_check_digit(g.n), t.WT_ID, 23700, 93500, 69800, 73.1, 72.6, 1, "
                               "1 FROM (SELECT '8' || lpad(i::text, 6, '0') AS n "
                               "FROM generate_series(1, 3000) AS i) AS g "
                               "JOIN dbo.WAGONTYPE t ON t.WT_CODE = '15-1443'"_s),
        qPrintable(m_fx.db().error()));
    auto* list = m_fx.open<Form_WAGONS>(ui::WindowKind::Wagons);
    QVERIFY(list);
    auto* grid = child<QTableView>(list, u"DataGrid_Wagons"_s);
    const int last = grid->model()->rowCount() - 1;
    QCOMPARE(last, 3002);
    grid->setCurrentIndex(grid->model()->index(last, 0));
    // The dialog opens for the current row, so the row is chosen first.
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Wagons>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    const QString number = textOf(dialog, u"Txt_W_NOMER"_s);
    QVERIFY(number.startsWith(u"8003000"_s));
    setTextOf(dialog, u"Txt_W_COMMENT"_s, u"последняя в списке"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    // Saving reloads the list, and its first thousand rows do not contain this car. It can become
    // current only when the later rows are in.
    QVERIFY(waitLoaded(list));

    QCOMPARE(grid->currentIndex().row(), last);
    QCOMPARE(m_fx.state().CurrentWagon.W_NOMER, number);
    // The new comment shows that the current car was read again from the list and not kept from
    // before the save.
    QCOMPARE(m_fx.state().CurrentWagon.W_COMMENT, u"последняя в списке"_s);
}

void TestLongLists::closingTheWindowCancelsItsFetch()
{
    // The first row takes half a minute.
    QVERIFY2(replaceSealTypeView(u"SELECT ('К-' || i)::varchar AS ST_CODE, 'Пломба'::varchar AS ST_NAME, i AS ST_ID "
                                 "FROM generate_series(1, 3) AS i "
                                 "WHERE pg_sleep(CASE WHEN i = 1 THEN 30 ELSE 0 END) IS NOT NULL"_s),
        qPrintable(m_fx.db().error()));
    // QPointer turns null when the window is destroyed, which lets the test see the deletion
    // without touching a dead object.
    QPointer<ui::ListWindow> list = qobject_cast<ui::ListWindow*>(m_fx.test().openers.open(ui::WindowKind::SealTypes));
    QVERIFY(list);
    // The statement must be running on the server first; a window closed earlier would have
    // nothing to cancel.
    QTRY_COMPARE_WITH_TIMEOUT(running(u"%V_SEALTYPE%"_s), u"1"_s, eventLimit);
    QVERIFY(list->isLoading());

    list->close();
    QTRY_VERIFY(list.isNull());
    // Left alone, the statement would sleep for thirty seconds. Its going away shows that the
    // server was told to stop.
    QTRY_COMPARE_WITH_TIMEOUT(running(u"%V_SEALTYPE%"_s), u"0"_s, eventLimit);
    // The window is gone: what its fetch still posted reaches nobody.
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_fx.test().messages.messages().isEmpty());

    // Opened again, the list works as before.
    QVERIFY(replaceSealTypeView(u"SELECT ST_CODE, ST_NAME, ST_ID FROM dbo.SEALTYPE"_s));
    QVERIFY(m_fx.open<Form_SealType>(ui::WindowKind::SealTypes));
}

void TestLongLists::lostConnectionKeepsTheWindowAndItsRows()
{
    // The first thousand rows come at once, every later one takes a while.
    QVERIFY2(replaceSealTypeView(u"SELECT ('К-' || lpad(i::text, 4, '0'))::varchar AS ST_CODE, "
                                 "'Пломба'::varchar AS ST_NAME, i AS ST_ID "
                                 "FROM generate_series(1, 5000) AS i "
                                 "WHERE i <= 1000 OR pg_sleep(0.05) IS NOT NULL"_s),
        qPrintable(m_fx.db().error()));
    auto* list = qobject_cast<ui::ListWindow*>(m_fx.test().openers.open(ui::WindowKind::SealTypes));
    QVERIFY(list);
    // The 4000 later rows take 50 ms each, some 200 seconds, so the fetch cannot finish by itself
    // during the test.
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 1000, eventLimit);
    // The worker reads the rest as the server produces it.
    QTRY_COMPARE_WITH_TIMEOUT(running(u"%V_SEALTYPE%"_s), u"1"_s, eventLimit);
    QVERIFY(list->isLoading());
    // The grid says rows are still coming, and stops saying it however the fetch ends.
    QWidget* rowsArea = child<QTableView>(list, u"DataGrid_SealType"_s)->viewport();
    QCOMPARE(rowsArea->cursor().shape(), Qt::BusyCursor);

    // Ends the server process of the fetch, picked by the same conditions as in running. The count
    // is that of the processes signalled, and it must be the one of this list.
    QCOMPARE(m_fx.db().scalar(u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                              "WHERE datname = current_database() AND state = 'active' "
                              "AND query ILIKE '%V_SEALTYPE%' AND pid <> pg_backend_pid()"_s),
        u"1"_s);
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QVERIFY(!shown.at(0).text.isEmpty());
    QVERIFY(list->isVisible());
    // Every row that came stays, in order.
    const int arrived = list->rowCount();
    QVERIFY(arrived >= 1000 && arrived < 5000);
    // Codes are numbered from 1 without gaps, so the last code has to equal the row count: with
    // 1000 rows it is К-1000. A lost or doubled row would break this.
    QCOMPARE(columnTexts(child<QTableView>(list, u"DataGrid_SealType"_s), 0).last(),
        u"К-%1"_s.arg(QString::number(arrived), 4, u'0'));
    QCOMPARE(m_fx.state().CurrentSealType.ST_CODE, u"К-0001"_s);
    // The attribute is set while a widget has a cursor of its own. It must be gone, so the grid
    // shows its parent's cursor again.
    QVERIFY(!rowsArea->testAttribute(Qt::WA_SetCursor));

    // The next query opens a connection anew.
    QVERIFY(replaceSealTypeView(u"SELECT ST_CODE, ST_NAME, ST_ID FROM dbo.SEALTYPE"_s));
    QVERIFY(m_fx.db().execute(u"INSERT INTO dbo.SEALTYPE (ST_CODE, ST_NAME) VALUES ('ЗПУ', 'Пломба')"_s));
    list->refresh();
    QVERIFY(waitLoaded(list));
    QVERIFY(m_fx.test().messages.messages().isEmpty());
    // The fixtures of this class bring no seal types, so the one just inserted is the whole list.
    QCOMPARE(list->rowCount(), 1);
}

QTEST_MAIN(TestLongLists)
#include "test_long_lists.moc"
