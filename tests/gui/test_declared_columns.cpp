/*
 * Opens each list window named in the data rows and runs the detail query on both operation views,
 * to prove that the database returns the columns the program declares. A mismatch shows up as a
 * message from the window or as an error in the query result. The tests look at that alone and not
 * at the rows returned.
 */
#include "operation_views/operation_details.h"
#include "ui/list_columns.h"
#include "ui/list_window.h"
#include "window_fixture.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets QTest::addColumn and QFETCH carry a WindowKind in a data row.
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

private:
    // All the scripts are loaded because the windows under test read from many different tables
    // and views.
    WindowFixture m_fx { u"declared_columns"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s, u"archive.sql"_s,
            u"journal.sql"_s } };
};

void TestDeclaredColumns::initTestCase()
{
    const QString error = m_fx.setUp();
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
    m_fx.finishTest();
}

// The rows are written by hand, so a new list window is covered only after it gets a row here.
void TestDeclaredColumns::listSelectsItsDeclaredColumns_data()
{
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
    // The test for an empty list guards first(), which must not be called without an element; the
    // failure text may be built even when the check holds.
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
    // This window is opened for its database connection, which the query below borrows.
    auto* list = m_fx.open<ui::ListWindow>(ui::WindowKind::Operations);
    QVERIFY(list);
    // Both views are read with the same column declaration, so current and archived operations
    // must keep the same columns. Only result.ok is checked, so a result without rows passes.
    const db::QueryResult result = ui::selectDeclared(
        list->connection(), operation_views::details::columns(), view + u" WHERE OP_ID = ?"_s, { 0 });
    QVERIFY2(result.ok, qPrintable(result.error));
}

// Supplies main and runs the slots; the .moc include belongs to the class defined in this .cpp.
QTEST_MAIN(TestDeclaredColumns)
#include "test_declared_columns.moc"
