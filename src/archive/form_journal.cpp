#include "form_journal.h"

#include "ui_form_journal.h"

#include "archive/form_period_journal.h"
#include "db/period.h"
#include "ui/column_table.h"
#include "ui/key_filter.h"
#include "ui/live_updates.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The list's column positions.
enum Column {
    EventText,
    WagonNumber,
    OperationNumber,
    Status,
    UserName,
    Mass,
    Volume,
    Temperature,
    Density,
    EventTime
};

using ui::Reads;

// Event_T is the time as the view writes it; the hidden Event_Time orders
// the list and is the one the period compares.
constexpr ui::ColumnSpec columnTable[] = {
    { EventText, u"Event_T", u"Время события", 2100 },
    { WagonNumber, u"W_NOMER", u"Цистерна", 1200, Qt::AlignHCenter },
    { OperationNumber, u"OP_NOMER", u"Номер отгрузки", 1800, Qt::AlignHCenter, Reads::Integer },
    { Status, u"Status_N", u"Статус", 2000 },
    { UserName, u"UW_Famaly", u"Пользователь", 3000 },
    { Mass, u"MASSA", u"Масса, кг", 1500, Qt::AlignRight, Reads::Quantity },
    { Volume, u"VOLUME", u"Объем, л", 1500, Qt::AlignRight, Reads::Quantity },
    { Temperature, u"TEMPER", u"Температура, гр.С", 2100, Qt::AlignRight, Reads::Number },
    { Density, u"DENSITY", u"Плотность, кг/куб.м", 2200, Qt::AlignRight, Reads::Number },
    { EventTime, u"Event_Time", {}, 0, Qt::AlignLeft, Reads::DateTime },
};
static_assert(ui::keysAreIndices(columnTable));

} // namespace

Form_Journal::Form_Journal(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_Journal>())
{
    m_ui->setupUi(this);
    // A dialog's frame, and no entry of its own in the task bar.
    setWindowFlag(Qt::Dialog);
    setUpList({ m_ui->DataGrid_Journal, nullptr, nullptr, nullptr, m_ui->BTN_Export });
    ui::KeyFilter::digitsAndEnter(m_ui->Txt_NOMER_SEEK);
    connect(m_ui->Txt_NOMER_SEEK, &QLineEdit::returnPressed, this, &Form_Journal::searchNumber);
    connect(m_ui->Comm_PERIOD, &QPushButton::clicked, this, &Form_Journal::openPeriod);
}

Form_Journal::~Form_Journal() = default;

QList<ui::ListColumn> Form_Journal::columns() const
{
    return ui::listColumns(columnTable);
}

ui::ListQuery Form_Journal::listQuery() const
{
    return periodQuery(u"dbo.V_Journal_Events"_s, {}, {});
}

std::optional<ui::ListWindow::LiveList> Form_Journal::liveList() const
{
    // Events never change: a new one goes in by its time, newest first.
    return LiveList { u"veks_journal"_s, { -1, EventTime, true } };
}

// The view of the same rows with the identifier that an announcement names.
ui::ListQuery Form_Journal::liveQuery(const QList<qint64>& ids) const
{
    QVariantList params;
    const QString condition = ui::identifiersCondition(u"JE_ID"_s, ids, params);
    return periodQuery(u"dbo.V_Journal_Events_Keyed"_s, condition, params);
}

ui::ListQuery Form_Journal::periodQuery(const QString& view, const QString& condition, QVariantList params) const
{
    params.prepend(state().JournalPeriodEnd);
    params.prepend(state().JournalPeriodStart);
    return { view,
        u" WHERE "_s + db::periodCondition(connection(), u"Event_Time"_s)
            + (condition.isEmpty() ? QString() : u" AND "_s + condition) + u" ORDER BY "_s
            + db::newestFirstOrder(connection(), u"Event_Time"_s),
        params };
}

void Form_Journal::prepareLoad()
{
    const core::PeriodBounds bounds = core::journalDefaultPeriod(context().clock.now().date());
    state().JournalPeriodStart = bounds.start;
    state().JournalPeriodEnd = bounds.end;
}

void Form_Journal::afterRefresh()
{
    m_ui->Txt_Period->setText(ui::periodLabelText(period()));
    m_ui->Txt_NOMER_SEEK->clear();
}

// From the first row on, which is the newest event.
void Form_Journal::searchNumber()
{
    quickSearch(WagonNumber, m_ui->Txt_NOMER_SEEK->text(), u"Указанный номер вагона не найден!"_s);
}

core::PeriodBounds Form_Journal::period() const
{
    return { state().JournalPeriodStart, state().JournalPeriodEnd };
}

void Form_Journal::applyPeriod(const core::PeriodBounds& bounds)
{
    state().JournalPeriodStart = bounds.start;
    state().JournalPeriodEnd = bounds.end;
    refresh();
}

void Form_Journal::openPeriod()
{
    openOwned<Form_PERIOD_Journal>([this] { return new Form_PERIOD_Journal(*this); });
}
