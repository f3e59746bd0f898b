#include "archive/form_journal.h"
#include "db/link_state.h"
#include "db/query.h"
#include "db/row.h"
#include "module1/module1.h"
#include "operations/form_opers.h"
#include "window_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The operations list and the journal follow the changes that other
// processes make (the rack's control system above all) without being queried
// anew, and stay put while they do; the workstation setting turns it off.
class TestLiveLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rackChangeInPlace_data();
    void rackChangeInPlace();
    void rowComesBackInOrder();
    void burstEqualsFreshQuery();
    void setting_data();
    void setting();
    void journalEventAtTop();
    void flood_data();
    void flood();
    void journalFlood();
    void failedRereadsAreSaid();
    void lostListenerComesBack();
    void announcedWhileAnotherSaves_data();
    void announcedWhileAnotherSaves();

private:
    Form_OPERS* openList(const QString& state = {}, const QString& activity = {});
    QTableView* grid(QWidget* list) { return list->findChild<QTableView*>(); }
    [[nodiscard]] bool waitLive(ui::ListWindow* list);
    void standOn(QWidget* list, const QString& number);
    QString currentNumber(QWidget* list);
    // Every cell of every row, hidden ones included.
    QStringList allTexts(QWidget* list);
    // Runs SQL in a psql process of its own as the rack's control system.
    [[nodiscard]] bool asRack(const QString& sql);
    // Runs SQL in a psql process of its own as the workstations' login.
    [[nodiscard]] bool asWorkstation(const QString& sql);
    static bool marked(QWidget* list) { return list->windowTitle().contains(u"не обновляется"_s); }
    // A cell of the operation of that number; empty when it is not listed.
    QString cellOf(QWidget* list, const QString& number, int column)
    {
        const int row = int(columnTexts(grid(list), 0).indexOf(number));
        return row >= 0 ? cellText(grid(list), row, column) : QString();
    }
    QString operUserId() { return m_fx.db().scalar(u"SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'oper'"_s); }

    WindowFixture m_fx { u"live_lists"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s } };
};

void TestLiveLists::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestLiveLists::init()
{
    // The journal is for administrators.
    const bool journal = QByteArray(QTest::currentTestFunction()).startsWith("journal");
    const QString error = m_fx.startTest(journal ? u"admin"_s : u"oper"_s);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_fx.test().clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
}

void TestLiveLists::cleanup()
{
    m_fx.finishTest();
}

Form_OPERS* TestLiveLists::openList(const QString& state, const QString& activity)
{
    Form_OPERS* list = m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
    if (!list)
        return nullptr;
    // One filter at a time, with the load awaited in between, so that the second choice meets a
    // list at rest and the wait after it belongs to its own query.
    if (!activity.isEmpty() && (!chooseItem(list, u"Combo_ACTIVE"_s, activity) || !waitLoaded(list)))
        return nullptr;
    if (!state.isEmpty() && (!chooseItem(list, u"Combo_StatusRec"_s, state) || !waitLoaded(list)))
        return nullptr;
    return list;
}

bool TestLiveLists::waitLive(ui::ListWindow* list)
{
    // qWaitFor runs the event loop while it polls, which the list needs to become live. qFail
    // marks the test as failed but does not leave the caller, hence the bool that callers wrap in
    // QVERIFY.
    if (QTest::qWaitFor([list] { return list->isLive(); }, eventLimit))
        return true;
    QTest::qFail("the list never listened", __FILE__, __LINE__);
    return false;
}

void TestLiveLists::standOn(QWidget* list, const QString& number)
{
    const int row = int(columnTexts(grid(list), 0).indexOf(number));
    // A failed check here leaves this helper and not the test that called it; the later comparison
    // of the current number then runs on the old row.
    QVERIFY2(row >= 0, qPrintable(number));
    grid(list)->setCurrentIndex(grid(list)->model()->index(row, 0));
}

QString TestLiveLists::currentNumber(QWidget* list)
{
    QTableView* view = grid(list);
    const QModelIndex current = view->currentIndex();
    // A current index alone is not enough: the row must be selected too, as the user sees it.
    // Otherwise the empty result differs from whatever number the test expects.
    if (!current.isValid() || !view->selectionModel()->isRowSelected(current.row()))
        return {};
    return cellText(view, current.row(), 0);
}

