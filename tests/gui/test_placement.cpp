#include "archive/form_view_oper_a.h"
#include "catalogs/charges/form_ins_upd_charge.h"
#include "operation_views/operation_list_columns.h"
#include "ui/edit_dialog.h"
#include "ui/grid.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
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

// Writes position and size for failure messages, such as "10,20 300x200".
QString describe(const QRect& rect)
{
    return u"%1,%2 %3x%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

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
    void pickerAndTemperatureLeaveTheirButtonInSight_data();
    void pickerAndTemperatureLeaveTheirButtonInSight();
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

    // The name carries the screen size, for example "placement_1280x1024", so runs at different
    // sizes do not share it.
    WindowFixture m_fx { u"placement_%1x%2"_s.arg(screenSize().width()).arg(screenSize().height()),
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
    QTest::newRow("seal types") << ui::WindowKind::SealTypes << u"BTN_Update"_s << 1 << true;
    QTest::newRow("tanks") << ui::WindowKind::Tanks << u"Comm_Upd"_s << 0 << true;
    QTest::newRow("products") << ui::WindowKind::Products << u"BTN_Insert"_s << 0 << false;
    QTest::newRow("wagon types") << ui::WindowKind::WagonTypes << u"BTN_Update"_s << 0 << true;
    QTest::newRow("wagons") << ui::WindowKind::Wagons << u"BTN_Update"_s << 2 << true;
    QTest::newRow("charges") << ui::WindowKind::Charges << u"BTN_Update"_s << 0 << true;
    QTest::newRow("orders") << ui::WindowKind::Orders << u"BTN_Update"_s << 0 << true;
    QTest::newRow("users") << ui::WindowKind::Users << u"BTN_Update"_s << 1 << true;
    QTest::newRow("password") << ui::WindowKind::Users << u"BTN_PSW"_s << 1 << true;
    QTest::newRow("create operation") << ui::WindowKind::Operations << u"BTN_Insert"_s << 0 << false;
    QTest::newRow("edit operation") << ui::WindowKind::Operations << u"BTN_Update"_s << 0 << true;
    // The last row may lie low in the grid, where there is little or no room for a dialog below
    // it.
    QTest::newRow("edit last operation") << ui::WindowKind::Operations << u"BTN_Update"_s << -1 << true;
}

void TestPlacement::dialogLeavesRowAndButtonInSight()
{
    QFETCH(ui::WindowKind, kind);
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(bool, editsRow);
    ui::ListWindow* list = openList(kind);
    QVERIFY(list);
    auto* grid = list->findChild<QTableView*>();
    // There must be more rows than the wanted index: row 2 needs at least three, and -1 is raised
    // to 0 and so needs one.
    QVERIFY(grid && grid->model()->rowCount() > qMax(row, 0));
    ui::setCurrentRow(grid, row < 0 ? grid->model()->rowCount() - 1 : row);
    // Both rectangles are taken before the click, while the list is as the user sees it when
    // pressing the button.
    const QRect rowRect = currentRow(grid);
    const QRect buttonRect = globalRect(child<QPushButton>(list, button));

    QVERIFY(click(list, button));
    // Looked up by the common base class, so one test serves the dialogs of all the lists in the
    // table.
    auto* dialog = openWindow<ui::EditDialog>();
    QVERIFY(dialog);
    QList<std::pair<QString, QRect>> kept { { button, buttonRect } };
    if (editsRow)
        kept.append({ u"the current row"_s, rowRect });
    verifyPlaced(dialog, kept);
}

void TestPlacement::pickerAndTemperatureLeaveTheirButtonInSight_data()
{
    QTest::addColumn<QString>("listButton");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    // Two dialogs with five buttons each give ten rows, named like "create: wagon picker".
    for (const QString& listButton : { u"BTN_Insert"_s, u"BTN_Update"_s }) {
        const QByteArray dialog = listButton == u"BTN_Insert"_s ? "create: " : "edit: ";
        QTest::newRow(dialog + "wagon picker") << listButton << u"Comm_Select_Wagon"_s << u"Txt_W_NOMER"_s;
        QTest::newRow(dialog + "charge picker") << listButton << u"Comm_SELECT_CHARGE"_s << u"Txt_CH_NOMER"_s;
        QTest::newRow(dialog + "order picker") << listButton << u"Comm_SELECT_ORDER"_s << u"Txt_ORDER_NOMER"_s;
        QTest::newRow(dialog + "seal type picker") << listButton << u"Comm_SELECT_SEALTYPE"_s << u"Txt_SealType"_s;
        QTest::newRow(dialog + "temperature") << listButton << u"Comm_Temper_Repl"_s << u"Txt_TEMPER_SET"_s;
    }
}

void TestPlacement::pickerAndTemperatureLeaveTheirButtonInSight()
{
    QFETCH(QString, listButton);
    QFETCH(QString, button);
    QFETCH(QString, field);
    ui::ListWindow* list = openList(ui::WindowKind::Operations);
    QVERIFY(list);
    auto* dialog = m_fx.openDialog<ui::EditDialog>(list, listButton);
    QVERIFY(dialog);
    // As the window system makes the dialog active when the user clicks it.
    QApplication::setActiveWindow(dialog);
    QCOMPARE(QApplication::activeWindow(), dialog);
    const QRect buttonRect = globalRect(child<QPushButton>(dialog, button));
    const QRect fieldRect = globalRect(child<QLineEdit>(dialog, field));
    // The windows opened by these buttons differ in type, so the new one is found by comparing the
    // top-level windows before and after the click.
    const QWidgetList before = QApplication::topLevelWidgets();

    QVERIFY(click(dialog, button));
    QWidget* opened = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden top-level widgets can appear as well, so only a visible one counts.
        if (window->isVisible() && !before.contains(window))
            opened = window;
    }
    QVERIFY(opened);
    verifyPlaced(opened, { { button, buttonRect }, { field, fieldRect } });
}

