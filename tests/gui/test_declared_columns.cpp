/*
 * Runs the select statements behind the list windows and the operation details against a test
 * database, and compares the leading columns of the database's views with fixed lists. Each test
 * function is paired with a _data function whose rows Qt Test feeds to it one by one, with init
 * and cleanup around every row. The tests reach the database through a list window that m_fx
 * opens; the first one judges by the messages recorded meanwhile, the other two by the query
 * result.
 */
#include "operation_views/operation_details.h"
#include "ui/list_columns.h"
#include "ui/list_window.h"
#include "window_fixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// addColumn and QFETCH carry the value in a QVariant, so the enum has to be a registered metatype
// before the first addColumn that uses it.
Q_DECLARE_METATYPE(ui::WindowKind)

// Every window's select statement, run against the database: a view whose
// columns differ from what the window declares (name, order or kind) would
// be read into the wrong fields.
class TestDeclaredColumns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listSelectsItsDeclaredColumns_data();
    void listSelectsItsDeclaredColumns();
    void operationViewsHaveTheDetailColumns_data();
    void operationViewsHaveTheDetailColumns();
    void viewStartsWithItsInterfaceColumns_data();
    void viewStartsWithItsInterfaceColumns();

private:
    // One fixture serves the whole class: setUp runs once, startTest and finishTest run around
    // each data row, so rows share whatever setUp prepared.
    WindowFixture m_fx { u"declared_columns"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s, u"archive.sql"_s,
            u"journal.sql"_s } };
};