QStringList TestLiveLists::allTexts(QWidget* list)
{
    // Read from the model and not the view, so that a difference in a column the user does not see
    // is found as well. Cells are joined by a bar, one string for a row.
    const QAbstractItemModel* model = grid(list)->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append(model->index(row, column).data().toString());
        texts.append(cells.join(u'|'));
    }
    return texts;
}

bool TestLiveLists::asRack(const QString& sql)
{
    const bool ok = m_fx.db().executeAsRack(sql);
    if (!ok)
        qWarning("%s", qPrintable(m_fx.db().error()));
    return ok;
}

bool TestLiveLists::asWorkstation(const QString& sql)
{
    QProcess psql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PGUSER"_s, qEnvironmentVariable("VEKS_APP_LOGIN"));
    psql.setProcessEnvironment(environment);
    psql.start(u"psql"_s, { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_fx.db().name(), u"-c"_s, sql });
    const bool ok = psql.waitForFinished(eventLimit) && psql.exitCode() == 0;
    if (!ok)
        qWarning("%s", psql.readAllStandardError().constData());
    return ok;
}

// The rack selects operation `selected` for loading (its state becomes 6).
void TestLiveLists::rackChangeInPlace_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("standOn");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("current");

    // Every state of the period: the row stays and shows its new state.
    QTest::newRow("row changes") << u"Все"_s << u"4"_s << 2 << QStringList { u"2"_s, u"4"_s, u"5"_s } << u"4"_s;
    // Ready for loading: the selected operation leaves the list.
    QTest::newRow("another row leaves") << QString() << u"2"_s << 1 << QStringList { u"2"_s } << u"2"_s;
    // The list starts with 1 and 2 and stands on the row that goes; the next one, 2, takes over as
    // the current row.
    QTest::newRow("current row leaves") << QString() << u"1"_s << 1 << QStringList { u"2"_s } << u"2"_s;
}

void TestLiveLists::rackChangeInPlace()
{
    QFETCH(QString, state);
    QFETCH(QString, standOn);
    QFETCH(int, selected);
    QFETCH(QStringList, listed);
    QFETCH(QString, current);

    Form_OPERS* list = openList(state);
    QVERIFY(list);
    QVERIFY(waitLive(list));
    // The fetched variable standOn hides the method of the same name, so the method has to be
    // called through this.
    this->standOn(list, standOn);
    auto* search = child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s);
    typeInto(search, u"5001"_s);
    // Both spies start after the first load is over, so whatever they count comes from the rack's
    // change.
    QSignalSpy applied(list, &ui::ListWindow::liveRowsApplied);
    QSignalSpy loads(list, &ui::ListWindow::loaded);

    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(%1, %2)"_s.arg(selected).arg(operUserId())));
    // QSignalSpy::wait sees signals emitted from now on. That suffices, as asRack did not let the
    // event loop run.
    QVERIFY(applied.wait(eventLimit));

    QCOMPARE(columnTexts(grid(list), 0), listed);
    QCOMPARE(currentNumber(list), current);
    QCOMPARE(m_fx.state().CurrentOperation.OP_NOMER, current.toInt());
    QCOMPARE(search->text(), u"5001"_s);
    // No load was signalled: the rows were changed in place and not by a second query.
    QCOMPARE(loads.count(), 0);
    // An operation that left the list gives -1 and has no cell to look at. In the first data row,
    // operation 2 is found at row 0 and its state column must show 6.
    const int row = int(listed.indexOf(QString::number(selected)));
    if (row >= 0)
        QCOMPARE(cellText(grid(list), row, 20), u"6"_s);
}

