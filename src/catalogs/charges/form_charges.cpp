/*
 * Lists the charges, filtered by their active flag, and serves as a picker when ChargesMode names
 * a target. The filter, the current charge and the modes of the tank and product lists are kept in
 * the shared state. prepareLoad sets those modes and the starting filter, and closing returns the
 * modes to Browse. A selected row is copied into CurrentCharge, from which deleteCall takes its
 * id, while pick hands a row straight to the receiving dialog.
 */
#include "form_charges.h"

#include "ui_form_charges.h"

#include "catalogs/charges/form_ins_upd_charge.h"
#include "core/numbers.h"
#include "core/text.h"
#include "ui/column_table.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The list's column positions.
enum Column {
    Number,
    Name,
    ProductName,
    Density15,
    TankNumber,
    Passport,
    Tank2Number,
    Passport2,
    Active,
    Id,
    ProductId,
    TankId,
    Tank2Id,
    KeyActive
};

using ui::Reads;

// The last five entries are hidden and serve the code. CH_ACTIVE is the text on display, whereas
// CH_KEY_ACTIVE is the flag that the filter compares and the record keeps.
constexpr ui::ColumnSpec columnTable[] = {
    { Number, u"CH_NOMER", u"№ загрузки", 2000, Qt::AlignRight },
    { Name, u"CH_NAME", u"Название загрузки", 2000 },
    { ProductName, u"P_NAME", u"Продукт", 2000 },
    { Density15, u"CH_DENSITY15", u"Плотность при 15гр.С", 2000, Qt::AlignRight, Reads::Number },
    { TankNumber, u"T_NOMER", u"№ резервуара", 1500, Qt::AlignHCenter },
    { Passport, u"CH_PASSPORT", u"Паспорт резервуара", 1500, Qt::AlignHCenter },
    { Tank2Number, u"T_NOMER2", u"№ второго резервуара", 1500, Qt::AlignHCenter },
    { Passport2, u"CH_PASSPORT2", u"Паспорт второго резервуара", 1500, Qt::AlignHCenter },
    { Active, u"CH_ACTIVE", u"Активный", 1500, Qt::AlignHCenter },
    { Id, u"CH_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { ProductId, u"CH_PRODUCT_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { TankId, u"CH_TANK_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { Tank2Id, u"CH_TANK2_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { KeyActive, u"CH_KEY_ACTIVE", {}, 0, Qt::AlignLeft, Reads::Flag },
};
// Rows are read by enumerator, so entry and enumerator must agree: Id is 9 and has to be the tenth
// entry. A misplaced entry stops the build here.
static_assert(ui::keysAreIndices(columnTable));

// The subsets of the list, as ChargeActiveFilter holds them.
enum Filter : qint16 { All = 1, ActiveOnly = 2, BlockedOnly = 3 };

// The order is tied to Filter: an item's index plus one is its value, so the second item, at index
// 1, stands for ActiveOnly, which is 2.
const QStringList& filterItems()
{
    static const QStringList items { u"Все"_s, u"Активные"_s, u"Блокированные"_s };
    return items;
}

// The modes this list sets for the tank and product lists while it is open.

} // namespace

Form_CHARGES::Form_CHARGES(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_CHARGES>())
{
    m_ui->setupUi(this);
    setUpList({ m_ui->DataGrid_Charges, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete, m_ui->BTN_Export });
    connect(m_ui->Txt_NOMER_SEEK, &QLineEdit::returnPressed, this, &Form_CHARGES::searchNumber);
    // QComboBox emits activated only on a user's choice, so filling the box and setting its index
    // in prepareLoad do not reach chooseFilter.
    connect(m_ui->Combo_ACTIVE, &QComboBox::activated, this, &Form_CHARGES::chooseFilter);
}

Form_CHARGES::~Form_CHARGES() = default;

void Form_CHARGES::prepareLoad()
{
    Module1& current = state();
    current.TanksMode = Module1::TankPick::ChargeFirstTank;
    current.ProductsMode = Module1::ProductPick::ChargeDialog;
    current.ChargeActiveFilter = ActiveOnly;
    // Emptied first, so that the box holds the three items once, whatever it contained before.
    m_ui->Combo_ACTIVE->clear();
    m_ui->Combo_ACTIVE->addItems(filterItems());
    // The box counts from 0 and Filter from 1, so ActiveOnly, 2, selects index 1.
    m_ui->Combo_ACTIVE->setCurrentIndex(ActiveOnly - 1);
}

// Without this reset the tank and product lists would go on picking for the charge dialog after
// this window has closed.
void Form_CHARGES::closing()
{
    state().TanksMode = Module1::TankPick::Browse;
    state().ProductsMode = Module1::ProductPick::Browse;
}

QList<ui::ListColumn> Form_CHARGES::columns() const
{
    return ui::listColumns(columnTable);
}

ui::ListQuery Form_CHARGES::listQuery() const
{
    const QString view = u"dbo.V_CHARGES"_s;
    switch (state().ChargeActiveFilter) {
    case ActiveOnly:
        return { view, u" WHERE (CH_KEY_ACTIVE = 1)"_s, {} };
    case BlockedOnly:
        return { view, u" WHERE (CH_KEY_ACTIVE = 0)"_s, {} };
    // Covers All and any other value: the list is then read without a condition.
    default:
        return { view, {}, {} };
    }
}

void Form_CHARGES::afterRefresh()
{
    m_ui->Txt_NAME_SEEK->clear();
    m_ui->Txt_NOMER_SEEK->clear();
}

void Form_CHARGES::storeCurrentRow(const db::Row* row)
{
    // A reference into the shared state, so the reset below takes effect even when there is no
    // row. The record of a charge selected earlier then does not remain for deleteCall to use.
    ChargeRecord& record = state().CurrentCharge;
    record = {};
    if (!row)
        return;
    record.CH_NOMER = row->text(Number);
    record.CH_NAME = row->text(Name);
    record.P_NAME = row->text(ProductName);
    record.CH_DENSITY15 = row->number(Density15);
    record.T_NOMER = row->text(TankNumber);
    record.CH_PASSPORT = row->text(Passport);
    record.T_NOMER2 = row->text(Tank2Number);
    record.CH_PASSPORT2 = row->text(Passport2);
    record.CH_ID = row->int32(Id);
    record.CH_PRODUCT_ID = row->int32(ProductId);
    record.CH_TANK_ID = row->int32(TankId);
    record.CH_TANK2_ID = row->int32(Tank2Id);
    record.CH_KEY_ACTIVE = row->flag(KeyActive);
}

void Form_CHARGES::updateRowControls(bool)
{
    // The buttons keep the state the window's load gave them, also on an
    // empty list: the database answers an edit or delete of nothing.
}

void Form_CHARGES::chooseFilter(int index)
{
    // The chosen text is turned back into a Filter value. Choosing the third item gives 3,
    // BlockedOnly, and the refresh then lists the charges with CH_KEY_ACTIVE = 0. A result of 0,
    // or the filter already in force, leaves the list as it is without a reload.
    const qint16 filter = core::shownItemNumber(filterItems(), m_ui->Combo_ACTIVE->itemText(index));
    if (filter == 0 || filter == state().ChargeActiveFilter)
        return;
    state().ChargeActiveFilter = filter;
    refresh();
}

void Form_CHARGES::searchNumber()
{
    quickSearch(Number, m_ui->Txt_NOMER_SEEK->text(), u"Указанный номер загрузки не найден!"_s);
}

ui::ProcedureCall Form_CHARGES::deleteCall() const
{
    // The id comes from the stored record and not from the grid, so storeCurrentRow must have run
    // for the row meant. The user's id goes along as the second argument.
    return { u"Proc_Del_CHARGE"_s, { state().CurrentCharge.CH_ID, state().UserId } };
}

ui::EditDialog* Form_CHARGES::makeDialog(Module1::DialogMode mode)
{
    return new Form_Ins_Upd_Charge(*this, mode);
}

bool Form_CHARGES::pick(const db::Row& row)
{
    // ChargesMode decides whether the list is picking. If it names no target, false tells the
    // caller that the row was not taken as a pick.
    const std::optional<ui::PickTarget> target = ui::operationTarget(state().ChargesMode);
    if (!target)
        return false;
    // The receiver is looked up at the moment of picking. If there is none for the target, nothing
    // is delivered, yet the function still returns true, so the result does not prove that a
    // dialog received the charge.
    if (auto* receiver = context().pickTargets.receiver<ui::ChargeReceiver>(*target)) {
        // The tank number and the density keep the blank of their number text.
        receiver->receiveCharge({
            QString::number(row.int32(Id)),
            row.text(Number),
            row.text(ProductName),
            core::numberText(row.number(TankNumber)),
            core::numberText(row.number(Density15)),
        });
    }
    return true;
}
