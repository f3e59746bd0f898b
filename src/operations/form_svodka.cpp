/*
 * Collects a period's shipments in a hash keyed by operation and works out the figures anew from
 * the whole hash after a read or a live change. load() must come first: it sets the period and
 * creates the reader and, where the connection allows it, the live follower that refresh() uses.
 * Rows from either source pass through takeRows(), are summed by core::summarize() and go to
 * showFigures(), which fills the tables and the chart and keeps the summary for the CSV export.
 * Printing uses only the period and the connection.
 */
#include "form_svodka.h"

#include "ui_form_svodka.h"

#include "core/access_rules.h"
#include "db/list_fetch.h"
#include "db/period.h"
#include "db/workstation_settings.h"
#include "ui/grid.h"
#include "ui/list_window.h"
#include "ui/live_updates.h"
#include "ui/messages.h"
#include "ui/report_printing.h"
#include "ui/shift_summary_rows.h"
#include "ui/shipment_chart.h"
#include "ui/window_registry.h"

#include <QChart>
#include <QFileDialog>
#include <QHeaderView>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// The period dialog of the summary.
class Form_PERIOD_SVODKA final : public ui::ListPeriodDialog
{
public:
    Form_PERIOD_SVODKA(Form_SVODKA& summary, ui::Messages& messages)
        : ui::ListPeriodDialog(&summary, summary, messages)
    {
    }
};

void fillTable(
    QTableWidget* table, const QStringList& captions, const QList<QStringList>& rows, const QList<int>& rightAligned)
{
    table->clear();
    table->setColumnCount(int(captions.size()));
    table->setHorizontalHeaderLabels(captions);
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < captions.size(); ++column) {
            // A row with fewer texts than there are captions gets empty cells, because value()
            // returns an empty string past the end. The table takes ownership of the item in
            // setItem().
            auto* item = new QTableWidgetItem(rows.at(row).value(column));
            if (rightAligned.contains(column))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, column, item);
        }
    }
    table->resizeColumnsToContents();
}

} // namespace

Form_SVODKA::Form_SVODKA(ui::ListWindow& list)
    : QWidget(&list, Qt::Window)
    , m_list(list)
    , m_context(list.context())
    , m_ui(std::make_unique<Ui::Form_SVODKA>())
{
    m_ui->setupUi(this);
    for (QTableWidget* table : { m_ui->DataGrid_Svodka, m_ui->DataGrid_Outside }) {
        ui::setUpGrid(table);
        table->verticalHeader()->hide();
    }
    m_ui->Chart_Products->setRenderHint(QPainter::Antialiasing);
    // Printing and exporting share the right to make changes; it is read once, when the window is
    // built.
    const bool mayPrint = core::allowsChanges(m_context.state.UserAccess);
    m_ui->Comm_Print->setEnabled(mayPrint);
    m_ui->Comm_Export->setEnabled(mayPrint);
    connect(m_ui->Comm_PERIOD, &QPushButton::clicked, this, &Form_SVODKA::openPeriod);
    connect(m_ui->Comm_Print, &QPushButton::clicked, this, &Form_SVODKA::print);
    connect(m_ui->Comm_Export, &QPushButton::clicked, this, &Form_SVODKA::exportCsv);
}

Form_SVODKA::~Form_SVODKA() = default;

bool Form_SVODKA::load()
{
    const db::Connection& connection = m_list.connection();
    const std::optional<db::WorkstationSetting> starts = db::workstationSetting(connection, u"SHIFT_STARTS"_s);
    // Without the setting currentShift() receives an empty text in place of the shift starts.
    m_period = core::currentShift(m_context.clock.now(), starts ? starts->text : QString());
    const QString line3 = m_context.state.DbConnectionString;
    const db::FetchPath path = db::fetchPathOf(connection);
    m_fetch = new db::ListFetch(line3, path, this);
    // A new result replaces what was gathered before, so its blocks can simply be added one after
    // another.
    connect(m_fetch, &db::ListFetch::columnsArrived, this, [this] { m_shipments.clear(); });
    connect(m_fetch, &db::ListFetch::blockArrived, this,
        [this](const std::shared_ptr<db::RowStore>& block) { takeRows(*block); });
    connect(m_fetch, &db::ListFetch::finished, this, &Form_SVODKA::readFinished);
    // Both conditions are needed for following live. Otherwise m_live stays null, and the other
    // methods test it before use.
    if (path == db::FetchPath::Libpq && db::liveListsEnabled(connection)) {
        const auto statement = [this](const QList<qint64>& ids) {
            QVariantList params { m_period.start, m_period.end };
            // Initializers in braces are evaluated from left to right, so params is copied only
            // after identifiersCondition() has worked on it. Building the text and the parameters
            // in the other order could lose identifiers bound there.
            return ui::LiveUpdates::Statement {
                periodSelect() + u" AND "_s + ui::identifiersCondition(u"OP_ID"_s, ids, params), params
            };
        };
        const auto allRows = [this] {
            return ui::LiveUpdates::Statement { periodSelect(), { m_period.start, m_period.end } };
        };
        m_live = new ui::LiveUpdates(line3, u"veks_operations"_s, statement, allRows, this);
        connect(m_live, &ui::LiveUpdates::rowsRead, this, &Form_SVODKA::takeLiveRows);
        // Here the rows are the whole period, so the hash is emptied first; takeLiveRows()
        // replaces only the operations named to it.
        connect(m_live, &ui::LiveUpdates::allRowsRead, this, [this](db::RowStore& rows) {
            m_shipments.clear();
            takeRows(rows);
            showFigures(core::summarize(m_shipments.values()));
        });
        ui::showLiveState(this, m_live);
    }
    // Comes last, since the signals must be connected and m_live decided before the first read
    // starts.
    refresh();
    return true;
}

