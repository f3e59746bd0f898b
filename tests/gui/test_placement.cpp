#include "archive/form_archiv.h"
#include "archive/form_view_oper_a.h"
#include "catalogs/charges/form_ins_upd_charge.h"
#include "operation_views/operation_list_columns.h"
#include "operations/form_opers.h"
#include "operations/form_svodka.h"
#include "ui/edit_dialog.h"
#include "ui/grid.h"
#include "ui/twips.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// The screen of the run, "1280x1024" unless VEKS_TEST_SCREEN names another.
QSize screenSize()
{
    // "1280x1024" splits into 1280 and 1024; a part that is missing or not a number becomes 0. The
    // database name, the screen description and the check in initTestCase all come from here, so
    // they agree within a run.
    const QStringList parts = qEnvironmentVariable("VEKS_TEST_SCREEN", u"1280x1024"_s).split(u'x');
    return { parts.value(0).toInt(), parts.value(1).toInt() };
}

// The widget's own area without a window frame, in screen coordinates so that it can be compared
// with rectangles from other windows.
QRect globalRect(const QWidget* widget)
{
    return { widget->mapToGlobal(QPoint(0, 0)), widget->size() };
}

// The grid's current row across the grid's width, as the user sees it.
QRect currentRow(const QTableView* grid)
{
    // The cell gives only the top and the height; left edge and width come from the viewport, so
    // the whole row counts. The result holds for the scroll position at the time of the call.
    const QRect cell = grid->visualRect(grid->currentIndex());
    return { grid->viewport()->mapToGlobal(QPoint(0, cell.top())), QSize(grid->viewport()->width(), cell.height()) };
}

// The current row from its start to the end of `lastKeyColumn`: what says
// which record it is (an operation's number and tank car).
QRect keyCells(const QTableView* grid, int lastKeyColumn)
{
    const QRect row = currentRow(grid);
    const int right = grid->columnViewportPosition(lastKeyColumn) + grid->columnWidth(lastKeyColumn);
    return { row.topLeft(), QSize(qMin(right, row.width()), row.height()) };
}

// Writes position and size for failure messages, such as "10,20 300x200".
QString describe(const QRect& rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// How a dispatcher presses a button: a click, which moves the focus to it,
// or a screen reader's press action, which leaves the focus where it was.
enum class Press { Click, Action };

const char* pressName(Press how)
{
    return how == Press::Click ? "click" : "press action";
}

// Presses the button; false (the test failed) when the press did not
// reach it.
[[nodiscard]] bool press(const QObject* root, const QString& name, Press how)
{
    if (how == Press::Click)
        return click(root, name);
    auto* button = child<QPushButton>(root, name);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions || !button->isEnabled()) {
        QTest::qFail(qPrintable(u"no press action for "_s + name), __FILE__, __LINE__);
        return false;
    }
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    return clicked.count() > 0 || clicked.wait(eventLimit);
}

} // namespace

Q_DECLARE_METATYPE(Press)

// Where windows open at the program's real screen sizes, and what the
// dispatcher can read in them.
class TestPlacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogLeavesRowAndButtonInSight_data();
    void dialogLeavesRowAndButtonInSight();
    void dialogOnALowRowLeavesItsKeyInSight_data();
    void dialogOnALowRowLeavesItsKeyInSight();
    void pickerAndTemperatureLeaveTheirButtonInSight_data();
    void pickerAndTemperatureLeaveTheirButtonInSight();
    void archivedViewLeavesItsRowInSight_data();
    void archivedViewLeavesItsRowInSight();
    void summaryLeavesItsButtonInSight_data();
    void summaryLeavesItsButtonInSight();
    void listOpenedFromAListStepsAside_data();
    void listOpenedFromAListStepsAside();
    void lastColumnShowsWholeWithScrollBar_data();
    void lastColumnShowsWholeWithScrollBar();
    void chargeDialogFitsItsTanks();
    void archivedOperationReadsAsText();

private:
    // Opens the list from a stand-in of the main window, whose buttons the
    // list keeps clear of as it does in the program.
    ui::ListWindow* openList(ui::WindowKind kind);
    // The window's frame lies on the screen and covers none of `kept`.
    static void verifyPlaced(const QWidget* window, const QList<std::pair<QString, QRect>>& kept);

    WindowFixture m_fx { u"placement_%1_%2x%3"_s.arg(QGuiApplication::platformName())
                             .arg(screenSize().width())
                             .arg(screenSize().height()),
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s, u"archive.sql"_s } };
};

