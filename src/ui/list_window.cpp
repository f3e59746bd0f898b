/*
 * Runs a window around a grid whose rows arrive in blocks. setUpList makes the model and must come
 * first; load opens the connection, and startFetching builds the fetch whose signals drive
 * takeColumns, takeBlock and fetchFinished. refresh starts that round again later, leaving in
 * m_seek the row to stop at, which advanceSeek looks for as blocks come in. For a live list m_live
 * is paused while the list is read or exported, and its re-read rows go through applyLiveRows. A
 * change of the current row passes through loadRow, which the buttons and the stored record
 * follow.
 */
#include "list_window.h"

#include "core/access_rules.h"
#include "db/command.h"
#include "db/list_fetch.h"
#include "db/workstation_settings.h"
#include "exchange/list_export.h"
#include "ui/edit_dialog.h"
#include "ui/form_import.h"
#include "ui/grid.h"
#include "ui/list_model.h"
#include "ui/live_updates.h"
#include "ui/messages.h"
#include "ui/placement.h"
#include "ui/progress_dialog.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlDriver>
#include <QTableView>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace ui {

ListWindow::ListWindow(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_connection(context.session)
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
}

ListWindow::~ListWindow() = default;

void ListWindow::setUpList(const Controls& controls)
{
    m_controls = controls;
    m_model = new ListModel(columns(), this);
    setUpGrid(m_controls.grid);
    m_controls.grid->setModel(m_model);
    if (const int column = spareWidthColumn(); column >= 0)
        fillWidthWith(m_controls.grid, column, m_model->columns());
    layOutColumns(m_controls.grid, m_model->columns());
    m_controls.grid->installEventFilter(this);
    // setModel gives the grid a new selection model, so this connection can only be made after it.
    connect(m_controls.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadRow(); });
    connect(m_controls.grid, &QTableView::doubleClicked, this, [this] { choose(); });
    // A window without one of these buttons leaves its pointer null and goes without the action.
    if (m_controls.insert)
        connect(m_controls.insert, &QPushButton::clicked, this, [this] { openDialog(Module1::DialogMode::Create); });
    if (m_controls.update)
        connect(m_controls.update, &QPushButton::clicked, this, [this] { openDialog(Module1::DialogMode::Edit); });
    if (m_controls.remove)
        connect(m_controls.remove, &QPushButton::clicked, this, &ListWindow::deleteRecord);
    if (m_controls.exportRows)
        connect(m_controls.exportRows, &QPushButton::clicked, this, &ListWindow::exportList);
    if (m_controls.importRows)
        connect(m_controls.importRows, &QPushButton::clicked, this, &ListWindow::importFile);
    // The window keeps the size it was laid out with, widened where its
    // buttons and labels need more; only the columns widen.
    setFixedSize(size().expandedTo(minimumSizeHint()));
}

void ListWindow::markRows(int column)
{
    m_model->setMarkColumn(column);
}

bool ListWindow::accessAllowsChanges() const
{
    return core::allowsChanges(state().UserAccess);
}