// A row that left comes back in its place by number.
void TestLiveLists::rowComesBackInOrder()
{
    Form_OPERS* list = openList(QString(), u"Все"_s);
    QVERIFY(list);
    QVERIFY(waitLive(list));
    QCOMPARE(columnTexts(grid(list), 0), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
    standOn(list, u"3"_s);
    QSignalSpy applied(list, &ui::ListWindow::liveRowsApplied);
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(2, %1)"_s.arg(operUserId())));
    // The shorter list has to be seen before the operation is put back. Without this wait the
    // three old rows would already satisfy the next one.
    QVERIFY(QTest::qWaitFor([&] { return columnTexts(grid(list), 0).size() == 2; }, eventLimit));
    // State 1 is what the default filter lists, so the update brings operation 2 back between 1
    // and 3 and not at the end.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.OPERS SET OP_LSTATE = 1 WHERE OP_NOMER = 2"_s));
    QVERIFY(QTest::qWaitFor([&] { return columnTexts(grid(list), 0).size() == 3; }, eventLimit));
    QCOMPARE(columnTexts(grid(list), 0), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
    QCOMPARE(currentNumber(list), u"3"_s);
}

// A thousand changes of their own transactions (states, figures, new and
// deleted operations) while the list stands on a row of the middle: the list
// ends as a fresh query shows it, on the same row, scrolled as it was.
void TestLiveLists::burstEqualsFreshQuery()
{
    QVERIFY(
        m_fx.db().execute(u"INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, "
                          "OP_MASSA_PRESET, OP_SEAL_NOMER, OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE, OP_DISPO_USER_ID) "
                          "SELECT o.OP_WAGON_ID, o.OP_CHARGE_ID, o.OP_ORDER_ID, o.OP_SEALTYPE_ID, 60000 + i, "
                          "'Л-' || i, i % 2, "
                          "1, TIMESTAMP '2024-03-15 00:00:00' + i * interval '1 minute', o.OP_DISPO_USER_ID "
                          "FROM dbo.OPERS o, generate_series(1, 300) i WHERE o.OP_NOMER = 2"_s));
    Form_OPERS* list = openList(u"Все"_s, u"Все"_s);
    QVERIFY(list);
    QVERIFY(waitLive(list));
    const int shown = grid(list)->model()->rowCount();
    QVERIFY2(shown > 300, qPrintable(QString::number(shown)));
    standOn(list, u"150"_s);
    grid(list)->verticalScrollBar()->setValue(140);
    const int scrolled = grid(list)->verticalScrollBar()->value();

    // Operation 150 itself stays as it is.
    const QString burst
        = u"SELECT CASE WHEN i % 10 = 0 THEN format('DELETE FROM dbo.OPERS WHERE OP_NOMER = %s AND "
          "OP_IS_ACTIVE = 0', 9 + i % 300) "
          "WHEN i % 10 = 1 THEN format('INSERT INTO dbo.OPERS (OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, "
          "OP_SEALTYPE_ID, OP_MASSA_PRESET, OP_SEAL_NOMER, OP_IS_ACTIVE, OP_LSTATE, OP_DISPO_DATE, "
          "OP_DISPO_USER_ID) SELECT OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, %s, ''Н'', 1, 1, "
          "OP_DISPO_DATE, "
          "OP_DISPO_USER_ID FROM dbo.OPERS WHERE OP_NOMER = 2', 70000 + i) "
          "ELSE format('UPDATE dbo.OPERS SET OP_LSTATE = %s, OP_MASSA_SHIP = %s WHERE OP_NOMER = %s "
          "AND OP_NOMER <> 150', 1 + i % 6, i, 9 + (i * 7) % 300) END "
          "FROM generate_series(1, 999) i \\gexec\n"
          "UPDATE dbo.OPERS SET OP_MASSA_SHIP = 424242 WHERE OP_NOMER = 5;\n"_s;
    QProcess psql;
    psql.start(u"psql"_s, { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, m_fx.db().name() });
    psql.write(burst.toUtf8());
    psql.closeWriteChannel();
    // The last change is announced last: once it is in, every one before is.
    const int row5 = int(columnTexts(grid(list), 0).indexOf(u"5"_s));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const int row = int(columnTexts(grid(list), 0).indexOf(u"5"_s));
            return row >= 0 && cellText(grid(list), row, 6) == u"424\u00a0242"_s;
        },
        eventLimit));
    QCOMPARE(psql.state(), QProcess::NotRunning);
    QCOMPARE(psql.exitCode(), 0);
    QCOMPARE(columnTexts(grid(list), 0).indexOf(u"5"_s), row5);

    const QStringList live = allTexts(list);
    QCOMPARE(currentNumber(list), u"150"_s);
    QCOMPARE(grid(list)->verticalScrollBar()->value(), scrolled);
    list->refresh();
    QVERIFY(waitLoaded(list));
    QCOMPARE(live.size(), allTexts(list).size());
    QCOMPARE(live, allTexts(list));
}

