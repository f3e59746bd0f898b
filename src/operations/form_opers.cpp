/*
 * Turns the filters kept in the shared state into the list's query and copies the selected row
 * back into that state, where the deletion, the waybill and the edit dialog find it. prepareLoad()
 * sets the filters before they are first used; a changed filter is stored and followed by
 * refresh(), and afterRefresh() brings the period controls in line. The modes of the four catalog
 * lists follow the dialog opened last and return to browsing when the window closes.
 */
#include "form_opers.h"

#include "ui_form_opers.h"

#include "core/load_state.h"
#include "core/record_dates.h"
#include "core/text.h"
#include "db/period.h"
#include "operation_views/operation_list_columns.h"
#include "operations/form_ins_oper.h"
#include "operations/form_period_oper.h"
#include "operations/form_svodka.h"
#include "operations/form_time.h"
#include "operations/form_upd_oper.h"
#include "ui/key_filter.h"
#include "ui/live_updates.h"
#include "ui/report_printing.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The list's column positions.
using enum operation_views::list::Column;

// OperStateFilter: 1 every state within the period, 2 to 7 the load state
// one less; 4 (closed) within the period too.
constexpr qint16 allStates = 1;
// Selects rows whose OP_LSTATE is 1, as listQuery() subtracts one from the filter.
constexpr qint16 readyForLoading = 2;
constexpr qint16 closedState = 4;

// An item's index is the filter less one, so the entry for all states has to stay first and the
// state names in the order of their numbers.
const QStringList& stateItems()
{
    static const QStringList items = QStringList { u"Все"_s } + core::loadStateNames();
    return items;
}

// OperActivityFilter: 1 all, 2 active, 3 inactive.
constexpr qint16 activeOnly = 2;

const QStringList& activityItems()
{
    static const QStringList items { u"Все"_s, u"Активные"_s, u"Неактивные"_s };
    return items;
}

// Parallel to activityItems(): filter 2 takes index 1 in both lists, the active operations, so the
// two must change together.
const QStringList& activityViews()
{
    static const QStringList views { u"dbo.V_OPERS"_s, u"dbo.V_OPER_Active"_s, u"dbo.V_OPER_Not_Active"_s };
    return views;
}

bool usesPeriod(qint16 stateFilter)
{
    return stateFilter == allStates || stateFilter == closedState;
}

} // namespace

Form_OPERS::Form_OPERS(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_OPERS>())
{
    m_ui->setupUi(this);
    setUpList({ m_ui->DataGrid_Opers, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete, m_ui->BTN_Export });
    ui::KeyFilter::digitsAndEnter(m_ui->Txt_NOMER_SEEK);
    connect(m_ui->Txt_NOMER_SEEK, &QLineEdit::returnPressed, this, &Form_OPERS::searchNumber);
    // activated fires only for a choice made by the user, so filling the boxes in prepareLoad()
    // starts no refresh. It also fires when the same item is chosen again, which the handlers have
    // to sort out.
    connect(m_ui->Combo_StatusRec, &QComboBox::activated, this, &Form_OPERS::chooseState);
    connect(m_ui->Combo_ACTIVE, &QComboBox::activated, this, &Form_OPERS::chooseActivity);
    connect(m_ui->Comm_PERIOD, &QPushButton::clicked, this, &Form_OPERS::openPeriod);
    connect(m_ui->Comm_Delivery, &QPushButton::clicked, this, &Form_OPERS::printWaybill);
    connect(m_ui->Comm_Registry, &QPushButton::clicked, this, &Form_OPERS::openRegistry);
    connect(m_ui->Comm_Svodka, &QPushButton::clicked, this, &Form_OPERS::openSummary);
}

Form_OPERS::~Form_OPERS() = default;

QList<ui::ListColumn> Form_OPERS::columns() const
{
    return operation_views::list::columns();
}

// Filter 1 gives the period condition alone, with two parameters; filter 2 gives "(OP_LSTATE = 1)"
// and no parameters; filter 4 gives "(OP_LSTATE = 3) AND " followed by the period condition, again
// with two. The condition is therefore never empty, which liveQuery() relies on when it appends to
// it.
ui::ListQuery Form_OPERS::listQuery() const
{
    const Module1& current = state();
    // A filter outside 1 to 3 falls back to the view of all operations instead of reading past the
    // list.
    const QString view = activityViews().value(current.OperActivityFilter - 1, activityViews().first());
    const qint16 filter = current.OperStateFilter;
    QString condition;
    QVariantList params;
    if (filter != allStates)
        condition = u"(OP_LSTATE = %1)"_s.arg(filter - 1);
    if (usesPeriod(filter)) {
        if (!condition.isEmpty())
            condition += u" AND "_s;
        condition += db::periodCondition(connection(), u"OP_DISPO_DATE"_s);
        // The bounds are bound in the order start, end, and only when the condition asks for them.
        params = { current.OperPeriodStart, current.OperPeriodEnd };
    }
    return { view, {}, params, db::KeyedOrder { condition, u"OP_NOMER"_s, u"dbo.V_OPER_KEYS"_s } };
}

