/*
 * Lists the seal types of dbo.V_SEALTYPE and offers them to the operation dialogs as a picker. The
 * selected row is copied to state().CurrentSealType, which supplies the id for deleteCall, while
 * pick reads its own row and finds its receiver through SealTypeMode.
 */
#include "form_sealtype.h"

#include "ui_form_sealtype.h"

#include "catalogs/sealtype/form_ins_upd_sealtype.h"
#include "ui/column_table.h"

using namespace Qt::Literals::StringLiterals;

namespace {

enum Column { Code, Name, Id };

using ui::Reads;

constexpr ui::ColumnSpec columnTable[] = {
    { Code, u"ST_CODE", u"Код типа ЗПУ", 1300, Qt::AlignHCenter },
    { Name, u"ST_NAME", u"Название типа ЗПУ", 7000 },
    { Id, u"ST_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
};
// Lets the enumerators be used directly as cell positions; the build stops if the table and the
// enum fall out of step.
static_assert(ui::keysAreIndices(columnTable));

} // namespace

Form_SealType::Form_SealType(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_SealType>())
{
    m_ui->setupUi(this);
    // The list of controls ends with the export button: this window passes no import button.
    setUpList({ m_ui->DataGrid_SealType, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete, m_ui->BTN_Export });
}

Form_SealType::~Form_SealType() = default;

QList<ui::ListColumn> Form_SealType::columns() const
{
    return ui::listColumns(columnTable);
}

ui::ListQuery Form_SealType::listQuery() const
{
    return { u"dbo.V_SEALTYPE"_s, {}, {} };
}

void Form_SealType::storeCurrentRow(const db::Row* row)
{
    SealTypeRecord& record = state().CurrentSealType;
    // Emptied before the null test, so no seal type stays current when no row is selected.
    record = {};
    if (!row)
        return;
    record.ST_CODE = row->text(Code);
    record.ST_NAME = row->text(Name);
    record.ST_ID = row->int32(Id);
}

ui::ProcedureCall Form_SealType::deleteCall() const
{
    return { u"Proc_Del_SEALTYPE"_s, { state().CurrentSealType.ST_ID, state().UserId } };
}

ui::EditDialog* Form_SealType::makeDialog(Module1::DialogMode mode)
{
    return new Form_Ins_Upd_SealType(*this, mode);
}

bool Form_SealType::pick(const db::Row& row)
{
    const std::optional<ui::PickTarget> target = ui::operationTarget(state().SealTypeMode);
    // Without a target for the current mode nothing is sent and the pick is reported as not
    // handled. With a target the result is true, whether or not a receiver is registered.
    if (!target)
        return false;
    if (auto* receiver = context().pickTargets.receiver<ui::SealTypeReceiver>(*target))
        receiver->receiveSealType({ QString::number(row.int32(Id)), row.text(Name) });
    return true;
}
