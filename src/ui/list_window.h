#pragma once

#include "db/connection.h"
#include "db/list_fetch.h"
#include "db/row.h"
#include "exchange/catalogs.h"
#include "ui/app_context.h"
#include "ui/list_columns.h"
#include "ui/list_model.h"

#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <optional>

class QPushButton;
class QTableView;

namespace ui {

class EditDialog;
class LiveUpdates;

// What a list selects its rows from: the source after FROM (a view), then
// the rest of the statement (condition, order) and its outside values,
// bound in order. The select list comes from the declared columns. A list
// in the order of a key whose tables can tell its first screen's keys at
// once says so in `keyedOrder` instead of `rest`.
struct ListQuery
{
    QString from;
    QString rest;
    QVariantList params;
    std::optional<db::KeyedOrder> keyedOrder = std::nullopt;
};

// A stored-procedure call and its parameters, bound in order.
struct ProcedureCall
{
    QString procedure;
    QVariantList params;
};

// Which row a re-queried list makes current once its rows are in.
struct ListPosition
{
    enum class Kind {
        FirstRow,
        // The first row whose key column begins like the typed key; none when
        // no row does.
        KeyPrefix,
        // The row with this identifier; none when the list lost it.
        Identifier,
    };
    Kind kind = Kind::FirstRow;
    QString typedKey;
    int column = -1;
    qint64 id = 0;

    static ListPosition firstRow() { return {}; }
    static ListPosition keyPrefix(QString typedKey) { return { Kind::KeyPrefix, std::move(typedKey), -1, 0 }; }
    static ListPosition identifier(int column, qint64 id) { return { Kind::Identifier, {}, column, id }; }
};

// A list window: its own connection, a read-only grid over a view whose rows
// arrive in blocks, the current-row record, and, where the list has them,
// create/edit/delete through its dialogs and the picker step. Each list
// declares its columns, query, record, procedures, dialogs and differences.
class ListWindow : public QWidget
{
    Q_OBJECT
public:
    ~ListWindow() override;

    // The window's load: access rule, connection, first query. False when the
    // database cannot be reached (the message is shown); the window does not open.
    bool load();

    const db::Connection& connection() const { return m_connection; }
    AppContext& context() const { return m_context; }
    Module1& state() const { return m_context.state; }

    // Re-queries the list; once the rows are in, `position` says which is current.
    void refresh(const ListPosition& position = ListPosition::firstRow());
    // Places a window the list opens, not shown yet: beside the list, clear
    // of the button pressed and, when it shows that row, of the current row.
    void placeOwnWindow(QWidget* window, bool keepRowInSight = true) const;
    // True while rows of the last query are still arriving or a search waits for them.
    bool isLoading() const;
    int rowCount() const;
    // Whether the list follows the database's announced changes right now.
    bool isLive() const;

signals:
    // The last query's rows are all in and any search or positioning is done.
    void loaded();
    // Announced rows were re-read and put in place.
    void liveRowsApplied();

protected:
    struct Controls
    {
        QTableView* grid = nullptr;
        QPushButton* insert = nullptr;
        QPushButton* update = nullptr;
        QPushButton* remove = nullptr;
        // "Экспорт", which every list has, and "Импорт" of the catalogs imported from files.
        QPushButton* exportRows = nullptr;
        QPushButton* importRows = nullptr;
    };

    ListWindow(AppContext& context, QWidget* parent);
    // Called once the window's controls exist.
    void setUpList(const Controls& controls);
    // The rows whose number in `column` is not 0 stand out in the grid.
    void markRows(int column);

