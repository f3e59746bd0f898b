/*
 * Feeds user levels to the two access functions and compares their answers with a table. The
 * values of a row must follow the order and types of the addColumn calls, as QTest matches them by
 * position.
 */
#include "core/access_rules.h"

#include <QTest>

class TestAccessRules : public QObject
{
    Q_OBJECT
private slots:
    void mainWindow_data();
    void mainWindow();
};

void TestAccessRules::mainWindow_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("users");
    QTest::addColumn<bool>("catalogs");
    QTest::addColumn<bool>("journal");
    QTest::addColumn<bool>("changes");
    QTest::newRow("0 nobody") << 0 << false << false << false << false;
    QTest::newRow("1 guest") << 1 << false << true << false << false;
    QTest::newRow("2 operator") << 2 << false << true << false << true;
    QTest::newRow("3 administrator") << 3 << true << true << true << true;
    QTest::newRow("4 like 3") << 4 << true << true << true << true;
    // The two functions differ for an unknown level: the main window opens none of the three
    // parts, yet allowsChanges() gives true. Among the levels listed, just 0 and 1 refuse changes.
    QTest::newRow("5 unknown") << 5 << false << false << false << true;
    QTest::newRow("7 unknown") << 7 << false << false << false << true;
    QTest::newRow("-1 unknown") << -1 << false << false << false << true;
}

void TestAccessRules::mainWindow()
{
    QFETCH(int, level);
    QFETCH(bool, users);
    QFETCH(bool, catalogs);
    QFETCH(bool, journal);
    QFETCH(bool, changes);
    const core::MainWindowAccess access = core::mainWindowAccess(level);
    QCOMPARE(access.users, users);
    QCOMPARE(access.catalogs, catalogs);
    QCOMPARE(access.journal, journal);
    QCOMPARE(core::allowsChanges(level), changes);
}

QTEST_APPLESS_MAIN(TestAccessRules)
#include "test_access_rules.moc"
