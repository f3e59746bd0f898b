/*
 * Drives the order list window and its create/edit dialog through their widgets, then checks the
 * result in the grid, in the application state held by the fixture, and by SQL. Each test opens
 * the list through openList() and acts on it. Tests that save or sort wait for the reload before
 * reading anything, because the grid and CurrentOrder follow the loaded rows. The table-driven
 * tests take their cases from the _data slot of the same name. Expected rows rest on three
 * starting orders: 123, 1045 and 1200, newest first.
 */
#include "catalogs/orders/form_ins_upd_orderdat.h"
#include "catalogs/orders/form_orderdat.h"
#include "module1/module1.h"
#include "operation_dialog_stub.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What the loading-order catalog does beyond the catalog pattern.
class TestCatalogOrders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listAndRecord();
    void sortChangeQueriesOnce();
    void numberSearch_data();
    void numberSearch();
    void emptyListDisablesSearch();
    void save_data();
    void save();
    void editSendsTheShownDateBack();
    void pickForOperationDialogs_data();
    void pickForOperationDialogs();

private:
    Form_OrderDat* openList();
    QTableView* grid(Form_OrderDat* list) { return child<QTableView>(list, u"DataGrid_OrderDat"_s); }
    QStringList listedNumbers(Form_OrderDat* list);
    void chooseSort(Form_OrderDat* list, const QString& item);
    // Returns the table as one string, so that a single comparison covers every order. One entry
    // reads "1045 05.03.2007 Ярославль 1": number, date, station, active flag, with entries parted
    // by semicolons.
    QString orders();

    // One fixture serves the whole class. Tests delete and add orders while others count on the
    // original three, so they depend on startTest() and finishTest() running around each of them.
    WindowFixture m_fx { u"catalog_orders"_s, { u"users.sql"_s, u"orders.sql"_s } };
};

void TestCatalogOrders::initTestCase()
{
    // An empty text means success. When this check fails in initTestCase, Qt Test does not go on
    // to the test functions.
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogOrders::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogOrders::cleanup()
{
    m_fx.finishTest();
}

Form_OrderDat* TestCatalogOrders::openList()
{
    return m_fx.open<Form_OrderDat>(ui::WindowKind::Orders);
}

QStringList TestCatalogOrders::listedNumbers(Form_OrderDat* list)
{
    return columnTexts(grid(list), 0);
}

void TestCatalogOrders::chooseSort(Form_OrderDat* list, const QString& item)
{
    // A failed QVERIFY returns from this helper only; the calling test continues with the failure
    // already recorded.
    QVERIFY(chooseItem(list, u"Combo_Sort"_s, item));
    QVERIFY(waitLoaded(list));
}

QString TestCatalogOrders::orders()
{
    // The ORDER BY inside the aggregate makes the text independent of storage order, so two calls
    // can be compared directly. The number column sorts by value, which puts 123 before 1045.
    // to_char fixes the date format whatever the session's date style is.
    return m_fx.db().scalar(u"SELECT string_agg(OD_ORDER_NOMER || ' ' || to_char(OD_ORDER_DATE, 'DD.MM.YYYY') || ' ' "
                            "|| OD_DEST_STATION || ' ' || OD_KEY_ACTIVE, ';' ORDER BY OD_ORDER_NOMER) "
                            "FROM dbo.ORDERDAT"_s);
}

void TestCatalogOrders::listAndRecord()
{
    Form_OrderDat* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Список приказов"_s);
    auto* combo = child<QComboBox>(list, u"Combo_Sort"_s);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), u"Дате"_s);
    QCOMPARE(combo->itemText(1), u"Номеру"_s);
    QCOMPARE(combo->currentText(), u"Дате"_s);
    QCOMPARE(m_fx.state().OrderSortMode, qint16(1));
    QTableView* view = grid(list);
    // The fourth column has no caption and is hidden, yet it still counts in the model, so it is
    // checked along with the visible ones.
    const QStringList captions { u"№ приказа"_s, u"Дата приказа"_s, u"Станция отправления"_s, QString() };
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(view->model()->headerData(i, Qt::Horizontal).toString(), captions.at(i));
    QVERIFY(view->isColumnHidden(3));
    // Newest first.
    QCOMPARE(listedNumbers(list), (QStringList { u"123"_s, u"1045"_s, u"1200"_s }));

    // Making row 1 current is enough to load its record into the state; no button is pressed.
    view->setCurrentIndex(view->model()->index(1, 0));
    // This is a reference into the shared state, so it would show another order as soon as the
    // current row changed.
    const OrderRecord& record = m_fx.state().CurrentOrder;
    QCOMPARE(record.OD_ORDER_NOMER, u"1045"_s);
    QCOMPARE(record.OD_ORDER_DATE, u"05.03.2007"_s);
    QCOMPARE(record.OD_DEST_STATION, u"Ярославль-Главный"_s);
    // The id is looked up by order number, so the test does not depend on which id the database
    // gave the row.
    QCOMPARE(QString::number(record.OD_ID),
        m_fx.db().scalar(u"SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1045"_s));
    QCOMPARE(cellText(view, 1, 1), u"05.03.2007"_s);

    auto* dialog = m_fx.openDialog<Form_Ins_Upd_OrderDat>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Изменение приказа"_s);
    QCOMPARE(textOf(dialog, u"Txt_OD_Nomer"_s), u"1045"_s);
    QCOMPARE(textOf(dialog, u"Txt_OD_DATE"_s), u"05.03.2007"_s);
    QCOMPARE(textOf(dialog, u"Txt_OD_Station"_s), u"Ярославль-Главный"_s);
}