    // What each list declares.
    virtual QList<ListColumn> columns() const = 0;
    virtual ListQuery listQuery() const = 0;
    // Copies the row into the list's current-row record; nullptr: no row.
    virtual void storeCurrentRow(const db::Row* row) = 0;
    // The column that positioning after a save compares.
    virtual int keyColumn() const { return 0; }
    // The column that takes the grid's spare width, or gives up what the
    // others need; -1 for none.
    virtual int spareWidthColumn() const { return -1; }
    // Lists with a delete button.
    virtual ProcedureCall deleteCall() const { return {}; }
    // Lists with dialogs: the dialog of a mode (1 create, 2 edit, others of
    // the list's own), made after beforeOpenDialog.
    virtual EditDialog* makeDialog(Module1::DialogMode mode);
    // Dialogs of modes with the same slot are one window: pressing the other
    // button while it is open brings it forward.
    virtual int dialogSlot(Module1::DialogMode) const { return 0; }
    virtual void beforeOpenDialog(Module1::DialogMode mode) { state().EditMode = mode; }
    // The picker step for the current row. True when the picker mode names a
    // dialog (whether or not it is open): the list then closes.
    virtual bool pick(const db::Row& row);
    // A list that follows the rack as it works: the channel its rows' changes
    // are announced on, and how its re-read rows are placed. Such a list
    // also gives the query of the rows of given identifiers.
    struct LiveList
    {
        QString channel;
        LiveOrder order;
    };
    virtual std::optional<LiveList> liveList() const { return std::nullopt; }
    virtual ListQuery liveQuery(const QList<qint64>&) const { return {}; }
    // Whether the change buttons may work, decided when the window loads.
    virtual bool accessAllowsChanges() const;
    // The catalog a file of rows is imported into by "Импорт".
    virtual std::optional<exchange::Catalog> importCatalog() const { return std::nullopt; }

    // Steps of the load that come before the connection (modes, filters).
    virtual void prepareLoad() { }
    // Each time a query starts (search boxes emptied and the like).
    virtual void afterRefresh() { }
    // When the window closes, also when it could not open.
    virtual void closing() { }
    // Enables the controls that need a current row.
    virtual void updateRowControls(bool hasRow);

    bool changesAllowed() const { return m_changesAllowed; }
    const Controls& controls() const { return m_controls; }
    const db::RowStore& rows() const;
    // The current row, if any.
    std::optional<db::Row> current() const;

    // Finds the first row whose `column` begins like the typed text, the
    // grid hidden meanwhile; when none does, says so under "Поиск" and stands
    // on the first row. Rows still arriving are waited for.
    void quickSearch(int column, const QString& typed, const QString& notFoundMessage);
    // The picker step (double-click, Enter in the grid, a select button).
    void choose();
    void openDialog(Module1::DialogMode mode);
    // The list's own windows besides its edit dialogs (a period dialog):
    // one of each class, closed with the list.
    template <class T, class Make> T* openOwned(Make make) { return WindowRegistry::openOwned<T>(this, make); }

private:
    struct Seek
    {
        ListPosition position;
        QString notFoundMessage; // a search: said when nothing matches
        int scannedRows = 0;
    };

    // The fetch of the window's rows and its first query.
    void startFetching();
    void loadRow();
    void deleteRecord();
    // Writes the rows the list shows, in its order, its visible columns under
    // their captions, to a CSV file or a workbook the user names.
    void exportList();
    // Writes the list's rows to `path` with a progress bar; false with the
    // reason in `error` (empty when cancelled) when the file was not written.
    bool writeExport(const QString& path, bool workbook, QString* error);
    // Imports a file the user chooses into the list's catalog.
    void importFile();
    void takeColumns(const QList<db::ResultColumn>& result);
    void takeBlock(const std::shared_ptr<db::RowStore>& block);
    void fetchFinished(const QString& error);
    // Settles the seek on the rows in so far; `complete` when no more come.
    void advanceSeek(bool complete);
    void settle(int row, const QString& notFoundMessage);
    void setBusy(bool busy);
    void setUpLive();
    // The rows of `ids` re-read, or without them the whole list.
    void applyLiveRows(db::RowStore& rows, const std::optional<QSet<qint64>>& ids);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    AppContext& m_context;
    db::Connection m_connection;
    db::ListFetch* m_fetch = nullptr;
    LiveUpdates* m_live = nullptr;
    ListModel* m_model = nullptr;
    Controls m_controls;
    QHash<int, QPointer<EditDialog>> m_dialogs;
    std::optional<Seek> m_seek;
    bool m_changesAllowed = false;
    // The window's connection is opening; how a fetch ended meanwhile is
    // said once it is open.
    bool m_opening = false;
    std::optional<QString> m_endWhileOpening;
    // Why the last reading of the rows failed; empty when they all came.
    QString m_loadError;
};

} // namespace ui