void TestPlacement::lastColumnShowsWholeWithScrollBar_data()
{
    QTest::addColumn<ui::WindowKind>("kind");
    QTest::newRow("operations") << ui::WindowKind::Operations;
    QTest::newRow("archive") << ui::WindowKind::Archive;
}

void TestPlacement::lastColumnShowsWholeWithScrollBar()
{
    QFETCH(ui::WindowKind, kind);
    ui::ListWindow* list = openList(kind);
    QVERIFY(list);
    auto* grid = list->findChild<QTableView*>();
    QVERIFY(grid && grid->model()->rowCount() > 0);
    // As many rows as make the scroll bar appear.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bar appears once the layout events have run. The columns must be measured after that,
    // since the bar takes width from the viewport.
    QTRY_VERIFY_WITH_TIMEOUT(grid->verticalScrollBar()->isVisible(), eventLimit);

    using operation_views::list::DispoDate;
    using operation_views::list::ProductName;
    // The right edge in viewport coordinates: a column at 700 with a width of 120 ends at 820, and
    // the viewport must be at least that wide.
    const int right = grid->columnViewportPosition(DispoDate) + grid->columnWidth(DispoDate);
    QVERIFY2(right <= grid->viewport()->width(),
        qPrintable(u"ends at %1 of %2"_s.arg(right).arg(grid->viewport()->width())));
    // QTableView makes sizeHintForColumn protected while its base class has it public, hence the
    // base pointer. The hint is the width the contents need, so a narrower column would cut off
    // text.
    const QAbstractItemView* view = grid;
    QVERIFY(view->sizeHintForColumn(DispoDate) <= grid->columnWidth(DispoDate));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    // The product takes the room the others leave.
    QVERIFY(grid->columnWidth(ProductName) >= grid->columnWidth(operation_views::list::OrderNumber));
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
    ui::ListWindow* list = openList(ui::WindowKind::Archive);
    QVERIFY(list);
    // The view button works on a row of the list, so an empty archive would make the test
    // pointless.
    QVERIFY(list->rowCount() > 0);
    QVERIFY(click(list, u"BTN_View"_s));
    auto* view = openWindow<Form_View_OPER_A>();
    QVERIFY(view);
    auto* number = child<QLineEdit>(view, u"Txt_W_NOMER"_s);
    QVERIFY(number->isReadOnly() && number->isEnabled());
    QVERIFY(!number->hasFrame());
    // A fully transparent base colour lets the window show through, so the field looks like a
    // label but can still be selected.
    QCOMPARE(number->palette().color(QPalette::Base).alpha(), 0);
    number->selectAll();
    QCOMPARE(number->selectedText(), number->text());
    // Needed for the comparison before it, which two empty texts would satisfy as well.
    QVERIFY(!number->text().isEmpty());
    // The tooltip repeats the whole value for when the field is too narrow to show it.
    QCOMPARE(number->toolTip(), number->text());
}

// QTEST_MAIN would build the application at once. Written out here because the screen must be
// described first: Qt loads its platform plugin in the constructor of QApplication.
int main(int argc, char** argv)
{
    // The offscreen screen of the run's size, with window frames.
    QTemporaryFile config;
    if (!config.open())
        return 1;
    const QSize size = screenSize();
    // 96 dpi and a pixel ratio of 1 keep one logical pixel equal to one screen pixel, so the
    // measured sizes do not depend on the machine's scaling.
    config.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "screen", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(size.width())
                     .arg(size.height())
                     .toUtf8());
    // The plugin opens the file by name, so buffered text has to be on disk by then. The file
    // object outlives the application, since it is removed when destroyed.
    config.flush();
    // Replaces a platform already set in the environment, which would not have the wanted screen.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_placement.moc"