void TestCatalogOrders::sortChangeQueriesOnce()
{
    Form_OrderDat* list = openList();
    // The spy is attached after the list has opened, so its count starts at 0 and covers the sort
    // changes alone.
    QSignalSpy queries(list, &ui::ListWindow::loaded);
    chooseSort(list, u"Номеру"_s);
    QCOMPARE(queries.count(), 1);
    // Mode 1 goes with sorting by date and mode 2 with sorting by number.
    QCOMPARE(m_fx.state().OrderSortMode, qint16(2));
    // Highest number first, by value.
    QCOMPARE(listedNumbers(list), (QStringList { u"1200"_s, u"1045"_s, u"123"_s }));

    // Choosing the sort that is already set must not query again: the count stays at 1, and
    // waitLoaded() still has to succeed with nothing new to wait for.
    chooseSort(list, u"Номеру"_s);
    QCOMPARE(queries.count(), 1);

    chooseSort(list, u"Дате"_s);
    QCOMPARE(queries.count(), 2);
    QCOMPARE(listedNumbers(list), (QStringList { u"123"_s, u"1045"_s, u"1200"_s }));
}

// The same input can lead to different orders, because the search takes the first match in the
// current sort. Both 123 and 1200 begin with 12: by date 123 stands first, by number 1200 does.
// Nothing matches 99, so the message appears and the list goes to its first row, 1200 when sorted
// by number.
void TestCatalogOrders::numberSearch_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("notFound");
    QTest::newRow("12 by date") << u"Дате"_s << u"12"_s << u"123"_s << false;
    QTest::newRow("12 by number") << u"Номеру"_s << u"12"_s << u"1200"_s << false;
    QTest::newRow("10") << u"Дате"_s << u"10"_s << u"1045"_s << false;
    QTest::newRow("not there: the first row") << u"Номеру"_s << u"99"_s << u"1200"_s << true;
}

void TestCatalogOrders::numberSearch()
{
    QFETCH(QString, sort);
    QFETCH(QString, typed);
    QFETCH(QString, current);
    QFETCH(bool, notFound);
    Form_OrderDat* list = openList();
    chooseSort(list, sort);
    // The search starts from the last row, while the expected orders stand in row 0 or 1, so a
    // search that moved nothing would fail in all four cases.
    grid(list)->setCurrentIndex(grid(list)->model()->index(2, 0));
    auto* seek = child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s);
    typeInto(seek, typed);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    // This size check returns on failure, which is what makes at(0) below valid.
    QCOMPARE(shown.size(), notFound ? 1 : 0);
    if (notFound) {
        QCOMPARE(shown.at(0).title, u"Поиск"_s);
        QCOMPARE(shown.at(0).text, u"Указанный номер приказа не найден!"_s);
    }
    QCOMPARE(m_fx.state().CurrentOrder.OD_ORDER_NOMER, current);
}

