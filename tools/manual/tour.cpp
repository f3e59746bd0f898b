/*
 * Drives the program's own windows with simulated clicks and keystrokes and hands each one to the
 * guide once it holds what is to be shown. Tour::run fixes the order: the login comes first, the
 * seal register yields a number that the new operation then types in, and the simulated loss of
 * connection comes last. The helpers find controls by object name, wait for windows, rows and
 * closings while events keep running, and throw Stopped when something is missing or late. runTour
 * turns that exception into its returned text, so the first obstacle ends the whole tour.
 */
#include "tour.h"

#include "app/form_main.h"
#include "app/form_registration.h"
#include "archive/form_archiv.h"
#include "archive/form_journal.h"
#include "archive/form_period_a.h"
#include "archive/form_period_journal.h"
#include "archive/form_period_seals.h"
#include "archive/form_seals.h"
#include "archive/form_view_oper_a.h"
#include "catalogs/charges/form_charges.h"
#include "catalogs/charges/form_ins_upd_charge.h"
#include "catalogs/orders/form_ins_upd_orderdat.h"
#include "catalogs/orders/form_orderdat.h"
#include "catalogs/products/form_ins_upd_products.h"
#include "catalogs/products/form_products.h"
#include "catalogs/sealtype/form_ins_upd_sealtype.h"
#include "catalogs/sealtype/form_sealtype.h"
#include "catalogs/tanks/form_ins_upd_tanks.h"
#include "catalogs/tanks/form_tanks.h"
#include "catalogs/users/form_ins_users.h"
#include "catalogs/users/form_upd_psw_users.h"
#include "catalogs/users/form_upd_users.h"
#include "catalogs/users/form_users.h"
#include "catalogs/wagons/form_ins_upd_wagons.h"
#include "catalogs/wagons/form_wagons.h"
#include "catalogs/wagontype/form_ins_upd_wagontype.h"
#include "catalogs/wagontype/form_wagontype.h"
#include "core/preset_mass.h"
#include "db/link_state.h"
#include "history/form_oper_history.h"
#include "operations/form_ins_oper.h"
#include "operations/form_opers.h"
#include "operations/form_period_oper.h"
#include "operations/form_svodka.h"
#include "operations/form_time.h"
#include "operations/form_upd_oper.h"
#include "operations/temperature_window.h"
#include "scheme/form_scheme.h"
#include "ui/form_help.h"
#include "ui/form_import.h"
#include "ui/form_import_columns.h"
#include "ui/list_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace manual {

// The default does nothing, so a guide that cares for windows alone need not override it.
void TourGuide::printed(const QString&, const QString&) { }

void TourGuide::example(const QString&, const QString&) { }

namespace {

// Where the tour cannot go on.
struct Stopped : std::runtime_error
{
    // The text is stored as UTF-8, and runTour reads it back with fromStdString, so Cyrillic
    // captions and titles survive the trip through std::runtime_error.
    explicit Stopped(const QString& what)
        : std::runtime_error(what.toStdString())
    {
    }
};

// Milliseconds allowed for a single wait, not for the whole tour. A wait ends as soon as its
// condition holds, so a large value costs time only when something fails.
constexpr int patience = 30000;

// The open top-level window of this class, once it shows.
template <class T> T* waitWindow(const QString& what)
{
    // Filled in by the predicate below as a side effect and meaningful only when the wait
    // succeeds.
    T* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&found] {
            // Closed windows may still exist as hidden top-level widgets, hence the visibility
            // test. With two visible windows of the same class, whichever comes first in the list
            // wins, so a step should close its window before the same class is opened again.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* candidate = qobject_cast<T*>(window);
                if (candidate && candidate->isVisible()) {
                    found = candidate;
                    return true;
                }
            }
            return false;
        },
        patience);
    // The order of the two tests matters: when the wait fails, found is still null and must not
    // reach the second call. The exposure wait runs on Qt's own default timeout, not on patience.
    if (!shown || !QTest::qWaitForWindowExposed(found))
        throw Stopped(what + u" did not open"_s);
    return found;
}