bool ListWindow::load()
{
    // Kept for updateRowControls, which combines it with the presence of a row every time the
    // current row changes.
    m_changesAllowed = accessAllowsChanges();
    for (QPushButton* button : { m_controls.insert, m_controls.update, m_controls.remove }) {
        if (button)
            button->setEnabled(m_changesAllowed);
    }
    // Imports create records: the levels that may create them.
    if (m_controls.importRows)
        m_controls.importRows->setEnabled(m_changesAllowed && importCatalog().has_value());
    prepareLoad();
    const QString& connectionString = state().DbConnectionString;
    // Where the data source is known to reach PostgreSQL, the rows come over
    // a connection of their own, so they are asked for while the window's
    // connection opens. A live list asks the window's connection whether it
    // follows announcements before its rows, so that none is missed.
    const bool rowsFirst = !liveList() && db::Connection::lastReached(connectionString) == QSqlDriver::PostgreSQL;
    // A fetch begun by the callback can end before the connection is open; while m_opening is set,
    // fetchFinished stores that end in m_endWhileOpening instead of reporting it.
    m_opening = true;
    const bool opened = m_connection.openWithoutBlocking(connectionString, [this, rowsFirst] {
        if (rowsFirst)
            startFetching();
    });
    m_opening = false;
    if (!opened) {
        // The window does not open: only the missing connection is said.
        delete m_fetch;
        // refresh, isLoading and closeEvent test this pointer, so it must not outlive the object.
        m_fetch = nullptr;
        m_context.messages.noConnection(this, m_connection, connectionString);
        closing();
        return false;
    }
    // Three cases: no fetch yet, so it starts now; a fetch that already ended, whose result is
    // delivered here, once, as exchange empties the holder; or one still running, whose own signal
    // will report it.
    if (!m_fetch)
        startFetching();
    else if (m_endWhileOpening)
        fetchFinished(*std::exchange(m_endWhileOpening, std::nullopt));
    return true;
}

void ListWindow::startFetching()
{
    m_fetch = new db::ListFetch(state().DbConnectionString, db::fetchPathOf(m_connection), this);
    // The slots are connected before refresh starts the fetch, so its first signal finds them.
    connect(m_fetch, &db::ListFetch::columnsArrived, this, &ListWindow::takeColumns);
    connect(m_fetch, &db::ListFetch::blockArrived, this, &ListWindow::takeBlock);
    connect(m_fetch, &db::ListFetch::finished, this, &ListWindow::fetchFinished);
    // The list's connections open while the window sets up the rest.
    m_fetch->openAhead(listQuery().keyedOrder.has_value());
    // Comes before refresh, which starts the query through m_live when there is one.
    setUpLive();
    refresh();
}

void ListWindow::setUpLive()
{
    const std::optional<LiveList> live = liveList();
    // Announcements are PostgreSQL's; elsewhere a list is as fresh as its last query.
    if (!live || db::fetchPathOf(m_connection) != db::FetchPath::Libpq || !db::liveListsEnabled(m_connection))
        return;
    const auto statement = [this](const ListQuery& query) {
        // A keyed query gets its full statement from keyedOrder, around a select without `rest`;
        // any other has `rest` appended to `from`.
        const QString select
            = selectStatement(m_model->columns(), query.keyedOrder ? query.from : query.from + query.rest);
        return LiveUpdates::Statement { query.keyedOrder ? query.keyedOrder->statement(select) : select, query.params };
    };
    // The first function re-reads the announced rows and the second the whole list. Both build
    // their statement when called, from what liveQuery and listQuery return at that moment.
    m_live = new LiveUpdates(
        state().DbConnectionString, live->channel,
        [this, statement](const QList<qint64>& ids) { return statement(liveQuery(ids)); },
        [this, statement] { return statement(listQuery()); }, this);
    connect(m_live, &LiveUpdates::rowsRead, this, &ListWindow::applyLiveRows);
    connect(m_live, &LiveUpdates::allRowsRead, this, [this](db::RowStore& rows) { applyLiveRows(rows, std::nullopt); });
    showLiveState(this, m_live);
}

bool ListWindow::isLive() const
{
    return m_live && m_live->isLive();
}

void ListWindow::applyLiveRows(db::RowStore& rows, const std::optional<QSet<qint64>>& ids)
{
    // Without ids the rows are the whole list and replace it; with ids they are only the announced
    // rows.
    if (ids)
        m_model->applyLive(rows, *ids, liveList()->order);
    else
        m_model->replaceAll(rows, liveList()->order);
    // A current row that left gave its place to a neighbour, which the single
    // selection then holds.
    QItemSelectionModel* selection = m_controls.grid->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && !selection->isRowSelected(current.row()))
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A re-read row can have new values without the current index moving, in which case
    // currentRowChanged stays silent.
    loadRow();
    emit liveRowsApplied();
}

