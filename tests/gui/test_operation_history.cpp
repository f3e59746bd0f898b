#include "history/form_oper_history.h"
#include "operations/form_opers.h"
#include "operations/form_upd_oper.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The history of an operation as the edit dialog shows it.
class TestOperationHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editDialogListsTheCorrectionNewestFirst();

private:
    WindowFixture m_fx { u"operation_history"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s } };
};

void TestOperationHistory::initTestCase()
{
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
    emit states->activated(3);
    QVERIFY(waitLoaded(list));
    auto* dialog = m_fx.openDialog<Form_Upd_OPER>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    setTextOf(dialog, u"Txt_MASSA_SHIP"_s, u"60900"_s);
    setTextOf(dialog, u"Txt_SEAL_NOMER"_s, u"С-104А"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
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
    const QString savedAt = m_fx.db().scalar(
        u"SELECT to_char(max(H_TIME), 'DD.MM.YYYY HH24:MI:SS') FROM dbo.CHANGE_HISTORY WHERE H_TABLE = 'OPERS'"_s);
    const QList<QStringList> correction { { savedAt, u"Операторова Анна"_s, u"Номер ЗПУ"_s, u"С-104"_s, u"С-104А"_s },
        { savedAt, u"Операторова Анна"_s, u"Отгружено [кг]"_s, u"60980"_s, u"60900"_s } };
    for (int row = 0; row < correction.size(); ++row) {
        for (int column = 0; column < 5; ++column)
            QCOMPARE(cellText(grid, row, column), correction.at(row).at(column));
    }
    // Below it, older, the creation by the fixtures, without a program's session.
    const int last = grid->model()->rowCount() - 1;
    QVERIFY(last > 2);
    QCOMPARE(cellText(grid, 2, 2), u"№ заказа"_s);
    QVERIFY(cellText(grid, last, 1).startsWith(u'['));
    QVERIFY(cellText(grid, last, 3).isEmpty());

    // It closes with the dialog.
    QVERIFY(click(dialog, u"Comm_Exit"_s));
    QVERIFY(!openWindow<Form_OPER_HISTORY>());
}

QTEST_MAIN(TestOperationHistory)
#include "test_operation_history.moc"
