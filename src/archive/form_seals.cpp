/*
 * Lists seals in one of two ways: those dated within the period kept in the shared state or, while
 * m_search holds a number, the seals with that number regardless of date. searchSeal and
 * applyPeriod switch between the two and refresh, and both listQuery and afterRefresh decide by
 * m_search. Selecting a row stores its operation's id and archived flag, from which viewOperation
 * chooses the view to open.
 */
#include "form_seals.h"

#include "ui_form_seals.h"

#include "archive/form_period_seals.h"
#include "core/text.h"
#include "db/period.h"
#include "ui/column_table.h"
#include "ui/messages.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The list's column positions.
enum Column {
    SealTypeName,
    SealNumber,
    SealPosition,
    OperationNumber,
    OperationPlace,
    WagonNumber,
    EndTime,
    DispoDate,
    Dispatcher,
    Reused,
    OperationId,
    Archived
};

using ui::Reads;

// The last three entries have no heading and no width. They carry values for the code: Reused
// marks rows, and OperationId and Archived go into the current record.
constexpr ui::ColumnSpec columnTable[] = {
    { SealTypeName, u"ST_NAME", u"Тип ЗПУ", 2200 },
    { SealNumber, u"SEAL_NOMER", u"Номер ЗПУ", 2000 },
    // The first or the second seal of its operation.
    { SealPosition, u"SEAL_POS_NAME", u"ЗПУ", 1000, Qt::AlignHCenter },
    { OperationNumber, u"OP_NOMER", u"№ заказа", 1200, Qt::AlignHCenter, Reads::Integer },
    // A current or an archived operation.
    { OperationPlace, u"OP_PLACE_NAME", u"Заказ", 1200, Qt::AlignHCenter },
    { WagonNumber, u"W_NOMER", u"Цистерна", 1200, Qt::AlignHCenter },
    { EndTime, u"OP_END_TIME", u"Дата налива", 2600, Qt::AlignLeft, Reads::DateTime },
    { DispoDate, u"OP_DISPO_DATE", u"Дата создания", 2600, Qt::AlignLeft, Reads::DateTime },
    { Dispatcher, u"USER_DS", u"Оформил", 3000 },
    { Reused, u"SEAL_REUSED", {}, 0, Qt::AlignLeft, Reads::Flag },
    { OperationId, u"OP_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { Archived, u"OP_ARCHIVED", {}, 0, Qt::AlignLeft, Reads::Flag },
};
// The enumerators are also used to read values from a row, so the table must keep their order.
// OperationId is 10, for example, and has to be the eleventh entry.
static_assert(ui::keysAreIndices(columnTable));

} // namespace

Form_SEALS::Form_SEALS(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_SEALS>())
{
    m_ui->setupUi(this);
    setUpList({ m_ui->DataGrid_Seals, nullptr, nullptr, nullptr, m_ui->BTN_Export });
    markRows(Reused);
    connect(m_ui->Txt_SEAL_SEEK, &QLineEdit::returnPressed, this, &Form_SEALS::searchSeal);
    connect(m_ui->Comm_PERIOD, &QPushButton::clicked, this, &Form_SEALS::openPeriod);
    connect(m_ui->BTN_View, &QPushButton::clicked, this, &Form_SEALS::viewOperation);
    // Whether a search found anything is known only when the rows have arrived, so it is checked
    // on this signal and not right after refresh.
    connect(this, &ui::ListWindow::loaded, this, &Form_SEALS::searchLoaded);
}

Form_SEALS::~Form_SEALS() = default;

QList<ui::ListColumn> Form_SEALS::columns() const
{
    return ui::listColumns(columnTable);
}

// The period compares the date of each seal's operation: its end of loading,
// or its creation while it is not loaded. The search compares the number as
// the database normalises it.
ui::ListQuery Form_SEALS::listQuery() const
{
    // Both queries share this order, which keeps seals with the same operation number together, by
    // their position.
    const QString order = u" ORDER BY OP_NOMER, SEAL_POS"_s;
    if (!m_search.isEmpty())
        return { u"dbo.V_SEALS"_s, u" WHERE SEAL_KEY = dbo.seal_key(?)"_s + order, { m_search } };
    return { u"dbo.V_SEALS"_s, u" WHERE "_s + db::periodCondition(connection(), u"SEAL_DATE"_s) + order,
        { state().SealPeriodStart, state().SealPeriodEnd } };
}

void Form_SEALS::storeCurrentRow(const db::Row* row)
{
    state().CurrentSeal = {};
    if (row) {
        state().CurrentSeal.OP_ID = row->int32(OperationId);
        state().CurrentSeal.OP_ARCHIVED = row->flag(Archived) ? 1 : 0;
    }
}

void Form_SEALS::prepareLoad()
{
    const core::PeriodBounds bounds = core::sealsDefaultPeriod(context().clock.now().date());
    state().SealPeriodStart = bounds.start;
    state().SealPeriodEnd = bounds.end;
}

void Form_SEALS::afterRefresh()
{
    m_ui->Txt_Period->setText(
        m_search.isEmpty() ? ui::periodLabelText(period()) : u"Пломба № %1 за всё время"_s.arg(m_search));
}

void Form_SEALS::updateRowControls(bool hasRow)
{
    // Viewing goes by the same levels as changing, as in the archive.
    m_ui->BTN_View->setEnabled(hasRow && changesAllowed());
}

// A box that is empty after trimming ends the search: m_search becomes empty, nothing is pending,
// and the refresh lists the period again. Both members are set before refresh because the query
// and searchLoaded depend on them.
void Form_SEALS::searchSeal()
{
    m_search = core::trimSpaces(m_ui->Txt_SEAL_SEEK->text());
    m_searchPending = !m_search.isEmpty();
    refresh();
}

// Runs after every load, but acts only on the one that a search started.
void Form_SEALS::searchLoaded()
{
    if (!m_searchPending)
        return;
    // Dropped before the second refresh below, so that an empty period is not reported as a seal
    // number that was not found.
    m_searchPending = false;
    if (rowCount() > 0)
        return;
    context().messages.warn(this, ui::titles::search(), u"Указанный номер ЗПУ не найден!"_s);
    // With m_search empty the list falls back to the stored period, while the box keeps the text
    // that was typed.
    m_search.clear();
    refresh();
}

core::PeriodBounds Form_SEALS::period() const
{
    return { state().SealPeriodStart, state().SealPeriodEnd };
}

// Choosing a period ends a search. If m_search kept its number, listQuery would go on ignoring the
// new bounds.
void Form_SEALS::applyPeriod(const core::PeriodBounds& bounds)
{
    state().SealPeriodStart = bounds.start;
    state().SealPeriodEnd = bounds.end;
    m_search.clear();
    m_searchPending = false;
    m_ui->Txt_SEAL_SEEK->clear();
    refresh();
}

void Form_SEALS::openPeriod()
{
    openOwned<Form_PERIOD_SEALS>([this] { return new Form_PERIOD_SEALS(*this); });
}

void Form_SEALS::viewOperation()
{
    const SealRecord& current = state().CurrentSeal;
    context().openers.openOperation(
        current.OP_ARCHIVED ? ui::OperationView::Archived : ui::OperationView::Current, current.OP_ID);
}