// The old fetch and the announcements stop before the model is emptied, so that no rows of the
// earlier query land in the new list. Live updates stay paused until fetchFinished resumes them.
// Before startFetching has made m_fetch the call does nothing.
void ListWindow::refresh(const ListPosition& position)
{
    if (!m_fetch)
        return;
    m_fetch->cancel();
    if (m_live)
        m_live->pause();
    m_model->clear();
    m_seek = Seek { position, {}, 0 };
    setCurrentRow(m_controls.grid, -1);
    loadRow();
    afterRefresh();
    const ListQuery query = listQuery();
    setBusy(true);
    // The query is captured by value because listen may run this after refresh has returned.
    const auto fetch = [this, query] {
        if (query.keyedOrder)
            m_fetch->start(selectStatement(m_model->columns(), query.from), *query.keyedOrder, query.params);
        else
            m_fetch->start(selectStatement(m_model->columns(), query.from + query.rest), query.params);
    };
    // The rows' snapshot comes after the subscription, so that a change
    // committed between the two is announced rather than missed.
    if (m_live)
        m_live->listen(fetch);
    else
        fetch();
}

// The open seek counts too: refresh sets it before listen gets to start the fetch, when m_fetch
// may not be running yet.
bool ListWindow::isLoading() const
{
    return (m_fetch && m_fetch->isRunning()) || m_seek.has_value();
}

int ListWindow::rowCount() const
{
    return m_model->rowCount();
}

const db::RowStore& ListWindow::rows() const
{
    return m_model->store();
}

std::optional<db::Row> ListWindow::current() const
{
    const int row = currentRow(m_controls.grid);
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    return m_model->row(row);
}

void ListWindow::takeColumns(const QList<db::ResultColumn>& result)
{
    const QString mismatch = columnMismatch(m_model->columns(), result);
    if (!mismatch.isEmpty()) {
        // Read by position, such rows would land in the wrong fields.
        m_fetch->cancel();
        // Ends the load as a failed one, with the message, m_loadError and the loaded signal, or
        // held back if the connection is still opening.
        fetchFinished(mismatch);
        return;
    }
    m_model->reset(result);
    layOutColumns(m_controls.grid, m_model->columns());
}

void ListWindow::takeBlock(const std::shared_ptr<db::RowStore>& block)
{
    m_model->append(std::move(*block));
    advanceSeek(false);
}

void ListWindow::fetchFinished(const QString& error)
{
    if (m_opening) {
        m_endWhileOpening = error;
        return;
    }
    setBusy(false);
    // Empty after a good read; writeExport refuses to write the list while it holds an error.
    m_loadError = error;
    if (!error.isEmpty())
        m_context.messages.warn(this, titles::attention(), error);
    // No more blocks follow, so a seek still open is settled now, also after an error, on the rows
    // that did arrive.
    advanceSeek(true);
    if (m_live)
        m_live->resume(error.isEmpty());
    emit loaded();
}

void ListWindow::advanceSeek(bool complete)
{
    if (!m_seek)
        return;
    const ListPosition& position = m_seek->position;
    const db::RowStore& store = m_model->store();
    int found = -1;
    switch (position.kind) {
    case ListPosition::Kind::FirstRow:
        found = store.rowCount() > 0 ? 0 : -1;
        break;
    case ListPosition::Kind::KeyPrefix:
        // Only rows not looked at yet are searched: after blocks of 100 and 50 rows the second
        // search starts at row 100. A column below 0 stands for keyColumn().
        found = store.findKeyPrefix(
            position.column >= 0 ? position.column : keyColumn(), position.typedKey, m_seek->scannedRows);
        break;
    case ListPosition::Kind::Identifier:
        found = store.findInteger(position.column, position.id, m_seek->scannedRows);
        break;
    }
    m_seek->scannedRows = store.rowCount();
    // Not found yet is no answer while further blocks may come.
    if (found < 0 && !complete)
        return;
    settle(found, m_seek->notFoundMessage);
}

