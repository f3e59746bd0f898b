/*
 * Lists the archived operations whose end of loading falls within a period kept in the shared
 * state. prepareLoad sets the default bounds from today's date, applyPeriod replaces them and
 * refreshes, and both the query and the period label read them back from the state, so they
 * describe the same period. Selecting a row stores its OP_ID, and viewOperation passes that id to
 * the view window.
 */
#include "form_archiv.h"

#include "ui_form_archiv.h"

#include "archive/form_period_a.h"
#include "archive/form_view_oper_a.h"
#include "db/period.h"
#include "operation_views/operation_list_columns.h"
#include "ui/key_filter.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using enum operation_views::list::Column;

} // namespace

Form_ARCHIV::Form_ARCHIV(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_ARCHIV>())
{
    m_ui->setupUi(this);
    setUpList({ m_ui->DataGrid_Arch, nullptr, nullptr, nullptr, m_ui->BTN_Export });
    ui::KeyFilter::digitsAndEnter(m_ui->Txt_NOMER_SEEK);
    connect(m_ui->Txt_NOMER_SEEK, &QLineEdit::returnPressed, this, &Form_ARCHIV::searchNumber);
    connect(m_ui->Comm_PERIOD, &QPushButton::clicked, this, &Form_ARCHIV::openPeriod);
    connect(m_ui->BTN_View, &QPushButton::clicked, this, &Form_ARCHIV::viewOperation);
}

Form_ARCHIV::~Form_ARCHIV() = default;

QList<ui::ListColumn> Form_ARCHIV::columns() const
{
    return operation_views::list::columns();
}

// Operations without an end of loading are not in the view, and a NULL
// never passes the period condition either.
ui::ListQuery Form_ARCHIV::listQuery() const
{
    // The bounds are bound as parameters, start before end, for the condition that
    // db::periodCondition writes on OP_END_TIME.
    return { u"dbo.V_OPERS_A"_s, {}, { state().ArchivePeriodStart, state().ArchivePeriodEnd },
        db::KeyedOrder {
            db::periodCondition(connection(), u"OP_END_TIME"_s), u"OP_NOMER"_s, u"dbo.V_OPERS_A_KEYS"_s } };
}

// The record is emptied before the row is looked at, so a null row leaves no operation of an
// earlier selection behind for viewOperation.
void Form_ARCHIV::storeCurrentRow(const db::Row* row)
{
    state().CurrentArchiveRow = {};
    if (row)
        state().CurrentArchiveRow.OP_ID = row->int32(Id);
}

void Form_ARCHIV::prepareLoad()
{
    const core::PeriodBounds bounds = core::archiveDefaultPeriod(context().clock.now().date());
    state().ArchivePeriodStart = bounds.start;
    state().ArchivePeriodEnd = bounds.end;
}

void Form_ARCHIV::afterRefresh()
{
    m_ui->Txt_Period->setText(ui::periodLabelText(period()));
    // A number typed for the former rows does not stay in the box once the list has been read
    // again.
    m_ui->Txt_NOMER_SEEK->clear();
}

void Form_ARCHIV::updateRowControls(bool hasRow)
{
    // The search needs only a row to look through, while the view button also depends on the
    // user's level.
    m_ui->Txt_NOMER_SEEK->setEnabled(hasRow);
    // Viewing goes by the same levels as changing.
    m_ui->BTN_View->setEnabled(hasRow && changesAllowed());
}

void Form_ARCHIV::searchNumber()
{
    quickSearch(WagonNumber, m_ui->Txt_NOMER_SEEK->text(), u"Указанный номер вагона не найден!"_s);
}

core::PeriodBounds Form_ARCHIV::period() const
{
    return { state().ArchivePeriodStart, state().ArchivePeriodEnd };
}

void Form_ARCHIV::applyPeriod(const core::PeriodBounds& bounds)
{
    state().ArchivePeriodStart = bounds.start;
    state().ArchivePeriodEnd = bounds.end;
    refresh();
}

void Form_ARCHIV::openPeriod()
{
    openOwned<Form_PERIOD_A>([this] { return new Form_PERIOD_A(*this); });
}

void Form_ARCHIV::viewOperation()
{
    Form_View_OPER_A::open(*this, state().CurrentArchiveRow.OP_ID);
}