void TestPlacement::initTestCase()
{
    // Comes first because the positions measured later mean nothing on another screen. A failure
    // here keeps Qt Test from running the test functions.
    QCOMPARE(QGuiApplication::primaryScreen()->size(), screenSize());
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestPlacement::init()
{
    // The administrator reaches every list's dialogs.
    const QString error = m_fx.startTest(u"admin"_s);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The day of the archive's fixtures.
    m_fx.test().clock.set(QDateTime(QDate(2024, 5, 31), QTime(10, 0)));
}

void TestPlacement::cleanup()
{
    m_fx.finishTest();
}

ui::ListWindow* TestPlacement::openList(ui::WindowKind kind)
{
    // The main window's size and the area of its buttons; it closes with
    // the other windows after the test.
    auto* main = new QWidget;
    main->setGeometry(0, 0, 1015, 400);
    main->show();
    // The area is smaller than the window: 1000 by 280 out of 1015 by 400. The list may cover the
    // rest.
    m_fx.test().windows.keepClear(main, QRect(0, 0, 1000, 280));
    main->activateWindow();
    // activateWindow only asks for activation; the wait makes sure it has happened before the next
    // window opens.
    if (!QTest::qWaitForWindowActive(main))
        return nullptr;
    auto* list = m_fx.open<ui::ListWindow>(kind);
    if (!list)
        return nullptr;
    // The tests press buttons in the list, so it has to be the active window by then, as it is for
    // a user.
    list->activateWindow();
    return QTest::qWaitForWindowActive(list) ? list : nullptr;
}

// A failed check returns from this function only and not from the test, so callers make it their
// last step.
void TestPlacement::verifyPlaced(const QWidget* window, const QList<std::pair<QString, QRect>>& kept)
{
    // The frame includes title bar and borders. main switches on frame margins for the offscreen
    // platform so that these count.
    const QRect frame = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(u"off the screen: "_s + describe(frame)));
    // Touching is allowed: a dialog that starts at x 300 does not intersect a rectangle whose last
    // column is 299.
    for (const auto& [what, rect] : kept) {
        QVERIFY2(
            !frame.intersects(rect), qPrintable(u"covers %1 (%2): %3"_s.arg(what, describe(rect), describe(frame))));
    }
}

void TestPlacement::dialogLeavesRowAndButtonInSight_data()
{
    QTest::addColumn<ui::WindowKind>("kind");
    QTest::addColumn<QString>("button");
    // The row of the list that becomes current; -1 the last one. A new
    // record's dialog may cover it.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("editsRow");
    QTest::addColumn<Press>("how");
    for (const Press how : { Press::Click, Press::Action }) {
        const auto row = [how](const char* name) {
            return &QTest::newRow(
                qPrintable(u"%1, %2"_s.arg(QLatin1StringView(name), QLatin1StringView(pressName(how)))));
        };
        *row("seal types") << ui::WindowKind::SealTypes << u"BTN_Update"_s << 1 << true << how;
        *row("tanks") << ui::WindowKind::Tanks << u"Comm_Upd"_s << 0 << true << how;
        *row("products") << ui::WindowKind::Products << u"BTN_Insert"_s << 0 << false << how;
        *row("wagon types") << ui::WindowKind::WagonTypes << u"BTN_Update"_s << 0 << true << how;
        *row("wagons") << ui::WindowKind::Wagons << u"BTN_Update"_s << 2 << true << how;
        *row("charges") << ui::WindowKind::Charges << u"BTN_Update"_s << 0 << true << how;
        *row("orders") << ui::WindowKind::Orders << u"BTN_Update"_s << 0 << true << how;
        *row("users") << ui::WindowKind::Users << u"BTN_Update"_s << 1 << true << how;
        *row("password") << ui::WindowKind::Users << u"BTN_PSW"_s << 1 << true << how;
        *row("create operation") << ui::WindowKind::Operations << u"BTN_Insert"_s << 0 << false << how;
        *row("edit operation") << ui::WindowKind::Operations << u"BTN_Update"_s << 0 << true << how;
        *row("edit last operation") << ui::WindowKind::Operations << u"BTN_Update"_s << -1 << true << how;
    }
}