// Searches the whole subtree, not just direct children, and needs both the object name and the
// type to match. Renaming a control in a form therefore stops the tour here, with the form's class
// in the message.
template <class T> T* control(const QWidget* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    if (!found)
        throw Stopped(QString::fromLatin1(root->metaObject()->className()) + u" has no "_s + name);
    return found;
}

void press(const QWidget* root, const QString& name)
{
    auto* button = control<QAbstractButton>(root, name);
    // click() on a disabled button is silently ignored. Without this test the failure would
    // surface only later, as a window that did not open after the full wait.
    if (!button->isEnabled())
        throw Stopped(QString::fromLatin1(root->metaObject()->className()) + u": "_s + name + u" is disabled"_s);
    // The connected slots run inside this call. If one of them opens a dialog with its own event
    // loop, press returns only after that dialog is answered, which is why importWagonTypes and
    // createOperation start a timer before pressing.
    button->click();
}

// A list that is not loading passes at once; otherwise events are processed while waiting, so the
// rows can arrive.
void waitList(const ui::ListWindow* list)
{
    if (!QTest::qWaitFor([list] { return !list->isLoading(); }, patience))
        throw Stopped(list->windowTitle() + u": the rows never came"_s);
}

// The button's object name doubles as the description in the error text, as in "Com_Tanks did not
// open". On return the rows are loaded, so callers may index the model straight away.
template <class T> T* openList(const QWidget* from, const QString& button)
{
    press(from, button);
    T* list = waitWindow<T>(button);
    waitList(list);
    return list;
}

// Serves both windows closed by the tour and dialogs that should close themselves after OK. A
// dialog that rejects its input stays visible and ends the tour here.
void waitHidden(const QWidget* window)
{
    if (!QTest::qWaitFor([window] { return !window->isVisible(); }, patience))
        throw Stopped(QString::fromLatin1(window->metaObject()->className()) + u" stays open"_s);
}

void closeWindow(QWidget* window)
{
    // A window may refuse to close, so the result is checked by waiting and not assumed.
    window->close();
    waitHidden(window);
}

// For a window with several tables this yields the first that findChildren returns, so adding a
// table to a list form can change which grid the tour works on.
QTableView* gridOf(const QWidget* list)
{
    const QList<QTableView*> grids = list->findChildren<QTableView*>();
    if (grids.isEmpty())
        throw Stopped(QString::fromLatin1(list->metaObject()->className()) + u" has no grid"_s);
    return grids.first();
}

// The first row of the grid whose cells in the named columns (by caption)
// read as given; -1 when none does.
int findRow(const QTableView* grid, const QList<std::pair<QString, QString>>& cells)
{
    const QAbstractItemModel* model = grid->model();
    // Captions are resolved to column numbers once, before the rows are scanned.
    QList<std::pair<int, QString>> wanted;
    for (const auto& [caption, text] : cells) {
        int column = -1;
        // The loop does not stop at a match, so if two columns share a caption the last one is
        // used.
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                column = c;
        }
        // A missing caption stops the tour instead of giving -1, which keeps a renamed column
        // apart from a row that is simply not there.
        if (column < 0)
            throw Stopped(u"no column "_s + caption);
        wanted.append({ column, text });
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        // Starts as true, so an empty list of conditions matches row 0 of any grid that has rows.
        bool all = true;
        // Cells are trimmed but the wanted text is not, so it must be given without surrounding
        // spaces.
        for (const auto& [column, text] : wanted)
            all = all && model->index(row, column).data().toString().trimmed() == text;
        if (all)
            return row;
    }
    return -1;
}

// A hidden column has no area to click. With columns 0 and 1 hidden the result is 2; with all of
// them hidden it equals the column count, which is not a valid column.
int firstVisibleColumn(const QTableView* grid)
{
    int column = 0;
    while (column < grid->model()->columnCount() && grid->isColumnHidden(column))
        ++column;
    return column;
}

