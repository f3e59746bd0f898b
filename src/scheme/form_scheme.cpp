/*
 * Shows the tank cars of the rack and keeps them current. load() must come first: it opens the
 * connection, creates the background fetch and, where the database announces changes, the live
 * updates, then calls refresh(). A full reading gathers its blocks in m_reading and replaces
 * m_cars only when it finishes without an error, whereas live rows change m_cars directly. Both
 * ways end in showCars(), which hands the cars to the view and rewrites the status text.
 */
#include "form_scheme.h"

#include "ui_form_scheme.h"

#include "core/access_rules.h"
#include "db/list_fetch.h"
#include "db/workstation_settings.h"
#include "scheme/scheme_columns.h"
#include "ui/list_columns.h"
#include "ui/live_updates.h"
#include "ui/messages.h"
#include "ui/placement.h"

#include <QApplication>
#include <QScreen>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString schemeView = u"dbo.V_RACK_SCHEME"_s;

} // namespace

Form_SCHEME::Form_SCHEME(ui::AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::Form_SCHEME>())
    , m_context(context)
    , m_connection(context.session)
{
    m_ui->setupUi(this);
    setMinimumSize(scheme::minimumWindowSize());
    connect(m_ui->Scheme_Rack, &scheme::SchemeView::carActivated, this, &Form_SCHEME::openCar);
    connect(m_ui->Comm_Refresh, &QPushButton::clicked, this, &Form_SCHEME::refresh);
}

// Defined here, where Ui::Form_SCHEME is a complete type; the header only declares it, and the
// unique_ptr needs the whole type to delete it.
Form_SCHEME::~Form_SCHEME() = default;

bool Form_SCHEME::load()
{
    // Taken before this window is shown, since afterwards the active window could be this form
    // itself. Null when no window of the application is active; the primary screen then gives the
    // size.
    m_opener = QApplication::activeWindow();
    const QScreen* screen = m_opener ? m_opener->screen() : QGuiApplication::primaryScreen();
    if (screen)
        resize(scheme::openingSize(screen->availableGeometry().size()));

    const QString& connectionString = m_context.state.DbConnectionString;
    if (!m_connection.openWithoutBlocking(connectionString)) {
        m_context.messages.noConnection(this, m_connection, connectionString);
        return false;
    }
    const db::FetchPath path = db::fetchPathOf(m_connection);
    m_fetch = new db::ListFetch(connectionString, path, this);
    connect(m_fetch, &db::ListFetch::columnsArrived, this, &Form_SCHEME::takeColumns);
    connect(m_fetch, &db::ListFetch::blockArrived, this,
        [this](const std::shared_ptr<db::RowStore>& block) { takeBlock(*block); });
    connect(m_fetch, &db::ListFetch::finished, this, &Form_SCHEME::readFinished);
    // Announcements are PostgreSQL's; elsewhere the scheme shows what it read.
    if (path == db::FetchPath::Libpq && db::liveListsEnabled(m_connection)) {
        const auto statement = [](const QList<qint64>& ids) {
            // Empty until identifiersCondition() fills it with the values for the condition, so
            // the condition has to be built before the statement that carries both.
            QVariantList params;
            const QString condition = u" WHERE "_s + ui::identifiersCondition(u"OP_ID"_s, ids, params);
            return ui::LiveUpdates::Statement { ui::selectStatement(scheme::columns::columns(), schemeView + condition),
                params };
        };
        // The same columns and view as the statement by identifiers, without a condition:
        // takeCars() reads either result by the same positions.
        const auto allRows = [] {
            return ui::LiveUpdates::Statement { ui::selectStatement(scheme::columns::columns(), schemeView), {} };
        };
        m_live = new ui::LiveUpdates(connectionString, u"veks_operations"_s, statement, allRows, this);
        connect(m_live, &ui::LiveUpdates::rowsRead, this, &Form_SCHEME::takeLiveRows);
        connect(m_live, &ui::LiveUpdates::allRowsRead, this, [this](db::RowStore& rows) {
            m_cars.clear();
            takeCars(rows, m_cars);
            showCars();
        });
        ui::showLiveState(this, m_live);
    }
    refresh();
    return true;
}

void Form_SCHEME::showEvent(QShowEvent* event)
{
    // Opens beside the window it was opened from, wholly on its screen,
    // clear of the button that opened it where the screen has room.
    if (!m_placed && m_opener && m_opener->isVisible()) {
        // Placed once only: a window hidden and shown again stays where the user left it.
        m_placed = true;
        ui::placeBeside(this, m_opener, ui::openingControls(m_opener));
    }
    QWidget::showEvent(event);
}