void TestPlacement::dialogLeavesRowAndButtonInSight()
{
    QFETCH(ui::WindowKind, kind);
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(bool, editsRow);
    QFETCH(Press, how);
    ui::ListWindow* list = openList(kind);
    QVERIFY(list);
    auto* grid = list->findChild<QTableView*>();
    QVERIFY(grid && grid->model()->rowCount() > qMax(row, 0));
    ui::setCurrentRow(grid, row < 0 ? grid->model()->rowCount() - 1 : row);
    // The dispatcher stands on the row; only a click takes the focus away.
    grid->setFocus();
    const QRect rowRect = currentRow(grid);
    const QRect buttonRect = globalRect(child<QPushButton>(list, button));

    QVERIFY(press(list, button, how));
    auto* dialog = openWindow<ui::EditDialog>();
    QVERIFY(dialog);
    QList<std::pair<QString, QRect>> kept { { button, buttonRect } };
    if (editsRow)
        kept.append({ u"the current row"_s, rowRect });
    verifyPlaced(dialog, kept);
}

void TestPlacement::dialogOnALowRowLeavesItsKeyInSight_data()
{
    QTest::addColumn<ui::WindowKind>("kind");
    QTest::addColumn<int>("lastKeyColumn");
    QTest::addColumn<Press>("how");
    for (const Press how : { Press::Click, Press::Action }) {
        QTest::addRow("wagons, %s", pressName(how)) << ui::WindowKind::Wagons << 1 << how;
        QTest::addRow("operations, %s", pressName(how))
            << ui::WindowKind::Operations << int(operation_views::list::WagonNumber) << how;
    }
}

// Low in a long list there may be no room for a dialog clear of both its
// button and the whole row: the button and the row's number and tank car
// stay in sight.
void TestPlacement::dialogOnALowRowLeavesItsKeyInSight()
{
    QFETCH(ui::WindowKind, kind);
    QFETCH(int, lastKeyColumn);
    QFETCH(Press, how);
    // Twenty more active cars, and an operation ready for loading on each.
    QVERIFY(m_fx.db().execute(uR"(
        INSERT INTO dbo.WAGONS (W_NOMER, W_TYPE_ID, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_VOLUME, W_LOAD_VOL, W_SIZE,
                                W_KEY_ACTIVE, W_COMMENT, W_PASS_NOMER, W_ZEUGN_NOMER)
        SELECT n || dbo.wagon_check_digit(n), t.WT_ID, 23700, 93500, 69800, 73.1, 72.6, 1, 1, '', '', ''
        FROM (SELECT (5100000 + i)::text AS n FROM generate_series(1, 20) AS i) AS numbers
        CROSS JOIN (SELECT WT_ID FROM dbo.WAGONTYPE WHERE WT_CODE = '15-1443') AS t;
        INSERT INTO dbo.OPERS (OP_NOMER, OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_MASSA_PRESET,
                               OP_LSTATE, OP_IS_ACTIVE, OP_SEAL_NOMER, OP_DISPO_USER_ID)
        SELECT 9000 + row_number() OVER (ORDER BY w.W_NOMER), w.W_ID, o.OP_CHARGE_ID, o.OP_ORDER_ID,
               o.OP_SEALTYPE_ID, 60000, 1, 1, 'Л' || w.W_NOMER, o.OP_DISPO_USER_ID
        FROM dbo.WAGONS w CROSS JOIN (SELECT * FROM dbo.OPERS ORDER BY OP_ID LIMIT 1) AS o
        WHERE w.W_NOMER LIKE '51%';
    )"_s));
    ui::ListWindow* list = openList(kind);
    QVERIFY(list);
    auto* grid = list->findChild<QTableView*>();
    // The 17th row the grid shows.
    const int row = grid->rowAt(0) + 16;
    QVERIFY2(grid->model()->rowCount() > row, qPrintable(u"%1 rows"_s.arg(grid->model()->rowCount())));
    ui::setCurrentRow(grid, row);
    grid->setFocus();
    QVERIFY(currentRow(grid).bottom() < grid->viewport()->mapToGlobal(grid->viewport()->rect().bottomLeft()).y());
    const QRect key = keyCells(grid, lastKeyColumn);
    const QRect buttonRect = globalRect(child<QPushButton>(list, u"BTN_Update"_s));

    QVERIFY(press(list, u"BTN_Update"_s, how));
    auto* dialog = openWindow<ui::EditDialog>();
    QVERIFY(dialog);
    verifyPlaced(dialog, { { u"BTN_Update"_s, buttonRect }, { u"the row's number"_s, key } });
}

void TestPlacement::pickerAndTemperatureLeaveTheirButtonInSight_data()
{
    QTest::addColumn<QString>("listButton");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<Press>("how");
    for (const Press how : { Press::Click, Press::Action }) {
        for (const QString& listButton : { u"BTN_Insert"_s, u"BTN_Update"_s }) {
            const QString dialog = listButton == u"BTN_Insert"_s ? u"create"_s : u"edit"_s;
            const auto row = [&](const char* opened) {
                return &QTest::newRow(qPrintable(
                    u"%1: %2, %3"_s.arg(dialog, QLatin1StringView(opened), QLatin1StringView(pressName(how)))));
            };
            *row("wagon picker") << listButton << u"Comm_Select_Wagon"_s << u"Txt_W_NOMER"_s << how;
            *row("charge picker") << listButton << u"Comm_SELECT_CHARGE"_s << u"Txt_CH_NOMER"_s << how;
            *row("order picker") << listButton << u"Comm_SELECT_ORDER"_s << u"Txt_ORDER_NOMER"_s << how;
            *row("seal type picker") << listButton << u"Comm_SELECT_SEALTYPE"_s << u"Txt_SealType"_s << how;
            *row("temperature") << listButton << u"Comm_Temper_Repl"_s << u"Txt_TEMPER_SET"_s << how;
        }
    }
}

void TestPlacement::pickerAndTemperatureLeaveTheirButtonInSight()
{
    QFETCH(QString, listButton);
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(Press, how);
    ui::ListWindow* list = openList(ui::WindowKind::Operations);
    QVERIFY(list);
    QVERIFY(press(list, listButton, how));
    auto* dialog = openWindow<ui::EditDialog>();
    QVERIFY(dialog);
    // As the window system makes the dialog active when the user clicks it.
    dialog->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), dialog, eventLimit);
    // Where a screen reader's user stands while pressing the button.
    child<QLineEdit>(dialog, u"Txt_SEAL_NOMER"_s)->setFocus();
    const QRect buttonRect = globalRect(child<QPushButton>(dialog, button));
    const QRect fieldRect = globalRect(child<QLineEdit>(dialog, field));
    const QWidgetList before = QApplication::topLevelWidgets();

    QVERIFY(press(dialog, button, how));
    QWidget* opened = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !before.contains(window))
            opened = window;
    }
    QVERIFY(opened);
    verifyPlaced(opened, { { button, buttonRect }, { field, fieldRect } });
}