void ListWindow::settle(int row, const QString& notFoundMessage)
{
    m_seek.reset();
    const bool search = !notFoundMessage.isEmpty();
    if (row < 0 && search) {
        m_context.messages.warn(this, titles::search(), notFoundMessage);
        row = m_model->rowCount() > 0 ? 0 : -1;
    }
    setCurrentRow(m_controls.grid, row);
    if (search) {
        m_controls.grid->setEnabled(true);
        m_controls.grid->show();
    }
    loadRow();
}

void ListWindow::quickSearch(int column, const QString& typed, const QString& notFoundMessage)
{
    m_controls.grid->setEnabled(false);
    m_controls.grid->hide();
    ListPosition position = ListPosition::keyPrefix(typed);
    position.column = column;
    m_seek = Seek { position, notFoundMessage, 0 };
    // With no fetch running, the rows present count as the whole list: the search ends at once and
    // loaded is emitted here instead of by fetchFinished.
    const bool complete = !m_fetch || !m_fetch->isRunning();
    advanceSeek(complete);
    if (complete)
        emit loaded();
}

void ListWindow::setBusy(bool busy)
{
    if (busy)
        m_controls.grid->viewport()->setCursor(Qt::BusyCursor);
    else
        m_controls.grid->viewport()->unsetCursor();
}

void ListWindow::loadRow()
{
    const std::optional<db::Row> row = current();
    // The pointer is to a local copy and is null without a current row, so storeCurrentRow must
    // take what it needs during the call.
    storeCurrentRow(row ? &*row : nullptr);
    updateRowControls(row.has_value());
}

void ListWindow::updateRowControls(bool hasRow)
{
    if (m_controls.update)
        m_controls.update->setEnabled(hasRow && m_changesAllowed);
    if (m_controls.remove)
        m_controls.remove->setEnabled(hasRow && m_changesAllowed);
}

EditDialog* ListWindow::makeDialog(Module1::DialogMode)
{
    // openDialog takes null as having no dialog for this mode and stops.
    return nullptr;
}

