/*
 * Lists the storage tanks of dbo.V_TANKS and lets one be picked as the first or the second tank of
 * the charge dialog. storeCurrentRow keeps the selected tank in state().CurrentTank, and
 * deleteCall takes its id from there. TanksMode decides whether pick accepts a row and which of
 * the two slots it fills.
 */
#include "form_tanks.h"

#include "ui_form_tanks.h"

#include "catalogs/tanks/form_ins_upd_tanks.h"
#include "ui/column_table.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Positions in the grid and in a db::Row alike; Id comes last, with no caption and zero width in
// the table, and is there for the code to read.
enum Column { Number, Code, Name, Id };

using ui::Reads;

constexpr ui::ColumnSpec columnTable[] = {
    { Number, u"T_NOMER", u"Номер", 1500, Qt::AlignHCenter, Reads::Integer },
    { Code, u"T_CODE", u"Код", 1500, Qt::AlignHCenter },
    { Name, u"T_NAME", u"Название", 3970 },
    { Id, u"T_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
};
static_assert(ui::keysAreIndices(columnTable));

} // namespace

Form_Tanks::Form_Tanks(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_Tanks>())
{
    m_ui->setupUi(this);
    setUpList(
        { m_ui->DataGrid_Tanks, m_ui->Comm_Ins, m_ui->Comm_Upd, m_ui->Comm_Del, m_ui->BTN_Export, m_ui->BTN_Import });
}

Form_Tanks::~Form_Tanks() = default;

std::optional<exchange::Catalog> Form_Tanks::importCatalog() const
{
    return exchange::Catalog::Tanks;
}

QList<ui::ListColumn> Form_Tanks::columns() const
{
    return ui::listColumns(columnTable);
}

ui::ListQuery Form_Tanks::listQuery() const
{
    return { u"dbo.V_TANKS"_s, {}, {} };
}

void Form_Tanks::storeCurrentRow(const db::Row* row)
{
    TankRecord& record = state().CurrentTank;
    record = {};
    if (!row)
        return;
    record.T_NOMER = row->int16(Number);
    record.T_CODE = row->text(Code);
    record.T_NAME = row->text(Name);
    record.T_ID = row->int32(Id);
}

ui::ProcedureCall Form_Tanks::deleteCall() const
{
    return { u"Proc_Del_TANK"_s, { state().CurrentTank.T_ID, state().UserId } };
}

ui::EditDialog* Form_Tanks::makeDialog(Module1::DialogMode mode)
{
    return new Form_Ins_Upd_Tanks(*this, mode);
}

bool Form_Tanks::pick(const db::Row& row)
{
    using Pick = Module1::TankPick;
    const Pick mode = state().TanksMode;
    // Only these two modes get past this test, so the choice of slot below can treat everything
    // but ChargeFirstTank as the second tank.
    if (mode != Pick::ChargeFirstTank && mode != Pick::ChargeSecondTank)
        return false;
    if (auto* receiver = context().pickTargets.receiver<ui::TankReceiver>(ui::PickTarget::ChargeDialog)) {
        // The tank number goes first and the database id second: a tank numbered 7 with T_ID 31 is
        // sent as "7", "31". Swapping them would compile, as both are texts.
        receiver->receiveTank({ QString::number(row.int32(Number)), QString::number(row.int32(Id)) },
            mode == Pick::ChargeFirstTank ? ui::TankSlot::First : ui::TankSlot::Second);
    }
    return true;
}