void TestPlacement::archivedViewLeavesItsRowInSight_data()
{
    QTest::addColumn<int>("row");
    // Whether the screen has room for the view clear of the whole row, or
    // only of its number and tank car.
    QTest::addColumn<bool>("wholeRow");
    QTest::addColumn<Press>("how");
    for (const Press how : { Press::Click, Press::Action }) {
        QTest::addRow("first row, %s", pressName(how)) << 0 << true << how;
        QTest::addRow("last row, %s", pressName(how)) << -1 << false << how;
    }
}

void TestPlacement::archivedViewLeavesItsRowInSight()
{
    QFETCH(int, row);
    QFETCH(bool, wholeRow);
    QFETCH(Press, how);
    ui::ListWindow* list = openList(ui::WindowKind::Archive);
    QVERIFY(list);
    auto* grid = list->findChild<QTableView*>();
    QVERIFY(grid && grid->model()->rowCount() > 0);
    ui::setCurrentRow(grid, row < 0 ? grid->model()->rowCount() - 1 : row);
    grid->setFocus();
    const QRect rowRect = wholeRow ? currentRow(grid) : keyCells(grid, operation_views::list::WagonNumber);
    const QRect buttonRect = globalRect(child<QPushButton>(list, u"BTN_View"_s));

    QVERIFY(press(list, u"BTN_View"_s, how));
    auto* view = openWindow<Form_View_OPER_A>();
    QVERIFY(view);
    verifyPlaced(view, { { u"BTN_View"_s, buttonRect }, { u"the row"_s, rowRect } });
}

void TestPlacement::summaryLeavesItsButtonInSight_data()
{
    QTest::addColumn<Press>("how");
    QTest::newRow("click") << Press::Click;
    QTest::newRow("press action") << Press::Action;
}