void TestLiveLists::setting_data()
{
    QTest::addColumn<int>("site");
    QTest::addColumn<int>("workstation"); // -1: no row of its own
    QTest::addColumn<bool>("live");

    // The workstation's row outweighs the site's value in both directions; without one the site's
    // value decides.
    QTest::newRow("site off") << 0 << -1 << false;
    QTest::newRow("workstation off") << 1 << 0 << false;
    QTest::newRow("workstation on") << 0 << 1 << true;
}

// Off, the list shows what its last query read, as it always did.
void TestLiveLists::setting()
{
    QFETCH(int, site);
    QFETCH(int, workstation);
    QFETCH(bool, live);

    Form_OPERS* list = openList();
    QVERIFY(list);
    // This first list is opened to learn the login its connection uses, the key of the
    // workstation's row. session_user keeps the login name even where a role has been set.
    const db::QueryResult login = db::runQuery(list->connection(), u"SELECT session_user::text"_s);
    QVERIFY(login.ok);
    list->close();
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.SETTINGS SET S_VALUE = %1 WHERE S_NAME = 'LIVE_LISTS'"_s.arg(site)));
    if (workstation >= 0) {
        QVERIFY(m_fx.db().execute(u"INSERT INTO dbo.WORKSTATION_SETTINGS (WS_LOGIN, S_NAME, S_VALUE) "
                                  "VALUES ('%1', 'LIVE_LISTS', %2)"_s.arg(db::Row(login.rows, 0).text(0))
                                      .arg(workstation)));
    }

    // Opened anew after the settings were written, so the list starts under them.
    list = openList();
    QVERIFY(list);
    QCOMPARE(columnTexts(grid(list), 0), (QStringList { u"1"_s, u"2"_s }));
    if (live)
        QVERIFY(waitLive(list));
    else
        QVERIFY(!list->isLive());
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(1, %1)"_s.arg(operUserId())));
    if (live) {
        QVERIFY(QTest::qWaitFor([&] { return columnTexts(grid(list), 0).size() == 1; }, eventLimit));
    } else {
        // Well past the moment a live list would have followed.
        QTest::qWait(1000);
        QCOMPARE(columnTexts(grid(list), 0), (QStringList { u"1"_s, u"2"_s }));
        // The refresh shows that the change was there to be read, so both ways end with operation
        // 2 alone.
        list->refresh();
        QVERIFY(waitLoaded(list));
    }
    QCOMPARE(columnTexts(grid(list), 0), QStringList { u"2"_s });
}

// A new event of the period goes to the top; one outside it does not show.
void TestLiveLists::journalEventAtTop()
{
    // The event the rack causes below belongs to the present, so the journal's period has to be
    // that of today and not of March 2024.
    m_fx.test().clock.set(QDateTime::currentDateTime());
    auto* journal = m_fx.open<Form_Journal>(ui::WindowKind::Journal);
    QVERIFY(journal);
    QVERIFY(waitLive(journal));
    const int before = grid(journal)->model()->rowCount();
    auto* search = child<QLineEdit>(journal, u"Txt_NOMER_SEEK"_s);
    typeInto(search, u"73"_s);

    // The old event is added before the rack's. Once the rack's event has arrived, the old one has
    // had its turn, and a count of exactly one more shows it was left out.
    QVERIFY(m_fx.db().execute(u"INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, STATUS_N) "
                              "VALUES (TIMESTAMP '2001-01-01 00:00:00', 4, 'Давно')"_s));
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(1, %1)"_s.arg(operUserId())));
    QVERIFY(QTest::qWaitFor([&] { return grid(journal)->model()->rowCount() == before + 1; }, eventLimit));
    QCOMPARE(cellText(grid(journal), 0, 3), u"Выбран для налива"_s);
    QCOMPARE(cellText(grid(journal), 0, 1), u"50012343"_s);
    QCOMPARE(search->text(), u"73"_s);
    QVERIFY(!columnTexts(grid(journal), 3).contains(u"Давно"_s));
}

