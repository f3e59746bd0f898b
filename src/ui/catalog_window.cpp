/*
 * Runs a catalog's list window: it queries over its own connection, fills the grid and routes
 * editing, deleting and picking to what the subclass declares. setUpCatalog must come before load,
 * which already uses the grid and buttons. refresh, positionOn and quickSearch end in loadRow,
 * which keeps the subclass's record and the buttons in step with the current row.
 */
#include "catalog_window.h"

#include "core/access_rules.h"
#include "core/text.h"
#include "db/command.h"
#include "db/query.h"
#include "module1/module1.h"
#include "ui/catalog_dialog.h"
#include "ui/messages.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace ui {

CatalogWindow::CatalogWindow(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new RowSetModel(this))
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
}

CatalogWindow::~CatalogWindow() = default;

void CatalogWindow::setUpCatalog(const Controls& controls)
{
    m_controls = controls;
    setUpGrid(m_controls.grid);
    m_controls.grid->setModel(m_model);
    m_controls.grid->installEventFilter(this);
    // Connected after setModel, because setting a model gives the view a new selection model.
    connect(m_controls.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadRow(); });
    connect(m_controls.grid, &QTableView::doubleClicked, this, [this] { choose(); });
    connect(m_controls.insert, &QPushButton::clicked, this, &CatalogWindow::insertRecord);
    connect(m_controls.update, &QPushButton::clicked, this, &CatalogWindow::updateRecord);
    connect(m_controls.remove, &QPushButton::clicked, this, &CatalogWindow::deleteRecord);
}

bool CatalogWindow::load()
{
    m_changesAllowed = core::allowsChanges(module1().UserAccess);
    m_controls.insert->setEnabled(m_changesAllowed);
    m_controls.update->setEnabled(m_changesAllowed);
    m_controls.remove->setEnabled(m_changesAllowed);
    prepareLoad();
    if (!m_connection.open(module1().DbConnectionString)) {
        m_context.messages.noConnection(this);
        // The subclass's hook runs here as well, so whatever prepareLoad changed can be undone
        // when the window does not open.
        closing();
        return false;
    }
    refresh();
    return true;
}

void CatalogWindow::refresh()
{
    const ListQuery query = listQuery();
    db::QueryResult result = db::runQuery(m_connection, query.sql, query.params);
    if (!result.ok)
        m_context.messages.warn(this, titles::attention(), result.error);
    // A failed query is reported but does not stop the refresh: the grid takes the rows the result
    // holds, and the record and buttons follow.
    bindGrid(m_controls.grid, m_model, std::move(result.rows), columns());
    afterRefresh();
    setCurrentRow(m_controls.grid, m_model->rowCount() > 0 ? 0 : -1);
    // Called directly because currentRowChanged fires only on a change; with an empty list the row
    // may stay at -1 and the old record would remain.
    loadRow();
}

void CatalogWindow::refreshAndPosition(const QString& typedKey)
{
    refresh();
    positionOn(typedKey);
}

int CatalogWindow::firstRowWithKey(const QString& typedKey) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (core::keyPrefixMatches(m_model->value(row, keyColumn()).toString(), typedKey))
            return row;
    }
    return -1;
}

void CatalogWindow::positionOn(const QString& typedKey)
{
    // Without a match the row is -1, so loadRow stores "no row" and disables update and remove.
    // quickSearch instead falls back to the first row.
    setCurrentRow(m_controls.grid, firstRowWithKey(typedKey));
    loadRow();
}

void CatalogWindow::quickSearch(const QString& typed, const QString& notFoundMessage)
{
    // Kept disabled and hidden until the row is settled, also during the warning, so no click or
    // key in the grid can choose a row meanwhile.
    m_controls.grid->setEnabled(false);
    m_controls.grid->hide();
    int found = firstRowWithKey(typed);
    if (found < 0) {
        m_context.messages.warn(this, titles::search(), notFoundMessage);
        found = m_model->rowCount() > 0 ? 0 : -1;
    }
    setCurrentRow(m_controls.grid, found);
    m_controls.grid->setEnabled(true);
    m_controls.grid->show();
    loadRow();
}

const QVariantList* CatalogWindow::currentRowValues() const
{
    const int row = currentRow(m_controls.grid);
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // Points into the model's rows; use it at once and do not keep it across a refresh.
    return &m_model->rows().rows.at(row);
}

int CatalogWindow::rowCount() const
{
    return m_model->rowCount();
}

void CatalogWindow::loadRow()
{
    const QVariantList* row = currentRowValues();
    // The record is stored first, so an override of updateRowControls can rely on it.
    storeCurrentRow(row);
    updateRowControls(row != nullptr);
}

void CatalogWindow::updateRowControls(bool hasRow)
{
    // Both the access rule and a current row are needed. Insert needs no row and keeps the state
    // load gave it.
    m_controls.update->setEnabled(hasRow && m_changesAllowed);
    m_controls.remove->setEnabled(hasRow && m_changesAllowed);
}

void CatalogWindow::insertRecord()
{
    openDialog(1);
}

void CatalogWindow::updateRecord()
{
    openDialog(2);
}

void CatalogWindow::openDialog(qint16 mode)
{
    // Must precede makeDialog, since the CatalogDialog constructor copies the mode. A dialog that
    // is already open keeps its own.
    module1().EditMode = mode;
    // A dialog that has closed but is not deleted yet does not count.
    if (m_dialog && m_dialog->isVisible()) {
        WindowRegistry::bringToFront(m_dialog);
        return;
    }
    CatalogDialog* dialog = makeDialog();
    // Deletion on close also clears the QPointer m_dialog, so it never dangles.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->load();
    m_dialog = dialog;
    dialog->show();
}

void CatalogWindow::deleteRecord()
{
    if (!m_context.messages.askYesNo(this, titles::attention(), u"Вы хотите удалить запись?"_s))
        return;
    const ProcedureCall call = deleteCall();
    const db::CommandOutcome outcome = db::executeCommand(m_connection, call.procedure, call.params);
    if (outcome.kind != db::CommandOutcome::Kind::Accepted)
        m_context.messages.warn(this, titles::attention(), outcome.message);
    // Nothing reached the database: the list is as it was.
    if (outcome.kind == db::CommandOutcome::Kind::Failed)
        return;
    // A refused delete gets here too, after its warning; the first row becomes current again.
    refresh();
}

bool CatalogWindow::pick(const QVariantList&)
{
    // By default the list is no picker: double-click and Enter leave it open.
    return false;
}

void CatalogWindow::choose()
{
    const QVariantList* row = currentRowValues();
    if (!row)
        return;
    if (pick(*row))
        close();
}

void CatalogWindow::closeEvent(QCloseEvent* event)
{
    closing();
    QWidget::closeEvent(event);
}

bool CatalogWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls.grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key, Enter the one on the keypad. Returning true keeps the grid from
        // handling the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