void TestCatalogOrders::emptyListDisablesSearch()
{
    // The rows go before the window opens, so its very first load is the empty one.
    QVERIFY(m_fx.db().execute(u"DELETE FROM dbo.ORDERDAT"_s));
    Form_OrderDat* list = openList();
    QVERIFY(list);
    QVERIFY(isEnabled(list, u"BTN_Insert"_s));
    for (const QString& control : { u"BTN_Update"_s, u"BTN_Delete"_s, u"Txt_NOMER_SEEK"_s })
        QVERIFY2(!isEnabled(list, control), qPrintable(control));
    // With no current row the state holds a blank record, id 0 and no date, not the order of an
    // earlier load.
    QCOMPARE(m_fx.state().CurrentOrder.OD_ID, 0);
    QVERIFY(m_fx.state().CurrentOrder.OD_ORDER_DATE.isEmpty());
}

// "added" is the entry expected in orders() after the save; empty means the table must be
// unchanged. "dialogStays" tells refusals that leave the input open for correction from outcomes
// that close the dialog.
void TestCatalogOrders::save_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("dialogStays");
    QTest::newRow("leading zeros dropped")
        << u"000777"_s << u"05.03.2009"_s << u" Кстово "_s << QString() << u"777 05.03.2009 Кстово 1"_s << false;
    // This case also covers the second date form: 2009-03-05 is stored as the same day as
    // 05.03.2009.
    QTest::newRow("eleven digits: the last ten") << u"12345678901"_s << u"2009-03-05"_s << u"Кстово"_s << QString()
                                                 << u"2345678901 05.03.2009 Кстово 1"_s << false;
    QTest::newRow("the first ten characters of the date")
        << u"777"_s << u"05.03.2009 10:30"_s << u"Кстово"_s << QString() << u"777 05.03.2009 Кстово 1"_s << false;
    // A leading blank is one of the ten characters: the year is cut, and the
    // database refuses the date; the dialog closes as after any refusal.
    QTest::newRow("a leading blank counts")
        << u"777"_s << u" 05.03.2009"_s << u"Кстово"_s << u"Дата приказа указана неверно (ДД.ММ.ГГГГ или ГГГГ-ММ-ДД)!"_s
        << QString() << false;
    QTest::newRow("not a number") << u"12А"_s << u"05.03.2009"_s << u"Кстово"_s
                                  << u"Номер приказа должен состоять только из цифр!"_s << QString() << true;
    QTest::newRow("no date") << u"777"_s << u"   "_s << u"Кстово"_s << u"Не все реквизиты указаны!"_s << QString()
                             << true;
    QTest::newRow("no station") << u"777"_s << u"05.03.2009"_s << u" "_s << u"Не все реквизиты указаны!"_s << QString()
                                << true;
    // Sent as 0: the database's refusal, and the input stays.
    QTest::newRow("empty number reaches the database")
        << QString() << u"05.03.2009"_s << u"Кстово"_s << u"Номер приказа должен быть больше нуля!"_s << QString()
        << true;
}