namespace {

// The process's peak resident memory in kB since the last reset.
qint64 peakKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// Anyone may announce anything on the channel: a flood of identifiers, far
// more than one statement could bind, costs the list a read of all its rows,
// little memory, and no later change.
void TestLiveLists::flood_data()
{
    QTest::addColumn<int>("ids");
    QTest::newRow("a few batches") << 2500;
    QTest::newRow("100 k") << 100000;
    QTest::newRow("2 M") << 2000000;
}

void TestLiveLists::flood()
{
    QFETCH(int, ids);
    Form_OPERS* list = openList(u"Все"_s);
    QVERIFY(list);
    QVERIFY(waitLive(list));
    standOn(list, u"4"_s);
    QVERIFY(resetPeak());
    const qint64 before = peakKb();

    QVERIFY(asWorkstation(
        u"SELECT count(pg_notify('veks_operations', i::text)) FROM generate_series(1, %1) AS i"_s.arg(ids)));
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(2, %1)"_s.arg(operUserId())));
    QVERIFY(QTest::qWaitFor([&] { return cellOf(list, u"2"_s, 20) == u"6"_s; }, eventLimit));

    // Each identifier held, and a statement binding each, took 230 bytes.
    const qint64 grownKb = peakKb() - before;
    qInfo("the flood of %d identifiers added %lld kB to the peak memory", ids, grownKb);
    QVERIFY2(grownKb < 8 * 1024, qPrintable(QString::number(grownKb)));
    QVERIFY(list->isLive());
    QVERIFY(!marked(list));
    QCOMPARE(currentNumber(list), u"4"_s);
    const QStringList live = allTexts(list);
    list->refresh();
    QVERIFY(waitLoaded(list));
    QCOMPARE(live, allTexts(list));
}

// The journal read whole after a flood keeps its current event by the
// event's texts: its rows carry no identifier.
void TestLiveLists::journalFlood()
{
    m_fx.test().clock.set(QDateTime::currentDateTime());
    QVERIFY(m_fx.db().execute(u"INSERT INTO dbo.JOURNAL_EVENTS (EVENT_TIME, EVENT_CODE, STATUS_N) "
                              "SELECT localtimestamp(0) - i * interval '1 minute', 4, 'Событие ' || i "
                              "FROM generate_series(1, 5) AS i"_s));
    auto* journal = m_fx.open<Form_Journal>(ui::WindowKind::Journal);
    QVERIFY(journal);
    QVERIFY(waitLive(journal));
    const int before = grid(journal)->model()->rowCount();
    QVERIFY(before >= 5);
    grid(journal)->setCurrentIndex(grid(journal)->model()->index(2, 0));
    const QString current = allTexts(journal).at(2);

    QVERIFY(asWorkstation(u"SELECT count(pg_notify('veks_journal', i::text)) FROM generate_series(1, 10000) AS i"_s));
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(1, %1)"_s.arg(operUserId())));
    QVERIFY(QTest::qWaitFor([&] { return grid(journal)->model()->rowCount() == before + 1; }, eventLimit));
    QCOMPARE(cellText(grid(journal), 0, 3), u"Выбран для налива"_s);
    QCOMPARE(grid(journal)->currentIndex().row(), 3);
    QCOMPARE(allTexts(journal).at(3), current);
    const QStringList live = allTexts(journal);
    journal->refresh();
    QVERIFY(waitLoaded(journal));
    QCOMPARE(live, allTexts(journal));
}

// A re-read the database refuses is tried again, then the window says that
// it may be out of date, until a later one reads every row.
void TestLiveLists::failedRereadsAreSaid()
{
    Form_OPERS* list = openList(u"Все"_s);
    QVERIFY(list);
    QVERIFY(waitLive(list));
    const QString title = list->windowTitle();
    QVERIFY(m_fx.db().execute(u"REVOKE SELECT ON dbo.V_OPERS, dbo.V_OPER_Active FROM veks_user"_s));
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(2, %1)"_s.arg(operUserId())));
    QVERIFY(QTest::qWaitFor([&] { return marked(list); }, eventLimit));
    QVERIFY(!list->isLive());
    QCOMPARE(cellOf(list, u"2"_s, 20), u"1"_s);

    QVERIFY(m_fx.db().execute(u"GRANT SELECT ON dbo.V_OPERS, dbo.V_OPER_Active TO veks_user"_s));
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.OPERS SET OP_MASSA_SHIP = 424242 WHERE OP_NOMER = 4"_s));
    QVERIFY(QTest::qWaitFor([&] { return !marked(list); }, eventLimit));
    QCOMPARE(list->windowTitle(), title);
    QVERIFY(list->isLive());
    QCOMPARE(cellOf(list, u"2"_s, 20), u"6"_s);
    QCOMPARE(cellOf(list, u"4"_s, 6), u"424\u00a0242"_s);
}

// A listener whose connection broke says so in the window and tells the
// lamp, connects again by itself, and then reads every row, so that a change
// made while nobody listened shows too.
void TestLiveLists::lostListenerComesBack()
{
    Form_OPERS* list = openList(u"Все"_s);
    QVERIFY(list);
    QVERIFY(waitLive(list));
    standOn(list, u"4"_s);
    const QString database = m_fx.db().name();
    QVERIFY(m_fx.db().execute(u"REVOKE CONNECT ON DATABASE %1 FROM PUBLIC"_s.arg(database)));
    QVERIFY(m_fx.db().execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                              "WHERE datname = current_database() AND query LIKE 'LISTEN%'"_s));
    QVERIFY(QTest::qWaitFor([&] { return marked(list); }, eventLimit));
    QVERIFY(!list->isLive());
    // Its next connection is refused.
    QVERIFY(QTest::qWaitFor([] { return !db::LinkState::instance().isReachable(); }, eventLimit));
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(2, %1)"_s.arg(operUserId())));

