/*
 * Lists loading orders from dbo.V_ORDERDAT and serves as a picker for the operation dialogs. The
 * program state shared through state() links the steps: prepareLoad and chooseSort set
 * OrderSortMode, which listQuery turns into an ORDER BY. storeCurrentRow copies the selected row
 * into CurrentOrder, from which deleteCall takes its id, so the row has to be stored before a
 * deletion is built. pick works from the row it is handed and sends it to the receiver that
 * OrderDatMode selects.
 */
#include "form_orderdat.h"

#include "ui_form_orderdat.h"

#include "catalogs/orders/form_ins_upd_orderdat.h"
#include "core/text.h"
#include "ui/column_table.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

// The values serve both as keys of columnTable and as cell positions in a db::Row, so an
// enumerator and its table entry have to move together.
enum Column { Number, Date, Station, Id };

using ui::Reads;

constexpr ui::ColumnSpec columnTable[] = {
    { Number, u"OD_ORDER_NOMER", u"№ приказа", 2000, Qt::AlignRight },
    { Date, u"OD_ORDER_DATE", u"Дата приказа", 2000, Qt::AlignHCenter, Reads::Date },
    { Station, u"OD_DEST_STATION", u"Станция отправления", 4000 },
    { Id, u"OD_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
};
static_assert(ui::keysAreIndices(columnTable));

// The orders of the list, as OrderSortMode holds them.
enum Sort : qint16 { ByDate = 1, ByNumber = 2 };

// The order follows Sort: the first caption stands for ByDate (1), the second for ByNumber (2).
// chooseSort derives the mode from this list, so reordering it changes what a choice means.
const QStringList& sortItems()
{
    static const QStringList items { u"Дате"_s, u"Номеру"_s };
    return items;
}

} // namespace

Form_OrderDat::Form_OrderDat(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_OrderDat>())
{
    m_ui->setupUi(this);
    setUpList({ m_ui->DataGrid_OrderDat, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete, m_ui->BTN_Export,
        m_ui->BTN_Import });
    connect(m_ui->Txt_NOMER_SEEK, &QLineEdit::returnPressed, this, &Form_OrderDat::searchNumber);
    // QComboBox::activated comes from a choice by the user, not from setCurrentIndex, so
    // prepareLoad can fill the box without starting a refresh.
    connect(m_ui->Combo_Sort, &QComboBox::activated, this, &Form_OrderDat::chooseSort);
}

Form_OrderDat::~Form_OrderDat() = default;

void Form_OrderDat::prepareLoad()
{
    state().OrderSortMode = ByDate;
    m_ui->Combo_Sort->clear();
    m_ui->Combo_Sort->addItems(sortItems());
    // Sort counts from 1 and the box from 0, so ByDate (1) selects index 0.
    m_ui->Combo_Sort->setCurrentIndex(ByDate - 1);
}

std::optional<exchange::Catalog> Form_OrderDat::importCatalog() const
{
    return exchange::Catalog::Orders;
}

// The window is as wide as its buttons need; the station takes what the
// three columns leave of it.
int Form_OrderDat::spareWidthColumn() const
{
    return Station;
}

QList<ui::ListColumn> Form_OrderDat::columns() const
{
    return ui::listColumns(columnTable);
}

ui::ListQuery Form_OrderDat::listQuery() const
{
    // A mode other than ByNumber falls through to the date order, newest first.
    if (state().OrderSortMode == ByNumber)
        return { u"dbo.V_ORDERDAT"_s, u" ORDER BY OD_ORDER_NOMER DESC"_s, {} };
    return { u"dbo.V_ORDERDAT"_s, u" ORDER BY OD_ORDER_DATE DESC"_s, {} };
}

void Form_OrderDat::afterRefresh()
{
    m_ui->Txt_NOMER_SEEK->clear();
}

void Form_OrderDat::storeCurrentRow(const db::Row* row)
{
    OrderRecord& record = state().CurrentOrder;
    // Cleared before the null test, so that losing the selection leaves no values of the previous
    // order behind.
    record = {};
    if (!row)
        return;
    record.OD_ORDER_NOMER = row->text(Number);
    // The first ten characters drop a time part: "2024-03-05 00:00:00" is cut to "2024-03-05" and
    // stored as "05.03.2024". Text that doesn't parse gives an invalid QDate, and its toString
    // yields an empty string.
    const QDate date = QDate::fromString(row->text(Date).left(10), u"yyyy-MM-dd"_s);
    record.OD_ORDER_DATE = date.toString(u"dd.MM.yyyy"_s);
    record.OD_DEST_STATION = row->text(Station);
    record.OD_ID = row->int32(Id);
}

void Form_OrderDat::updateRowControls(bool hasRow)
{
    ui::ListWindow::updateRowControls(hasRow);
    m_ui->Txt_NOMER_SEEK->setEnabled(hasRow);
}

void Form_OrderDat::chooseSort(int index)
{
    const qint16 sort = core::shownItemNumber(sortItems(), m_ui->Combo_Sort->itemText(index));
    // Zero means the caption gave no usable mode; choosing the current mode again would only
    // repeat the same query.
    if (sort == 0 || sort == state().OrderSortMode)
        return;
    state().OrderSortMode = sort;
    refresh();
}

void Form_OrderDat::searchNumber()
{
    quickSearch(Number, m_ui->Txt_NOMER_SEEK->text(), u"Указанный номер приказа не найден!"_s);
}

ui::ProcedureCall Form_OrderDat::deleteCall() const
{
    return { u"Proc_Del_ORDERDAT"_s, { state().CurrentOrder.OD_ID, state().UserId } };
}

ui::EditDialog* Form_OrderDat::makeDialog(Module1::DialogMode mode)
{
    return new Form_Ins_Upd_OrderDat(*this, mode);
}

bool Form_OrderDat::pick(const db::Row& row)
{
    const std::optional<ui::PickTarget> target = ui::operationTarget(state().OrderDatMode);
    if (!target)
        return false;
    if (auto* receiver = context().pickTargets.receiver<ui::OrderReceiver>(*target))
        receiver->receiveOrder({ QString::number(row.int32(Id)), row.text(Number) });
    // The pick counts as handled even when no receiver is registered for the target; false is kept
    // for a mode that names no target.
    return true;
}
