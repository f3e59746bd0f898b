#pragma once

#include "db/connection.h"
#include "ui/app_context.h"
#include "ui/grid.h"

#include <QPointer>
#include <QVariantList>
#include <QWidget>

class QPushButton;
class QTableView;

namespace ui {

class CatalogDialog;

// A query and its outside values, bound in order.
struct ListQuery
{
    QString sql;
    QVariantList params;
};

// A stored-procedure call and its parameters, bound in order.
struct ProcedureCall
{
    QString procedure;
    QVariantList params;
};

// The list window of a catalog: its own connection, a read-only grid bound to
// the catalog's view, the current-row record, create/edit/delete and the
// picker step. Each catalog declares its query, columns, record, procedures,
// dialog and differences.
class CatalogWindow : public QWidget
{
    Q_OBJECT
public:
    ~CatalogWindow() override;

    // The window's load: access rule, connection, first query. False when the
    // database cannot be reached (the message is shown); the window does not open.
    bool load();

    const db::Connection& connection() const { return m_connection; }
    AppContext& context() const { return m_context; }

    // Re-queries the list; the first row becomes current.
    void refresh();
    // Re-queries the list and makes current the first row whose key begins
    // like the key typed in a dialog; no current row when none does.
    void refreshAndPosition(const QString& typedKey);

protected:
    struct Controls
    {
        QTableView* grid = nullptr;
        QPushButton* insert = nullptr;
        QPushButton* update = nullptr;
        QPushButton* remove = nullptr;
    };

    CatalogWindow(AppContext& context, QWidget* parent);
    // Called once the window's controls exist.
    void setUpCatalog(const Controls& controls);

    // What each catalog declares.
    virtual ListQuery listQuery() const = 0;
    virtual QList<GridColumn> columns() const = 0;
    virtual int keyColumn() const = 0;
    // Copies the row into the catalog's current-row record; nullptr: no row.
    virtual void storeCurrentRow(const QVariantList* row) = 0;
    virtual ProcedureCall deleteCall() const = 0;
    // The edit dialog, made after EditMode was set.
    virtual CatalogDialog* makeDialog() = 0;
    // The picker step for the current row. True when the picker mode names a
    // dialog (whether or not it is open): the list then closes.
    virtual bool pick(const QVariantList& row);

    // Steps of the load that come before the connection (modes, filters).
    virtual void prepareLoad() { }
    // After every binding, before the first row becomes current.
    virtual void afterRefresh() { }
    // When the window closes, also when it could not open.
    virtual void closing() { }
    // Enables the controls that need a current row.
    virtual void updateRowControls(bool hasRow);

    bool changesAllowed() const { return m_changesAllowed; }
    const Controls& controls() const { return m_controls; }
    // The values of the current row, or nullptr.
    const QVariantList* currentRowValues() const;
    int rowCount() const;

    // Walks the loaded rows from the first for a key that begins like the
    // typed text; when none does, says so under "Поиск" and stands on the first row.
    void quickSearch(const QString& typed, const QString& notFoundMessage);
    // The picker step (double-click, Enter in the grid, a select button).
    void choose();

private:
    void loadRow();
    void insertRecord();
    void updateRecord();
    void deleteRecord();
    void openDialog(qint16 mode);
    void positionOn(const QString& typedKey);
    // The first row whose key begins like the typed one, or -1.
    int firstRowWithKey(const QString& typedKey) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    AppContext& m_context;
    db::Connection m_connection;
    RowSetModel* m_model;
    Controls m_controls;
    QPointer<CatalogDialog> m_dialog;
    bool m_changesAllowed = false;
};

} // namespace ui