void Form_SCHEME::refresh()
{
    // No fetch exists until load() has opened the connection, so a refresh before that does
    // nothing.
    if (!m_fetch)
        return;
    // The reading under way is dropped together with its gathered blocks, otherwise cars of two
    // readings would mix in m_reading.
    m_fetch->cancel();
    m_reading.clear();
    const auto fetch = [this] { m_fetch->start(ui::selectStatement(scheme::columns::columns(), schemeView), {}); };
    // As in the lists: the snapshot after the subscription.
    if (m_live) {
        // Changes announced during the reading wait until readFinished() resumes them. The fetch
        // starts from listen(), so a change made between the subscription and the snapshot is
        // still announced.
        m_live->pause();
        m_live->listen(fetch);
    } else {
        fetch();
    }
}

bool Form_SCHEME::isLoading() const
{
    // Waiting for the subscription counts as loading too: refresh() was called, but the fetch has
    // not started yet.
    return (m_fetch && m_fetch->isRunning()) || (m_live && m_live->awaitsListening());
}

bool Form_SCHEME::isLive() const
{
    return m_live && m_live->isLive();
}

void Form_SCHEME::takeColumns(const QList<db::ResultColumn>& result)
{
    const QString mismatch = ui::columnMismatch(scheme::columns::columns(), result);
    if (mismatch.isEmpty())
        return;
    // Read by position, such rows would put cars where they are not.
    m_fetch->cancel();
    // A mismatch ends like any failed reading, so the cars shown before stay.
    readFinished(mismatch);
}

void Form_SCHEME::takeBlock(const db::RowStore& block)
{
    takeCars(block, m_reading);
}

void Form_SCHEME::takeCars(const db::RowStore& rows, QHash<qint64, scheme::SchemeCar>& into)
{
    for (int row = 0; row < rows.rowCount(); ++row) {
        const scheme::SchemeCar car = scheme::columns::carOf(rows, row);
        // Keyed by identifier: a car that comes twice is kept once, with its later row.
        into.insert(car.id, car);
    }
}

void Form_SCHEME::readFinished(const QString& error)
{
    if (!error.isEmpty()) {
        // Part of the rack would look like free posts: the last whole
        // reading stays, and says so.
        m_reading.clear();
        m_context.messages.warn(this, ui::titles::attention(), error);
        showCars();
        // Appended after showCars(), which sets the whole status text and would wipe the note.
        m_ui->Txt_Status->setText(
            m_ui->Txt_Status->text() + u"\nСхема не прочитана заново: показано прочитанное прежде."_s);
    } else {
        // Takes the complete reading and leaves m_reading empty for the next one.
        m_cars = std::exchange(m_reading, {});
        showCars();
    }
    emit carsRead();
    if (m_live)
        m_live->resume(error.isEmpty());
}

void Form_SCHEME::takeLiveRows(db::RowStore& rows, const QSet<qint64>& ids)
{
    // All announced cars go first, then those still in the view come back. With ids 7 and 9 and a
    // row for 7 only, 7 is renewed and 9 leaves the scheme.
    for (const qint64 id : ids)
        m_cars.remove(id);
    takeCars(rows, m_cars);
    showCars();
}

void Form_SCHEME::showCars()
{
    const QList<scheme::SchemeCar> cars = m_cars.values();
    // The view gets the cars before its geometry is read, so the summary describes the same cars.
    m_ui->Scheme_Rack->setCars(cars);
    m_ui->Txt_Status->setText(scheme::summaryText(m_ui->Scheme_Rack->geometry(), cars));
    emit carsShown();
}

void Form_SCHEME::openCar(qint64 id)
{
    if (core::allowsChanges(m_context.state.UserAccess)) {
        // The narrowing loses nothing, as carOf() reads the identifier from a 32-bit cell.
        m_context.openers.openOperation(ui::OperationView::Current, qint32(id));
        return;
    }
    // A level that may not edit reads the car's whole row where it stands.
    const std::optional<scheme::SchemeCar> car = m_ui->Scheme_Rack->car(id);
    // The index is looked up in the same geometry whose car list it is used on below; it is
    // negative when the car is not there.
    const int index = m_ui->Scheme_Rack->geometry().indexOf(id);
    if (!car || index < 0)
        return;
    const QRectF rect = m_ui->Scheme_Rack->geometry().cars.at(index).rect;
    QToolTip::showText(m_ui->Scheme_Rack->mapToGlobal(rect.center().toPoint()), car->wholeRow, m_ui->Scheme_Rack);
}