QString Form_SVODKA::periodSelect() const
{
    // Counts an operation by the end of its loading, whereas the operations list filters by
    // creation date. Callers bind the start and then the end.
    return ui::shipmentsSelect(u"dbo.V_SHIFT_SUMMARY"_s) + u" WHERE "_s
        + db::periodCondition(m_list.connection(), u"OP_END_TIME"_s);
}

bool Form_SVODKA::isLoading() const
{
    // The read starts only once the subscription listens, so that wait counts as loading too;
    // without it the window would seem idle between refresh() and the first read.
    return (m_fetch && m_fetch->isRunning()) || (m_live && m_live->awaitsListening());
}

void Form_SVODKA::applyPeriod(const core::PeriodBounds& bounds)
{
    m_period = bounds;
    refresh();
}

void Form_SVODKA::refresh()
{
    m_ui->Txt_Period->setText(ui::periodLabelText(m_period));
    // A read still under way belongs to the former period, and its rows must not mix with those of
    // the new one.
    m_fetch->cancel();
    m_shipments.clear();
    const auto fetch = [this] { m_fetch->start(periodSelect(), { m_period.start, m_period.end }); };
    // As in the lists: the snapshot after the subscription.
    if (m_live) {
        // Live changes are held back until the snapshot is in; readFinished() resumes them.
        // Applied earlier, a change could be overwritten by an older row of the snapshot.
        m_live->pause();
        m_live->listen(fetch);
    } else {
        fetch();
    }
}

void Form_SVODKA::takeRows(const db::RowStore& rows)
{
    // insert() replaces the value of a key already present, so an operation that arrives twice is
    // counted once, with the row read last.
    for (int row = 0; row < rows.rowCount(); ++row)
        m_shipments.insert(rows.utf8(row, ui::shipmentIdColumn).toLongLong(), ui::shipmentOf(rows, row));
}

void Form_SVODKA::readFinished(const QString& error)
{
    if (!error.isEmpty())
        m_context.messages.warn(this, ui::titles::attention(), error);
    // Runs after an error as well, with the rows that had arrived by then; resume() is told
    // whether the read succeeded.
    showFigures(core::summarize(m_shipments.values()));
    if (m_live)
        m_live->resume(error.isEmpty());
}

void Form_SVODKA::takeLiveRows(db::RowStore& rows, const QSet<qint64>& ids)
{
    // An operation that was deleted or has left the period comes back without a row, so removal
    // has to cover all the identifiers. With ids 5 and 8 and a row for 8 only, 5 disappears from
    // the figures and 8 is replaced.
    for (const qint64 id : ids)
        m_shipments.remove(id);
    takeRows(rows);
    showFigures(core::summarize(m_shipments.values()));
}

void Form_SVODKA::showFigures(const core::ShiftSummary& summary)
{
    // Kept so that exportCsv() writes the same figures as the window shows.
    m_summary = summary;
    QList<QStringList> lines;
    for (const core::SummaryLine& line : summary.lines)
        lines.append(core::summaryLineTexts(line, core::Digits::Grouped));
    fillTable(m_ui->DataGrid_Svodka, core::summaryCaptions(), lines, { 2, 3, 4 });
    QList<QStringList> outside;
    for (const core::Shipment& shipment : summary.outside) {
        // The order follows the captions given below; positions 4 to 7, the three masses and the
        // percentage, are the ones aligned right.
        outside.append({ QString::number(shipment.number), shipment.wagon, shipment.product, shipment.order,
            core::massText(shipment.preset, core::Digits::Grouped), core::massText(shipment.net, core::Digits::Grouped),
            core::massText(shipment.deviationKg, core::Digits::Grouped),
            core::percentText(shipment.deviationPercent) });
    }
    fillTable(m_ui->DataGrid_Outside,
        { u"№"_s, u"Цистерна"_s, u"Продукт"_s, u"Приказ"_s, u"Задание, кг"_s, u"Масса нетто, кг"_s, u"Отклонение, кг"_s,
            u"Отклонение, %"_s },
        outside, { 4, 5, 6, 7 });
    ui::showShipments(m_ui->Chart_Products->chart(), summary.products);
    // Sent last, so a listener finds the tables, the chart and summary() already in agreement.
    emit figuresShown();
}

void Form_SVODKA::openPeriod()
{
    ui::WindowRegistry::openOwned<Form_PERIOD_SVODKA>(
        this, [this] { return new Form_PERIOD_SVODKA(*this, m_context.messages); });
}

void Form_SVODKA::print()
{
    ui::printSummary(m_context, m_list.connection(), m_period.start, m_period.end, this);
}

void Form_SVODKA::exportCsv()
{
    // Windows allows no colon in a file name. A start written as dd.MM.yyyy 08:00:00 is cut to 16
    // characters, which drops the seconds, and becomes dd.MM.yyyy 08-00.
    const QString suggested = u"Сводка "_s + m_period.start.left(16).replace(u':', u'-') + u".csv"_s;
    const QString path = QFileDialog::getSaveFileName(
        this, u"Экспорт"_s, suggested, u"CSV (*.csv)"_s, nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    // Written whole or not at all: a failed write leaves an older file as it was.
    QSaveFile file(path);
    // The chain stops at the first step that fails, so errorString() tells the reason for that
    // one.
    if (!file.open(QIODevice::WriteOnly) || file.write(core::summaryCsv(m_summary)) < 0 || !file.commit()) {
        m_context.messages.warn(
            this, ui::titles::attention(), u"Не удалось записать файл ("_s + path + u"): "_s + file.errorString());
    }
}