void TestPlacement::summaryLeavesItsButtonInSight()
{
    QFETCH(Press, how);
    ui::ListWindow* list = openList(ui::WindowKind::Operations);
    QVERIFY(list);
    const QRect buttonRect = globalRect(child<QPushButton>(list, u"Comm_Svodka"_s));

    QVERIFY(press(list, u"Comm_Svodka"_s, how));
    auto* summary = openWindow<Form_SVODKA>();
    QVERIFY(summary);
    verifyPlaced(summary, { { u"Comm_Svodka"_s, buttonRect } });
    // Made smaller where it must, but not so small that its table and chart
    // no longer read.
    QVERIFY2(summary->width() >= 800 && summary->height() >= 480, qPrintable(describe(summary->geometry())));
}

void TestPlacement::listOpenedFromAListStepsAside_data()
{
    QTest::addColumn<ui::WindowKind>("first");
    QTest::addColumn<ui::WindowKind>("second");
    // The archive as the seal journal's "Просмотр" opens it; the operations
    // list as the scheme or the seal journal does. Both are pushed back onto
    // the screen's width: a step aside must survive that.
    QTest::newRow("seals, then the archive") << ui::WindowKind::Seals << ui::WindowKind::Archive;
    QTest::newRow("wagons, then the operations") << ui::WindowKind::Wagons << ui::WindowKind::Operations;
}

// A list opened while another list is the active window steps aside from
// it, as from the lists the main window opened, so that both title bars show.
void TestPlacement::listOpenedFromAListStepsAside()
{
    QFETCH(ui::WindowKind, first);
    QFETCH(ui::WindowKind, second);
    ui::ListWindow* under = openList(first);
    QVERIFY(under);
    auto* over = m_fx.open<ui::ListWindow>(second);
    QVERIFY(over);
    const QRect title(under->frameGeometry().topLeft(), QSize(under->frameGeometry().width(), 20));
    verifyPlaced(over, { { u"the title bar of the list under it"_s, title } });
}

void TestPlacement::lastColumnShowsWholeWithScrollBar_data()
{
    QTest::addColumn<ui::WindowKind>("kind");
    // Whether the rows are all in before the window shows, as on a busy
    // workstation with a fast server.
    QTest::addColumn<bool>("rowsFirst");
    QTest::newRow("operations") << ui::WindowKind::Operations << false;
    QTest::newRow("archive") << ui::WindowKind::Archive << false;
    QTest::newRow("operations, rows first") << ui::WindowKind::Operations << true;
    QTest::newRow("archive, rows first") << ui::WindowKind::Archive << true;
}

void TestPlacement::lastColumnShowsWholeWithScrollBar()
{
    QFETCH(ui::WindowKind, kind);
    QFETCH(bool, rowsFirst);
    ui::ListWindow* list = nullptr;
    if (rowsFirst) {
        ui::AppContext& context = m_fx.test().context;
        list = kind == ui::WindowKind::Operations ? static_cast<ui::ListWindow*>(new Form_OPERS(context))
                                                  : new Form_ARCHIV(context);
        QVERIFY(list->load());
        QVERIFY(waitLoaded(list));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
    } else {
        list = openList(kind);
    }
    QVERIFY(list);
    auto* grid = list->findChild<QTableView*>();
    QVERIFY(grid && grid->model()->rowCount() > 0);
    // As many rows as make the scroll bar appear.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QTRY_VERIFY_WITH_TIMEOUT(grid->verticalScrollBar()->isVisible(), eventLimit);

    using operation_views::list::DispoDate;
    using operation_views::list::ProductName;
    const int right = grid->columnViewportPosition(DispoDate) + grid->columnWidth(DispoDate);
    QVERIFY2(right <= grid->viewport()->width(),
        qPrintable(u"ends at %1 of %2"_s.arg(right).arg(grid->viewport()->width())));
    const QAbstractItemView* view = grid;
    QVERIFY(view->sizeHintForColumn(DispoDate) <= grid->columnWidth(DispoDate));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    // The product takes the room the others leave, which is at least its
    // declared width.
    QCOMPARE(right, grid->viewport()->width());
    const int declared = ui::twipsToPixels(operation_views::list::columns().at(ProductName).widthTwips, grid);
    QVERIFY2(grid->columnWidth(ProductName) >= declared,
        qPrintable(u"%1 px of %2"_s.arg(grid->columnWidth(ProductName)).arg(declared)));
}