void TestDeclaredColumns::initTestCase()
{
    const QString error = m_fx.setUp();
    // setUp reports failure as text, and an empty text means success. When initTestCase fails, Qt
    // Test runs none of the test functions.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestDeclaredColumns::init()
{
    // The administrator may open every list.
    const QString error = m_fx.startTest(u"admin"_s);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestDeclaredColumns::cleanup()
{
    // Qt Test calls cleanup after a failed row too, so startTest keeps its partner even when a
    // QVERIFY left the test function early.
    m_fx.finishTest();
}

void TestDeclaredColumns::listSelectsItsDeclaredColumns_data()
{
    // The column name and type must match the QFETCH in the test function, which looks the value
    // up by the name "kind".
    QTest::addColumn<ui::WindowKind>("kind");
    using ui::WindowKind;
    QTest::newRow("seal types") << WindowKind::SealTypes;
    QTest::newRow("tanks") << WindowKind::Tanks;
    QTest::newRow("products") << WindowKind::Products;
    QTest::newRow("tank-car types") << WindowKind::WagonTypes;
    QTest::newRow("tank cars") << WindowKind::Wagons;
    QTest::newRow("charges") << WindowKind::Charges;
    QTest::newRow("orders") << WindowKind::Orders;
    QTest::newRow("users") << WindowKind::Users;
    QTest::newRow("operations") << WindowKind::Operations;
    QTest::newRow("archive") << WindowKind::Archive;
    QTest::newRow("journal") << WindowKind::Journal;
    QTest::newRow("seals") << WindowKind::Seals;
}

// A list reports a result of other columns instead of showing it.
void TestDeclaredColumns::listSelectsItsDeclaredColumns()
{
    QFETCH(ui::WindowKind, kind);
    auto* list = m_fx.open<ui::ListWindow>(kind);
    QVERIFY(list);
    const QList<ui::MessageRecorder::Message> messages = m_fx.test().messages.messages();
    // The text argument may be evaluated even when the check passes, so the empty list is handled
    // apart: first() must not be called on an empty QList.
    QVERIFY2(messages.isEmpty(), qPrintable(messages.isEmpty() ? QString() : messages.first().text));
}

void TestDeclaredColumns::operationViewsHaveTheDetailColumns_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("current") << u"dbo.V_Upd_OPER"_s;
    QTest::newRow("archived") << u"dbo.V_OPER_ARCHIV"_s;
}

void TestDeclaredColumns::operationViewsHaveTheDetailColumns()
{
    QFETCH(QString, view);
    auto* list = m_fx.open<ui::ListWindow>(ui::WindowKind::Operations);
    QVERIFY(list);
    // The list window is opened only for its connection. The 0 is bound to the placeholder, and
    // the rows are not looked at: the ok flag alone decides.
    const db::QueryResult result = ui::selectDeclared(
        list->connection(), operation_views::details::columns(), view + u" WHERE OP_ID = ?"_s, { 0 });
    QVERIFY2(result.ok, qPrintable(result.error));
}

void TestDeclaredColumns::viewStartsWithItsInterfaceColumns_data()
{
    // What other programs and report templates read by position; columns the
    // project adds come after these.
    QTest::addColumn<QString>("view");
    // The names are split at single spaces later. A doubled space would give an empty name, and a
    // literal continued on the next line needs its trailing space, or two names would run
    // together.
    QTest::addColumn<QString>("columns");
    QTest::newRow("seal types") << u"dbo.V_SEALTYPE"_s << u"ST_CODE ST_NAME ST_ID"_s;
    QTest::newRow("tanks") << u"dbo.V_TANKS"_s << u"T_NOMER T_CODE T_NAME T_ID"_s;
    QTest::newRow("products") << u"dbo.V_PRODUCTS"_s
                              << u"P_NAME P_NOMER P_CODE P_DENSITY P_PIPE_NOMER P_SORT_NOMER P_ID"_s;
    QTest::newRow("tank-car types")
        << u"dbo.V_WAGONTYPE"_s << u"WT_NAME WT_CODE WT_LOADVOL WT_VOLUME WT_EMPTY WT_MAXW WT_LOADW WT_SIZE WT_ID"_s;
    QTest::newRow("tank cars") << u"dbo.V_WAGONS"_s
                               << u"W_NOMER WT_CODE W_EMPTY_W W_MAX_W W_LOAD_W W_LOAD_VOL W_VOLUME W_SIZE W_KEY "
                                  "W_COMMENT W_ID W_TYPE_ID W_PASS_NOMER W_ZEUGN_NOMER W_KEY_ACTIVE"_s;
    QTest::newRow("charges") << u"dbo.V_CHARGES"_s
                             << u"CH_NOMER CH_NAME P_NAME CH_DENSITY15 T_NOMER CH_PASSPORT T_NOMER2 CH_PASSPORT2 "
                                "CH_ACTIVE CH_ID CH_PRODUCT_ID CH_TANK_ID CH_TANK2_ID CH_KEY_ACTIVE"_s;
    QTest::newRow("orders") << u"dbo.V_ORDERDAT"_s << u"OD_ORDER_NOMER OD_ORDER_DATE OD_DEST_STATION OD_ID"_s;
    QTest::newRow("users") << u"dbo.V_USERS"_s
                           << u"U_LOGIN U_FAMALY U_NAME AT_NAME U_ACTIVE U_ID U_ACCESS_ID U_KEY_ACTIVE"_s;
    // Shared by the four rows below, so these views must begin with the same columns in the same
    // order.
    const QString list = u"OP_NOMER W_NOMER P_NAME OD_ORDER_NOMER OP_MASSA_PRESET OP_W_EMPTY OP_MASSA_SHIP "
                         "OP_MASSA_BRUTTO OP_END_TIME CH_NOMER OP_TRACK_NOMER OP_RASCH_NOMER OP_DISPO_DATE OP_ID "
                         "OP_WAGON_ID OP_CHARGE_ID OP_ORDER_ID OP_SEALTYPE_ID OP_DISPO_USER_ID OP_LOAD_USER_ID "
                         "OP_LSTATE W_SIZE OP_IS_ACTIVE"_s;
    QTest::newRow("operations") << u"dbo.V_OPERS"_s << list;
    QTest::newRow("active operations") << u"dbo.V_OPER_Active"_s << list;
    QTest::newRow("inactive operations") << u"dbo.V_OPER_Not_Active"_s << list;
    QTest::newRow("archive") << u"dbo.V_OPERS_A"_s << list;
    QTest::newRow("operation to edit")
        << u"dbo.V_Upd_OPER"_s
        << u"OP_ID OP_WAGON_ID OP_CHARGE_ID OP_ORDER_ID OP_NOMER OP_TRACK_NOMER OP_RASCH_NOMER OP_MASSA_PRESET "
           "OP_EMPTY_REAL OP_TEMPER_SET OP_DENSITY_SET OP_DISPO_DATE OP_DISPO_USER_ID OP_IS_ACTIVE OP_LSTATE "
           "OP_ERROR OP_START_TIME OP_END_TIME OP_TEMPER_LOAD OP_DENSITY_LOAD OP_MASSA_SHIP OP_VOLUM_SHIP "
           "OP_MASSA_DELTA OP_VOLUM_DELTA OP_SEALTYPE_ID OP_SEAL_NOMER OP_SEAL_NOMER2 OP_LEVEL_POS W_NOMER "
           "WT_CODE W_EMPTY_W W_LOAD_VOL W_LOAD_W CH_NOMER P_NAME OD_ORDER_NOMER ST_NAME USER_DS USER_LD "
           "CH_DENSITY15 T_NOMER"_s;
    // Same order as the row above but without five id columns, so positions shift: OP_NOMER is
    // fifth there and second here. One list can't serve both views.
    QTest::newRow("archived operation")
        << u"dbo.V_OPER_ARCHIV"_s
        << u"OP_ID OP_NOMER OP_TRACK_NOMER OP_RASCH_NOMER OP_MASSA_PRESET OP_EMPTY_REAL OP_TEMPER_SET "
           "OP_DENSITY_SET OP_DISPO_DATE OP_IS_ACTIVE OP_LSTATE OP_ERROR OP_START_TIME OP_END_TIME "
           "OP_TEMPER_LOAD OP_DENSITY_LOAD OP_MASSA_SHIP OP_VOLUM_SHIP OP_MASSA_DELTA OP_VOLUM_DELTA "
           "OP_SEAL_NOMER OP_SEAL_NOMER2 OP_LEVEL_POS W_NOMER WT_CODE W_EMPTY_W W_LOAD_VOL W_LOAD_W CH_NOMER "
           "P_NAME OD_ORDER_NOMER ST_NAME USER_DS USER_LD CH_DENSITY15 T_NOMER"_s;
    QTest::newRow("journal") << u"dbo.V_Journal_Events"_s
                             << u"Event_T W_NOMER OP_NOMER Status_N UW_Famaly MASSA VOLUME TEMPER DENSITY Event_Time"_s;
}

// The view's own column order, as a reader of "SELECT *" gets it.
void TestDeclaredColumns::viewStartsWithItsInterfaceColumns()
{
    QFETCH(QString, view);
    QFETCH(QString, columns);
    auto* list = m_fx.open<ui::ListWindow>(ui::WindowKind::Operations);
    QVERIFY(list);
    // The false condition returns no rows but still describes the columns, so the test doesn't
    // depend on what the tables hold.
    const db::QueryResult result = db::runQuery(list->connection(), u"SELECT * FROM "_s + view + u" WHERE 1 = 0"_s);
    QVERIFY2(result.ok, qPrintable(result.error));
    QStringList got;
    for (const db::ResultColumn& column : result.rows.columns())
        got.append(column.name.toUpper());
    // Both sides are put in upper case because PostgreSQL folds unquoted names to lower case.
    const QStringList wanted = columns.toUpper().split(u' ');
    // Only the first wanted.size() columns count. For the seal types, a fourth column after ST_ID
    // passes, while one put before ST_NAME fails. A view with too few columns gives a shorter list
    // and fails as well.
    QCOMPARE(got.mid(0, wanted.size()), wanted);
}

// The class is declared in a .cpp file, so the include below has to bring in the code that moc
// generates for Q_OBJECT.
QTEST_MAIN(TestDeclaredColumns)
#include "test_declared_columns.moc"