void makeCurrent(QTableView* grid, int row)
{
    const QModelIndex index = grid->model()->index(row, firstVisibleColumn(grid));
    // visualRect is relative to the viewport, so a row outside the visible part must be scrolled
    // in before its centre is computed.
    grid->scrollTo(index);
    // Item views receive mouse events on their viewport; a click sent to the view itself would not
    // select the row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// The single click first brings the row into view and makes it current. The rectangle is then
// computed afresh, because that scrolling may have moved the row.
void pickRow(QTableView* grid, int row)
{
    makeCurrent(grid, row);
    const QModelIndex index = grid->model()->index(row, firstVisibleColumn(grid));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Picks a row of the list a dialog's button opens as its picker.
template <class T> void pick(QWidget* dialog, const QString& button, const QList<std::pair<QString, QString>>& cells)
{
    T* list = openList<T>(dialog, button);
    QTableView* grid = gridOf(list);
    // No conditions means the first row. On an empty list that is 0 against a row count of 0, so
    // the range test below catches it together with the -1 of a failed search.
    const int row = cells.isEmpty() ? 0 : findRow(grid, cells);
    if (row < 0 || row >= grid->model()->rowCount())
        throw Stopped(list->windowTitle() + u": no row to pick"_s);
    pickRow(grid, row);
    // The picker is expected to close itself on the double click. Waiting for that keeps the next
    // picker from being opened over this one.
    waitHidden(list);
}

void choose(const QWidget* root, const QString& comboName, const QString& item)
{
    auto* combo = control<QComboBox>(root, comboName);
    // findText compares the whole text and its case by default, so item must match the entry
    // exactly.
    const int index = combo->findText(item);
    if (index < 0)
        throw Stopped(comboName + u" has no item "_s + item);
    combo->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex. It is sent
    // by hand so that slots connected to it run too.
    emit combo->activated(index);
}

void type(const QWidget* root, const QString& boxName, const QString& text)
{
    auto* box = control<QLineEdit>(root, boxName);
    box->setFocus();
    // The selection makes the first key replace the old content; without it the text would be
    // inserted into what the box already holds.
    box->selectAll();
    // Separate key events pass through the box's validator, input mask and textEdited signal,
    // which setText would partly bypass.
    QTest::keyClicks(box, text);
}

QString textOf(const QWidget* root, const QString& boxName)
{
    return control<QLineEdit>(root, boxName)->text();
}

// A single walk through the program. The context and the guide are held by reference and must
// outlive it, and each private step expects the main window to be up and the login done, except
// logIn itself.
class Tour
{
public:
    Tour(ui::AppContext& context, TourGuide& guide)
        : m_context(context)
        , m_guide(guide)
    {
    }

    void run(const QString& login, const QString& password)
    {
        m_main = new Form_Main(m_context);
        m_main->setAttribute(Qt::WA_DeleteOnClose);
        m_main->load();
        m_main->showMaximized();
        if (!QTest::qWaitForWindowExposed(m_main))
            throw Stopped(u"the main window does not show"_s);
        // A document is printed by the report program, which the tour does
        // not start: the guide makes its picture from the stored parameters.
        m_context.state.ReportToolDir = u"/bin"_s;
        // Together with the directory this names /bin/true, a Unix command that does nothing and
        // reports success. It must be set before operations presses the waybill and registry
        // buttons.
        m_context.state.ReportToolExe = u"true"_s;

        logIn(login, password);
        catalogs();
        // Must run before operations, which needs the number of a seal already in the register to
        // provoke the seal question.
        const QString reusedSeal = sealRegister();
        operations(reusedSeal);
        scheme();
        archive();
        help();
        lostConnection();
    }

private:
    void logIn(const QString& login, const QString& password)
    {
        press(m_main, u"Comm_Registration"_s);
        auto* dialog = waitWindow<Form_Registration>(u"the login"_s);
        type(dialog, u"Txt_Login"_s, login);
        type(dialog, u"Txt_Psw"_s, password);
        // Visited before OK is pressed, while the boxes are filled in and the dialog is still
        // open.
        m_guide.visit(dialog, u"registration"_s);
        press(dialog, u"Comm_OK"_s);
        waitHidden(dialog);
        // Read only after the dialog has gone, when the login has been processed. An accepted
        // login with too few rights also ends here: level 2 is reported as refused just like no
        // access.
        if (m_context.state.UserAccess < 3)
            throw Stopped(u"the login as "_s + login + u" was refused"_s);
        m_guide.visit(m_main, u"main"_s);
    }

    // A list shown over a period, and its period dialog (the picture's name and "-period").
    template <class List, class Period> List* periodList(const QString& button, const QString& name)
    {
        // The list is returned still open and loaded, and the caller has to close it. The period
        // dialog is closed without confirming.
        List* list = openList<List>(m_main, button);
        m_guide.visit(list, name);
        press(list, u"Comm_PERIOD"_s);
        auto* period = waitWindow<Period>(name + u" period"_s);
        m_guide.visit(period, name + u"-period"_s);
        closeWindow(period);
        return list;
    }

    template <class List, class Dialog> void catalog(const QString& button, const QString& edit, const QString& name)
    {
        List* list = openList<List>(m_main, button);
        m_guide.visit(list, name);
        // Gives the edit button a record to work on. The dialog is later closed instead of
        // confirmed, so the tour does not ask for a change to the catalog.
        makeCurrent(gridOf(list), 0);
        press(list, edit);
        Dialog* dialog = waitWindow<Dialog>(edit);
        m_guide.visit(dialog, name + u"-dialog"_s);
        closeWindow(dialog);
        closeWindow(list);
    }

    void catalogs()
    {
        catalog<Form_SealType, Form_Ins_Upd_SealType>(u"Com_SealType"_s, u"BTN_Update"_s, u"sealtype"_s);
        catalog<Form_Tanks, Form_Ins_Upd_Tanks>(u"Com_Tanks"_s, u"Comm_Upd"_s, u"tanks"_s);
        catalog<Form_Products, Form_Ins_Upd_Products>(u"Com_Products"_s, u"BTN_Update"_s, u"products"_s);
        catalog<Form_WagonType, Form_Ins_Upd_WagonType>(u"Com_WagonType"_s, u"BTN_Update"_s, u"wagontype"_s);
        // Opens Form_WagonType a second time, so it has to follow the catalog call that closes the
        // first one; waitWindow tells windows apart by class alone.
        importWagonTypes();
        catalog<Form_WAGONS, Form_Ins_Upd_Wagons>(u"Com_WAGONS"_s, u"BTN_Update"_s, u"wagons"_s);
        catalog<Form_CHARGES, Form_Ins_Upd_Charge>(u"Com_CHARGE"_s, u"BTN_Update"_s, u"charges"_s);
        catalog<Form_OrderDat, Form_Ins_Upd_OrderDat>(u"Com_ORDERDAT"_s, u"BTN_Update"_s, u"orders"_s);

        auto* users = openList<Form_Users>(m_main, u"Com_USERS"_s);
        m_guide.visit(users, u"users"_s);
        press(users, u"BTN_Insert"_s);
        auto* create = waitWindow<Form_Ins_Users>(u"the new user"_s);
        m_guide.visit(create, u"users-create"_s);
        closeWindow(create);
        QTableView* grid = gridOf(users);
        // When no user is called "operator", findRow gives -1 and qMax turns it into row 0, so the
        // step goes on with the first user.
        const int operatorRow = qMax(0, findRow(grid, { { u"Login"_s, u"operator"_s } }));
        makeCurrent(grid, operatorRow);
        press(users, u"BTN_Update"_s);
        auto* edit = waitWindow<Form_Upd_Users>(u"the user"_s);
        m_guide.visit(edit, u"users-edit"_s);
        closeWindow(edit);
        // Works on the row made current before the edit dialog was opened.
        press(users, u"BTN_PSW"_s);
        auto* password = waitWindow<Form_Upd_Psw_Users>(u"the password"_s);
        m_guide.visit(password, u"users-password"_s);
        closeWindow(password);
        closeWindow(users);
    }

    // "Импорт" of tank-car types from a file: one type as it is, one new, one
    // the database refuses, and a column the program does not know.
    void importWagonTypes()
    {
        const QString path = QDir::current().filePath(u"Типы цистерн.csv"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Stopped(u"cannot write "_s + path);
        // In the first two rows tare plus net stays within gross: 23700 + 69800 = 93500, and 24900
        // + 69000 = 93900 against 94000. The third breaks this with a net of 70000 above a gross
        // of 60000. Semicolons separate the fields because captions and names contain commas.
        file.write(u"Код;Название;Вес тары, кг;Макс.вес брутто, кг;Макс.вес нетто, кг;Объем цистерны, м3;"
                   "Объем взлива, м3;Размер;Окраска\n"
                   "15-1443;Цистерна для мазута, 4-осная;23700;93500;69800;73.1;72.6;1;черная\n"
                   "15-1577;Цистерна для мазута, 4-осная, с термоизоляцией;24900;94000;69000;75.0;74.2;1;черная\n"
                   "15-9999;Цистерна с ошибкой в весах;25000;60000;70000;70.0;69.0;1;серая\n"_s.toUtf8());
        // Closing flushes the rows to disk before the program reads the file.
        file.close();
        auto* list = openList<Form_WagonType>(m_main, u"Com_WagonType"_s);
        // The file to choose, then the unknown column, each a dialog that waits for its answer.
        auto* answer = new QTimer(list);
        // The ticks are delivered inside the event loop of a waiting dialog too, so the tour can
        // act while press has not yet returned.
        answer->setInterval(50);
        QObject::connect(answer, &QTimer::timeout, list, [this, answer, path] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                // This is the object name of the name box in Qt's own file dialog. The lookup
                // works for that widget dialog, not for a native one of the platform.
                if (auto* name = files->findChild<QLineEdit*>(u"fileNameEdit"_s))
                    name->setText(path);
                // accept is protected in QFileDialog, so it is called by name. Queuing it lets
                // this handler return before the dialog closes.
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            } else if (auto* columns = qobject_cast<ui::Form_Import_Columns*>(modal)) {
                // Stopped before the visit, because a guide that processes events would otherwise
                // let the next tick handle the same dialog again.
                answer->stop();
                m_guide.visit(columns, u"import-columns"_s);
                QMetaObject::invokeMethod(columns, "accept", Qt::QueuedConnection);
            }
        });
        answer->start();
        press(list, u"BTN_Import"_s);
        auto* preview = waitWindow<ui::Form_Import>(u"the import"_s);
        // Covers the case where no column dialog appeared and the timer was still running.
        answer->stop();
        // The window can be visible before its content is ready; text in the summary label is
        // taken as the sign that the preview is filled.
        if (!QTest::qWaitFor(
                [preview] { return !preview->findChild<QLabel*>(u"Label_Summary"_s)->text().isEmpty(); }, patience))
            throw Stopped(u"the import's preview never came"_s);
        m_guide.visit(preview, u"import"_s);
        closeWindow(preview);
        closeWindow(list);
        // Reached only when the steps above succeed. After a stop the file remains, and the next
        // run overwrites it.
        QFile::remove(path);
    }

    void scheme()
    {
        press(m_main, u"Com_SCHEME"_s);
        auto* scheme = waitWindow<Form_SCHEME>(u"the rack's scheme"_s);
        if (!QTest::qWaitFor([scheme] { return !scheme->isLoading(); }, patience))
            throw Stopped(u"the rack's scheme never came"_s);
        m_guide.visit(scheme, u"scheme"_s);
        closeWindow(scheme);
    }

    // The seal register; the number of its first seal, which the new
    // operation then reuses.
    QString sealRegister()
    {
        auto* seals = periodList<Form_SEALS, Form_PERIOD_SEALS>(u"Com_Seals"_s, u"seals"_s);
        QTableView* grid = gridOf(seals);
        // Row 0 is read below, so an empty register has to stop the tour first.
        if (grid->model()->rowCount() == 0)
            throw Stopped(u"the seal register of the month is empty"_s);
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == u"Номер ЗПУ"_s)
                column = c;
        }
        const QString number = grid->model()->index(0, column).data().toString();
        closeWindow(seals);
        return number;
    }

    void operations(const QString& reusedSeal)
    {
        auto* opers = openList<Form_OPERS>(m_main, u"Com_OPER"_s);
        m_guide.visit(opers, u"opers"_s);
        createOperation(opers, reusedSeal);

        choose(opers, u"Combo_StatusRec"_s, u"Все"_s);
        // Changing the status filter can reload the rows, so each choice is followed by a wait
        // before the list is used or shown.
        waitList(opers);
        press(opers, u"Comm_PERIOD"_s);
        auto* period = waitWindow<Form_PERIOD_OPER>(u"the operations' period"_s);
        m_guide.visit(period, u"opers-period"_s);
        closeWindow(period);
        choose(opers, u"Combo_StatusRec"_s, u"Закрыт"_s);
        waitList(opers);
        QTableView* grid = gridOf(opers);
        if (grid->model()->rowCount() == 0)
            throw Stopped(u"no closed operation of yesterday and today"_s);
        // This row is the one that the edit dialog and then the waybill button work on, so the
        // selection must not change in between.
        makeCurrent(grid, 0);
        m_guide.visit(opers, u"opers-closed"_s);
        editOperation(opers);

        press(opers, u"Comm_Delivery"_s);
        m_guide.printed(m_context.state.WaybillTemplate, u"waybill"_s);
        press(opers, u"Comm_Registry"_s);
        auto* registry = waitWindow<Form_TIME>(u"the registry's period"_s);
        m_guide.visit(registry, u"registry-period"_s);
        press(registry, u"Comm_Save"_s);
        m_guide.printed(m_context.state.WaybillTemplate, u"registry"_s);

        press(opers, u"Comm_Svodka"_s);
        auto* summary = waitWindow<Form_SVODKA>(u"the shift summary"_s);
        if (!QTest::qWaitFor([summary] { return !summary->isLoading(); }, patience))
            throw Stopped(u"the shift summary never came"_s);
        m_guide.visit(summary, u"svodka-shift"_s);
        // Yesterday and today, which show more than a shift begun a moment ago.
        press(summary, u"Comm_PERIOD"_s);
        auto* summaryPeriod = waitWindow<ui::ListPeriodDialog>(u"the summary's period"_s);
        // Taken from the program's own clock, so the period agrees with the time the program works
        // by. The range runs from yesterday's midnight to the last second of today, 47:59:59 in
        // all.
        const QDate today = m_context.clock.now().date();
        type(summaryPeriod, u"Txt_Start_Time"_s, today.addDays(-1).toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s);
        type(summaryPeriod, u"Txt_End_Time"_s, today.toString(u"yyyy-MM-dd"_s) + u" 23:59:59"_s);
        m_guide.visit(summaryPeriod, u"svodka-period"_s);
        press(summaryPeriod, u"Comm_Save"_s);
        waitHidden(summaryPeriod);
        // Confirming the period starts a new load; without this second wait the picture could show
        // the shift's figures.
        if (!QTest::qWaitFor([summary] { return !summary->isLoading(); }, patience))
            throw Stopped(u"the shift summary of the period never came"_s);
        m_guide.visit(summary, u"svodka"_s);
        closeWindow(summary);
        closeWindow(opers);
    }

    // Fills in a complete operation, reports its figures to the guide and then answers the seal
    // question so that nothing is stored. The dialog is closed unsaved.
    void createOperation(Form_OPERS* opers, const QString& reusedSeal)
    {
        press(opers, u"BTN_Insert"_s);
        auto* dialog = waitWindow<Form_Ins_OPER>(u"the new operation"_s);
        // Both conditions must hold in one row: a tank car of type 15-1443 that is not blocked.
        // The order and the seal type below take the first row instead.
        pick<Form_WAGONS>(
            dialog, u"Comm_Select_Wagon"_s, { { u"Тип"_s, u"15-1443"_s }, { u"Блокировка"_s, u"Нет"_s } });
        pick<Form_CHARGES>(dialog, u"Comm_SELECT_CHARGE"_s, { { u"№ загрузки"_s, u"104"_s } });
        pick<Form_OrderDat>(dialog, u"Comm_SELECT_ORDER"_s, {});
        pick<Form_SealType>(dialog, u"Comm_SELECT_SEALTYPE"_s, {});
        press(dialog, u"Comm_Temper_Repl"_s);
        auto* temperature = waitWindow<Form_Temper>(u"the temperature"_s);
        type(temperature, u"Txt_Value"_s, u"60"_s);
        m_guide.visit(temperature, u"oper-temperature"_s);
        press(temperature, u"Comm_OK"_s);
        waitHidden(temperature);
        // Pressed after the wagon, the charge and the temperature are in place, and before the
        // boxes are read, since the guide is given the calculated values.
        press(dialog, u"Comm_Rasch"_s);
        for (const auto& [name, box] : std::initializer_list<std::pair<QString, QString>> {
                 { u"wagon"_s, u"Txt_W_NOMER"_s }, { u"wagon_type"_s, u"Txt_WAGON_TYPE"_s },
                 { u"volume"_s, u"Txt_W_LOAD_VOL"_s }, { u"permitted"_s, u"Txt_W_LOAD_MASS"_s },
                 { u"charge"_s, u"Txt_CH_NOMER"_s }, { u"product"_s, u"Txt_P_NAME"_s },
                 { u"density15"_s, u"Txt_DENSITY15"_s }, { u"temperature"_s, u"Txt_TEMPER_SET"_s },
                 { u"density"_s, u"Txt_DENSITY_SET"_s }, { u"mass"_s, u"Txt_MASSA_PRESET"_s } })
            m_guide.example(name, textOf(dialog, box).trimmed());
        // The calculation's own steps for these figures.
        const double density15 = textOf(dialog, u"Txt_DENSITY15"_s).trimmed().toDouble();
        const double loadingTemperature = textOf(dialog, u"Txt_TEMPER_SET"_s).trimmed().toDouble();
        const std::optional<double> alpha = core::thermalExpansion(density15);
        const std::optional<double> factor = core::volumeCorrectionFactor(density15, loadingTemperature);
        // Both functions return an empty optional when they have no result. The test has to
        // precede the dereferences below.
        if (!alpha || !factor)
            throw Stopped(u"the example's figures lie outside the table"_s);
        m_guide.example(u"alpha"_s, QString::number(*alpha, 'f', 9));
        m_guide.example(u"factor"_s, QString::number(*factor, 'f', 6));
        // The density before the program's rounding. With a density of 950 at 15 degrees and a
        // factor of 0.97 this gives 921.500.
        m_guide.example(u"raw_density"_s, QString::number(density15 * *factor, 'f', 3));
        // Starts from the density shown in the dialog, not from the unrounded one above, so a
        // reader can repeat the sum from the picture: 921.5 times 72.6 gives 66900.90.
        m_guide.example(u"raw_mass"_s,
            QString::number(textOf(dialog, u"Txt_DENSITY_SET"_s).trimmed().toDouble()
                    * textOf(dialog, u"Txt_W_LOAD_VOL"_s).trimmed().toDouble(),
                'f', 2));
        type(dialog, u"Txt_SEAL_NOMER"_s, reusedSeal);
        m_guide.visit(dialog, u"oper-create"_s);

        // The seal is in use: the dialog asks, and "Нет" saves nothing.
        auto* watch = new QTimer(dialog);
        // The question blocks inside the press on save, so the timer that answers it has to be
        // running beforehand.
        watch->setInterval(50);
        QObject::connect(watch, &QTimer::timeout, dialog, [this, watch] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No question yet, or one still being shown: this tick does nothing and the next one
            // looks again.
            if (!box || !box->isVisible())
                return;
            watch->stop();
            m_guide.visit(box, u"seal-question"_s);
            // Ends the question's event loop, which lets the press on save return.
            box->button(QMessageBox::No)->click();
        });
        watch->start();
        press(dialog, u"Comm_Save"_s);
        // If no question came up, the timer would otherwise go on and answer "Нет" to some later
        // message box.
        watch->stop();
        if (!dialog->isVisible())
            throw Stopped(u"the new operation with a seal in use was saved"_s);
        closeWindow(dialog);
    }

    // Expects a current row in the list. The temperature, history and operation dialogs are closed
    // without being confirmed.
    void editOperation(Form_OPERS* opers)
    {
        press(opers, u"BTN_Update"_s);
        auto* dialog = waitWindow<Form_Upd_OPER>(u"the operation"_s);
        m_guide.visit(dialog, u"oper-edit"_s);
        press(dialog, u"Comm_Temper_Repl"_s);
        auto* temperature = waitWindow<Form_Temper2>(u"the temperature"_s);
        m_guide.visit(temperature, u"oper-temperature2"_s);
        closeWindow(temperature);
        press(dialog, u"Comm_History"_s);
        auto* history = waitWindow<Form_OPER_HISTORY>(u"the history"_s);
        // The history window can show before its rows arrive, so it needs the same wait as the
        // lists.
        waitList(history);
        m_guide.visit(history, u"oper-history"_s);
        closeWindow(history);
        closeWindow(dialog);
    }

    void archive()
    {
        auto* archive = periodList<Form_ARCHIV, Form_PERIOD_A>(u"Com_ARCH"_s, u"archive"_s);
        // An empty archive would leave no row to click and nothing to view, so it is reported here
        // under its own message.
        if (gridOf(archive)->model()->rowCount() == 0)
            throw Stopped(u"the archive's month is empty"_s);
        makeCurrent(gridOf(archive), 0);
        press(archive, u"BTN_View"_s);
        auto* view = waitWindow<Form_View_OPER_A>(u"the archived operation"_s);
        m_guide.visit(view, u"archive-view"_s);
        closeWindow(view);
        closeWindow(archive);

        // The journal has no further windows to visit, so the list that periodList returns is
        // closed at once.
        closeWindow(periodList<Form_Journal, Form_PERIOD_Journal>(u"Com_Journal"_s, u"journal"_s));
    }

    // The manual, and a message found in it by a few of its words.
    void help()
    {
        press(m_main, u"Comm_Help"_s);
        auto* help = waitWindow<Form_Help>(u"the manual"_s);
        // Typed as a paste would: the test keyboard types Latin letters only.
        auto* find = control<QLineEdit>(help, u"Txt_Find"_s);
        find->setFocus();
        find->setText(u"Приказ неактивен"_s);
        // The search is started by Return, as a user would do it; setText by itself sends no key
        // event.
        QTest::keyClick(find, Qt::Key_Return);
        m_guide.visit(help, u"help"_s);
        closeWindow(help);
    }

    void lostConnection()
    {
        // Only the recorded state changes; the tour does not break the real connection. The state
        // is shared and not tied to one window, so it is set back after the picture.
        db::LinkState::reportUnreachable();
        m_guide.visit(m_main, u"main-no-connection"_s);
        db::LinkState::reportReachable();
    }

    ui::AppContext& m_context;
    TourGuide& m_guide;
    // Created by run and not closed by the tour, so it stays open after run returns. It deletes
    // itself once something closes it.
    Form_Main* m_main = nullptr;
};

} // namespace

// Only Stopped is turned into text; any other exception passes on to the caller.
QString runTour(ui::AppContext& context, TourGuide& guide, const QString& login, const QString& password)
{
    try {
        Tour(context, guide).run(login, password);
    } catch (const Stopped& stopped) {
        return QString::fromStdString(stopped.what());
    }
    return {};
}

} // namespace manual