void TestPlacement::chargeDialogFitsItsTanks()
{
    ui::ListWindow* list = openList(ui::WindowKind::Charges);
    QVERIFY(list);
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Charge>(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    for (const QString& name : { u"Txt_CH_T_NOMER"_s, u"Txt_CH_P_NAME"_s, u"Txt_CH_T_NOMER2"_s }) {
        auto* box = child<QLineEdit>(dialog, name);
        // Read-only but not disabled: the text keeps its normal colour and can be selected, yet
        // not typed over.
        QVERIFY2(box->isEnabled() && box->isReadOnly(), qPrintable(name));
    }

    // Heights and positions with one tank, the starting layout, against which both switches are
    // compared.
    const int oneTank = dialog->height();
    const QPoint firstTank = child<QWidget>(dialog, u"Txt_CH_T_NOMER"_s)->pos();
    const QPoint check = child<QWidget>(dialog, u"Check_Active"_s)->pos();
    const QPoint saveAt = child<QWidget>(dialog, u"Comm_Save"_s)->pos();
    // The lower edge of the button lies at most 20 pixels above the bottom of the dialog, so no
    // empty room is held back for the second tank. In a dialog 400 high it must reach 380.
    QVERIFY(saveAt.y() + child<QWidget>(dialog, u"Comm_Save"_s)->height() + 20 >= oneTank);
    setChecked(dialog, u"Opt_Tank_Two"_s, true);
    // The dialog is resized when its layout events run, so the height is polled and not read at
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->height() > oneTank, eventLimit);
    // The second tank is added below the first: the first field keeps its place and the check box
    // moves down.
    QCOMPARE(child<QWidget>(dialog, u"Txt_CH_T_NOMER"_s)->pos(), firstTank);
    QVERIFY(child<QWidget>(dialog, u"Check_Active"_s)->pos().y() > check.y());
    setChecked(dialog, u"Opt_Tank_One"_s, true);
    // Going back must give exactly the first height, so that repeated switching does not let the
    // dialog grow.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->height(), oneTank, eventLimit);
}

void TestPlacement::archivedOperationReadsAsText()
{
    // Names as long as a rack's products and seal types have them.
    QVERIFY(
        m_fx.db().execute(u"UPDATE dbo.PRODUCTS SET P_NAME = 'Битум нефтяной дорожный БНД 100/130 ' || P_CODE;"
                          "UPDATE dbo.SEALTYPE SET ST_NAME = 'Стержневое пломбировочное устройство ' || ST_CODE"_s));
    ui::ListWindow* list = openList(ui::WindowKind::Archive);
    QVERIFY(list);
    QVERIFY(list->rowCount() > 0);
    QVERIFY(click(list, u"BTN_View"_s));
    auto* view = openWindow<Form_View_OPER_A>();
    QVERIFY(view);
    verifyPlaced(view, {});
    // Every value reads whole: the box ends after its last letter.
    QVERIFY(textOf(view, u"Txt_P_NAME"_s).startsWith(u"Битум нефтяной дорожный БНД 100/130 "_s));
    QVERIFY(textOf(view, u"Txt_SealType"_s).startsWith(u"Стержневое пломбировочное устройство "_s));
    for (QLineEdit* box : view->findChildren<QLineEdit*>()) {
        const int shown = box->cursorPositionAt(QPoint(box->width() - 1, box->height() / 2));
        QVERIFY2(shown == box->text().size(),
            qPrintable(u"%1 shows %2 of \"%3\""_s.arg(box->objectName()).arg(shown).arg(box->text())));
    }
    auto* number = child<QLineEdit>(view, u"Txt_W_NOMER"_s);
    QVERIFY(number->isReadOnly() && number->isEnabled());
    QVERIFY(!number->hasFrame());
    QCOMPARE(number->palette().color(QPalette::Base).alpha(), 0);
    number->selectAll();
    QCOMPARE(number->selectedText(), number->text());
    QVERIFY(!number->text().isEmpty());
    QCOMPARE(number->toolTip(), number->text());
}

int main(int argc, char** argv)
{
    // Offscreen, a screen of the run's size with window frames; on a display
    // (with_window_manager.sh), the display's own screen.
    QTemporaryFile config;
    if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) {
        if (!config.open())
            return 1;
        const QSize size = screenSize();
        config.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "screen", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                         .arg(size.width())
                         .arg(size.height())
                         .toUtf8());
        config.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_placement.moc"