    QVERIFY(m_fx.db().execute(u"GRANT CONNECT ON DATABASE %1 TO PUBLIC"_s.arg(database)));
    QVERIFY(QTest::qWaitFor([&] { return list->isLive(); }, eventLimit));
    QVERIFY(!marked(list));
    QVERIFY(db::LinkState::instance().isReachable());
    QCOMPARE(cellOf(list, u"2"_s, 20), u"6"_s);
    QCOMPARE(currentNumber(list), u"4"_s);
}

// While another transaction announces (and waits for its commit), a change
// is queued for the relay, if one runs, and otherwise announced at once.
void TestLiveLists::announcedWhileAnotherSaves_data()
{
    QTest::addColumn<bool>("relay");
    QTest::newRow("queued for the relay") << true;
    QTest::newRow("no relay runs") << false;
}

void TestLiveLists::announcedWhileAnotherSaves()
{
    QFETCH(bool, relay);
    Form_OPERS* list = openList(u"Все"_s);
    QVERIFY(list);
    QVERIFY(waitLive(list));
    // Another session holds the lock of the one transaction that announces
    // at once, and the relay's when one runs.
    const QString locks = relay ? u"pg_advisory_lock(hashtext('veks-announce'), 0), "
                                  "pg_advisory_lock(hashtext('veks-announce-relay'), 0)"_s
                                : u"pg_advisory_lock(hashtext('veks-announce'), 0)"_s;
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PGAPPNAME"_s, u"lock holder"_s);
    holder.setProcessEnvironment(environment);
    const auto release = [&] {
        QVERIFY(m_fx.db().execute(
            u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'lock holder'"_s));
        QVERIFY(holder.waitForFinished(eventLimit));
    };
    holder.start(u"psql"_s,
        { u"-X"_s, u"-q"_s, u"-d"_s, m_fx.db().name(), u"-c"_s, u"SELECT %1"_s.arg(locks), u"-c"_s,
            u"SELECT pg_sleep(60)"_s });
    const QString held = relay ? u"2"_s : u"1"_s;
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.db().scalar(u"SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                               "AND granted AND objid = 0 AND classid::integer IN "
                                               "(hashtext('veks-announce'), hashtext('veks-announce-relay'))"_s),
        held, eventLimit);

    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(2, %1)"_s.arg(operUserId())));
    if (relay) {
        // The operation, and the journal event of the rack's selection.
        QCOMPARE(m_fx.db().scalar(u"SELECT string_agg(q.LQ_CHANNEL, ' ' ORDER BY q.LQ_CHANNEL) FROM dbo.LIVE_QUEUE q "
                                  "LEFT JOIN dbo.OPERS o ON o.OP_ID = q.LQ_ID AND q.LQ_CHANNEL = 'veks_operations' "
                                  "WHERE q.LQ_CHANNEL = 'veks_journal' OR o.OP_NOMER = 2"_s),
            u"veks_journal veks_operations"_s);
        release();
        QVERIFY(m_fx.db().execute(u"CALL dbo.relay_announcements(0)"_s));
        QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.LIVE_QUEUE"_s), u"0"_s);
    }
    QVERIFY(QTest::qWaitFor([&] { return cellOf(list, u"2"_s, 20) == u"6"_s; }, eventLimit));
    if (!relay)
        release();
}

QTEST_MAIN(TestLiveLists)
#include "test_live_lists.moc"