void TestCatalogOrders::save()
{
    QFETCH(QString, number);
    QFETCH(QString, date);
    QFETCH(QString, station);
    QFETCH(QString, message);
    QFETCH(QString, added);
    QFETCH(bool, dialogStays);
    // The contents are taken before the dialog opens, as the reference for cases that must store
    // nothing.
    const QString before = orders();
    Form_OrderDat* list = openList();
    // Row 2 is the marker for the end of the test: it stays current if the dialog stays open, and
    // the list moves to row 0 if it closes.
    grid(list)->setCurrentIndex(grid(list)->model()->index(2, 0));
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_OrderDat>(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Создание приказа"_s);
    setTextOf(dialog, u"Txt_OD_Nomer"_s, number);
    setTextOf(dialog, u"Txt_OD_DATE"_s, date);
    setTextOf(dialog, u"Txt_OD_Station"_s, station);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(shown.at(0).title, u"Внимание!"_s);
        QCOMPARE(shown.at(0).text, message);
    }
    const QString after = orders();
    // Splitting first demands a whole entry. A search in the joined text would also accept "777
    // 05.03.2009 Кстово 1" inside "000777 05.03.2009 Кстово 1".
    if (added.isEmpty())
        QCOMPARE(after, before);
    else
        QVERIFY2(after.split(u';').contains(added), qPrintable(after));
    QCOMPARE(openWindow<Form_Ins_Upd_OrderDat>() == dialog, dialogStays);
    if (dialogStays) {
        QCOMPARE(textOf(dialog, u"Txt_OD_Nomer"_s), number);
        QCOMPARE(textOf(dialog, u"Txt_OD_DATE"_s), date);
        QCOMPARE(grid(list)->currentIndex().row(), 2);
    } else {
        // A saved order dated 05.03.2009 is newer than the latest starting one, 20.11.2008, so it
        // lands in row 0. After the refused date the list is expected on its first row as well.
        QCOMPARE(grid(list)->currentIndex().row(), 0);
    }
}

void TestCatalogOrders::editSendsTheShownDateBack()
{
    Form_OrderDat* list = openList();
    grid(list)->setCurrentIndex(grid(list)->model()->index(1, 0));
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_OrderDat>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    // Only the station is edited. The date box keeps the text it was filled with, and that text
    // must come back as the same day, 05.03.2007.
    setTextOf(dialog, u"Txt_OD_Station"_s, u"Ярославль"_s);
    // The flag is cleared behind the open dialog. The final comparison expects 1 again, so the
    // save itself has to set the order active.
    QVERIFY(m_fx.db().execute(u"UPDATE dbo.ORDERDAT SET OD_KEY_ACTIVE = 0 WHERE OD_ORDER_NOMER = 1045"_s));
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    QCOMPARE(orders(), u"123 20.11.2008 Нефтяная 1;1045 05.03.2007 Ярославль 1;1200 15.01.2006 Кстово 1"_s);
}

// The mode numbers are cast to Module1::OperationPick: 2 delivers to the create dialog, 3 to the
// edit dialog, and 1 only browses.
void TestCatalogOrders::pickForOperationDialogs_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("create dialog") << 2 << true;
    QTest::newRow("edit dialog") << 3 << true;
    QTest::newRow("browse") << 1 << false;
}

void TestCatalogOrders::pickForOperationDialogs()
{
    QFETCH(int, mode);
    QFETCH(bool, delivered);
    OperationDialogStub create;
    OperationDialogStub edit;
    // Both targets are registered and shown in each case, so a pick sent to the wrong one is
    // noticed. The stubs are locals and have to outlive the double-click.
    m_fx.test().pickTargets.setTarget(ui::PickTarget::CreateOperation, &create);
    m_fx.test().pickTargets.setTarget(ui::PickTarget::EditOperation, &edit);
    create.show();
    edit.show();
    m_fx.state().OrderDatMode = static_cast<Module1::OperationPick>(mode);

    Form_OrderDat* list = openList();
    doubleClickRow(grid(list), 1);

    QCOMPARE(!openWindow<Form_OrderDat>(), delivered);
    // In browse mode this names the create stub; together with the check of the other stub, both
    // must then be empty.
    const QList<ui::PickedOrder>& received = mode == 3 ? edit.orders : create.orders;
    QCOMPARE(received.size(), delivered ? 1 : 0);
    QCOMPARE((mode == 3 ? create.orders : edit.orders).size(), 0);
    if (delivered) {
        QCOMPARE(received.at(0).id, m_fx.db().scalar(u"SELECT OD_ID FROM dbo.ORDERDAT WHERE OD_ORDER_NOMER = 1045"_s));
        QCOMPARE(received.at(0).number, u"1045"_s);
    }
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// here, after the class.
QTEST_MAIN(TestCatalogOrders)
#include "test_catalog_orders.moc"