std::optional<ui::ListWindow::LiveList> Form_OPERS::liveList() const
{
    return LiveList { u"veks_operations"_s, { Id, Number, false } };
}

ui::ListQuery Form_OPERS::liveQuery(const QList<qint64>& ids) const
{
    ui::ListQuery query = listQuery();
    // Narrows the list's own query to the given operations, so a changed row is held to the same
    // filters as the full list. The parentheses keep the whole filter together in front of the
    // added AND, whatever operators it contains.
    query.keyedOrder->condition
        = u"("_s + query.keyedOrder->condition + u") AND "_s + ui::identifiersCondition(u"OP_ID"_s, ids, query.params);
    return query;
}

void Form_OPERS::storeCurrentRow(const db::Row* row)
{
    OperationRecord& record = state().CurrentOperation;
    // Emptied before anything else, so that without a row no identifier of an earlier selection is
    // left for deleteCall() or printWaybill() to use.
    record = {};
    if (!row)
        return;
    record.OP_NOMER = row->int32(Number);
    record.W_NOMER = row->text(WagonNumber);
    record.P_NAME = row->text(ProductName);
    record.OD_ORDER_NOMER = row->text(OrderNumber);
    record.OP_MASSA_PRESET = row->number(PresetMass);
    record.OP_W_EMPTY = row->number(Tare);
    record.OP_MASSA_SHIP = row->number(ShippedMass);
    record.OP_MASSA_BRUTTO = row->number(GrossMass);
    record.OP_END_TIME = core::minuteDateText(row->dateTime(EndTime));
    record.CH_NOMER = row->text(ChargeNumber);
    record.OP_TRACK_NOMER = row->int16(Track);
    record.OP_RASCH_NOMER = row->int16(Route);
    record.OP_DISPO_DATE = core::minuteDateText(row->dateTime(DispoDate));
    record.OP_ID = row->int32(Id);
    record.OP_WAGON_ID = row->int32(WagonId);
    record.OP_CHARGE_ID = row->int32(ChargeId);
    record.OP_ORDER_ID = row->int32(OrderId);
    record.OP_SEALTYPE_ID = row->int32(SealTypeId);
    record.OP_DISPO_USER_ID = row->int32(DispoUserId);
    record.OP_LOAD_USER_ID = row->int32(LoadUserId);
    record.W_SIZE = row->int16(WagonSize);
    record.OP_IS_ACTIVE = row->flag(IsActive);
}

void Form_OPERS::updateRowControls(bool hasRow)
{
    const bool rowChanges = hasRow && changesAllowed();
    // Read from the stored record, so storeCurrentRow() must have run for this row. The record is
    // also empty when there is no row, which is why the delete button asks for rowChanges as well.
    const bool inactive = state().CurrentOperation.OP_IS_ACTIVE == 0;
    m_ui->Txt_NOMER_SEEK->setEnabled(hasRow);
    m_ui->BTN_Update->setEnabled(rowChanges);
    m_ui->Comm_Delivery->setEnabled(rowChanges);
    m_ui->Comm_Registry->setEnabled(rowChanges);
    // Like every print, for the users who may print; with or without a row.
    m_ui->Comm_Svodka->setEnabled(changesAllowed());
    // Only an inactive operation may be deleted.
    m_ui->BTN_Delete->setEnabled(rowChanges && inactive);
}

// Resets the shared filters on each load, whatever was chosen before: the default period, active
// operations only, and state filter 2. That filter does not use the period, but the bounds must be
// ready for the moment the user switches to all or closed operations.
void Form_OPERS::prepareLoad()
{
    Module1& current = state();
    const core::PeriodBounds bounds = core::operationsDefaultPeriod(context().clock.now().date());
    current.OperPeriodStart = bounds.start;
    current.OperPeriodEnd = bounds.end;
    setPickerModes(Module1::OperationPick::CreateDialog);
    current.OperActivityFilter = activeOnly;
    m_ui->Combo_ACTIVE->clear();
    m_ui->Combo_ACTIVE->addItems(activityItems());
    m_ui->Combo_ACTIVE->setCurrentIndex(activeOnly - 1);
    current.OperStateFilter = readyForLoading;
    m_ui->Combo_StatusRec->clear();
    m_ui->Combo_StatusRec->addItems(stateItems());
    // Filter 2 is item 1; the boxes count from zero and the filters from one.
    m_ui->Combo_StatusRec->setCurrentIndex(current.OperStateFilter - 1);
}