void ListWindow::openDialog(Module1::DialogMode mode)
{
    beforeOpenDialog(mode);
    // One dialog per slot. The QPointer turns null by itself when its dialog is deleted.
    QPointer<EditDialog>& slot = m_dialogs[dialogSlot(mode)];
    // A dialog that has closed but is not deleted yet does not count.
    if (slot && slot->isVisible()) {
        WindowRegistry::bringToFront(slot);
        return;
    }
    EditDialog* dialog = makeDialog(mode);
    if (!dialog)
        return;
    // A dialog that cannot load is deleted directly: it has not been shown and would get
    // WA_DeleteOnClose only afterwards.
    if (!dialog->load()) {
        delete dialog;
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    slot = dialog;
    // A new record's dialog has no row of the list to leave in sight.
    placeOwnWindow(dialog, mode != Module1::DialogMode::Create);
    dialog->show();
}

void ListWindow::placeOwnWindow(QWidget* window, bool keepRowInSight) const
{
    if (keepRowInSight)
        placeForRow(window, this, m_controls.grid);
    else
        placeBeside(window, this, openingControls(this));
}

void ListWindow::deleteRecord()
{
    if (!m_context.messages.askYesNo(this, titles::attention(), u"Вы хотите удалить запись?"_s))
        return;
    const ProcedureCall call = deleteCall();
    const db::CommandOutcome outcome = db::executeCommand(m_connection, call.procedure, call.params);
    // An outcome that is neither Accepted nor Failed shows its message and still reads the list
    // again.
    if (outcome.kind != db::CommandOutcome::Kind::Accepted)
        m_context.messages.warn(this, titles::attention(), outcome.message);
    // Nothing reached the database: the list is as it was.
    if (outcome.kind == db::CommandOutcome::Kind::Failed)
        return;
    refresh();
}

void ListWindow::exportList()
{
    const QString workbookFilter = u"Книга Excel (*.xlsx)"_s;
    QString filter = workbookFilter;
    QString path = QFileDialog::getSaveFileName(this, u"Экспорт"_s, windowTitle() + u".xlsx"_s,
        workbookFilter + u";;CSV (*.csv)"_s, &filter, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    // The ending typed wins over the chosen filter: list.csv under the Excel filter is written as
    // CSV. Another name gets the filter's ending added, so list.old becomes list.old.xlsx.
    bool workbook = filter == workbookFilter;
    if (path.endsWith(u".csv"_s, Qt::CaseInsensitive))
        workbook = false;
    else if (path.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        workbook = true;
    else
        path += workbook ? u".xlsx"_s : u".csv"_s;

    QString error;
    // False with an empty error means the user canceled, which needs no message.
    if (!writeExport(path, workbook, &error) && !error.isEmpty())
        m_context.messages.warn(this, titles::attention(), u"Не удалось записать файл ("_s + path + u"): "_s + error);
}

bool ListWindow::writeExport(const QString& path, bool workbook, QString* error)
{
    // The bar ends with this function: one still pending would show itself,
    // modal, over the message that follows and block its answer.
    ProgressDialog progress(this);
    // The rows of the last query, all of them.
    if (isLoading()) {
        progress.begin(u"Строки списка загружаются"_s, 0);
        progress.dialog().show();
        // The nested loop keeps the window's events going, so blocks still arrive; it ends on
        // loaded or on cancel.
        QEventLoop loop;
        connect(this, &ListWindow::loaded, &loop, &QEventLoop::quit);
        connect(&progress.dialog(), &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        loop.exec();
        if (progress.dialog().wasCanceled())
            return false;
    }
    // A list whose reading failed holds only some of its rows.
    if (!m_loadError.isEmpty()) {
        *error = u"список загружен не полностью: "_s + m_loadError;
        return false;
    }
    QList<exchange::ExportColumn> columns;
    for (qsizetype i = 0; i < m_model->columns().size(); ++i) {
        // The index i is the column's position in the store, which keeps hidden columns, so
        // leaving some out does not shift the rest.
        const ListColumn& column = m_model->columns().at(i);
        // Identifiers and what the list keeps hidden stay out.
        if (column.widthTwips > 0 && !column.caption.isEmpty())
            columns.append({ int(i), column.caption, column.widthTwips });
    }
    // The rows stay as they are until the file is written.
    if (m_live)
        m_live->pause();
    const bool written = exchange::exportRows(m_model->store(), columns, path, workbook, progress, error);
    if (m_live)
        m_live->resume();
    // Whatever a canceled export reported is dropped, so that exportList stays silent.
    if (progress.dialog().wasCanceled())
        error->clear();
    return written;
}

void ListWindow::importFile()
{
    const std::optional<exchange::Catalog> catalog = importCatalog();
    if (!catalog)
        return;
    // One import at a time: an open one comes forward.
    for (Form_Import* open : findChildren<Form_Import*>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {
            WindowRegistry::bringToFront(open);
            return;
        }
    }
    const QString path = QFileDialog::getOpenFileName(this, u"Импорт"_s, QString(),
        u"Таблицы (*.xlsx *.csv *.txt);;Все файлы (*)"_s, nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    openOwned<Form_Import>([this, catalog, path] { return new Form_Import(*this, *catalog, path); });
}

bool ListWindow::pick(const db::Row&)
{
    // False leaves the window open in choose; true closes it after the pick.
    return false;
}

void ListWindow::choose()
{
    const std::optional<db::Row> row = current();
    if (!row)
        return;
    if (pick(*row))
        close();
}

void ListWindow::closeEvent(QCloseEvent* event)
{
    // Stopped first, so that no block arrives while the window is being taken down.
    if (m_fetch)
        m_fetch->cancel();
    // The dialogs borrowing the connection go first.
    WindowRegistry::closeOwned(this);
    closing();
    QWidget::closeEvent(event);
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls.grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the keypad one. Returning true keeps the press from the
        // table, which would otherwise handle it itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