void Form_OPERS::afterRefresh()
{
    const Module1& current = state();
    const bool period = usesPeriod(current.OperStateFilter);
    // The local flag hides the method of the same name, hence this->.
    m_ui->Txt_Period->setText(period ? ui::periodLabelText(this->period()) : u"Записи за всё время"_s);
    m_ui->Comm_PERIOD->setEnabled(period);
}

void Form_OPERS::closing()
{
    setPickerModes(Module1::OperationPick::Browse);
}

void Form_OPERS::setPickerModes(Module1::OperationPick mode)
{
    // The wagon, charge, order and seal type lists change together, so that picks for one
    // operation cannot end up in different dialogs.
    Module1& current = state();
    current.WagonsMode = mode;
    current.ChargesMode = mode;
    current.OrderDatMode = mode;
    current.SealTypeMode = mode;
}

void Form_OPERS::chooseState(int index)
{
    const qint16 filter = core::shownItemNumber(stateItems(), m_ui->Combo_StatusRec->itemText(index));
    // 0 stands for a text that is no item, and an unchanged filter needs no new query.
    if (filter == 0 || filter == state().OperStateFilter)
        return;
    state().OperStateFilter = filter;
    refresh();
}

void Form_OPERS::chooseActivity(int index)
{
    const qint16 filter = core::shownItemNumber(activityItems(), m_ui->Combo_ACTIVE->itemText(index));
    if (filter == 0 || filter == state().OperActivityFilter)
        return;
    state().OperActivityFilter = filter;
    refresh();
}

void Form_OPERS::searchNumber()
{
    // Looks in the wagon number column, not in the operation number that the list shows first.
    quickSearch(WagonNumber, m_ui->Txt_NOMER_SEEK->text(), u"Указанный номер вагона не найден!"_s);
}

core::PeriodBounds Form_OPERS::period() const
{
    return { state().OperPeriodStart, state().OperPeriodEnd };
}

void Form_OPERS::applyPeriod(const core::PeriodBounds& bounds)
{
    state().OperPeriodStart = bounds.start;
    state().OperPeriodEnd = bounds.end;
    refresh();
}

void Form_OPERS::openPeriod()
{
    // The window is passed twice, once as the list that owns the dialog and once as the holder of
    // the period it edits.
    openOwned<Form_PERIOD_OPER>([this] { return new Form_PERIOD_OPER(*this, *this); });
}

void Form_OPERS::printWaybill()
{
    const OperationRecord& current = state().CurrentOperation;
    ui::printWaybill(context(), connection(), current.W_SIZE, current.OP_ID, this);
}

void Form_OPERS::openRegistry()
{
    openOwned<Form_TIME>([this] { return new Form_TIME(*this); });
}

void Form_OPERS::openSummary()
{
    openOwned<Form_SVODKA>([this] { return new Form_SVODKA(*this); });
}

ui::ProcedureCall Form_OPERS::deleteCall() const
{
    return { u"Proc_Del_OPERATION"_s, { state().CurrentOperation.OP_ID, state().UserId } };
}

void Form_OPERS::beforeOpenDialog(Module1::DialogMode mode)
{
    // Runs for each dialog asked for, so with a create and an edit dialog both open the picks go
    // to the one requested last.
    setPickerModes(mode == Module1::DialogMode::Create ? Module1::OperationPick::CreateDialog
                                                       : Module1::OperationPick::EditDialog);
}

ui::EditDialog* Form_OPERS::makeDialog(Module1::DialogMode mode)
{
    // The cast gives both branches a common pointer type; two different derived classes have none
    // of their own. For an edit, a request of 0 means the operation of the current row.
    OperationDialog* dialog = mode == Module1::DialogMode::Create
        ? static_cast<OperationDialog*>(new Form_Ins_OPER(*this))
        : new Form_Upd_OPER(*this, m_editRequest ? m_editRequest : state().CurrentOperation.OP_ID);
    // A search typed before the save no longer stands for the list.
    connect(dialog, &OperationDialog::saved, m_ui->Txt_NOMER_SEEK, &QLineEdit::clear);
    return dialog;
}

void Form_OPERS::editOperation(qint32 id)
{
    // makeDialog() reads the request while openDialog() runs. It has to be cleared afterwards, or
    // the next ordinary edit would open this operation instead of the selected row.
    m_editRequest = id;
    openDialog(Module1::DialogMode::Edit);
    m_editRequest = 0;
}
