#include "form_sealtype.h"

#include "ui_form_sealtype.h"

#include "catalogs/sealtype/form_ins_upd_sealtype.h"
#include "db/values.h"
#include "module1/module1.h"

using namespace Qt::Literals::StringLiterals;

Form_SealType::Form_SealType(ui::AppContext& context, QWidget* parent)
    : ui::CatalogWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_SealType>())
{
    m_ui->setupUi(this);
    setUpCatalog({ m_ui->DataGrid_SealType, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete });
}

Form_SealType::~Form_SealType() = default;

ui::ListQuery Form_SealType::listQuery() const
{
    return { u"SELECT ST_CODE, ST_NAME, ST_ID FROM dbo.V_SEALTYPE"_s, {} };
}

QList<ui::GridColumn> Form_SealType::columns() const
{
    return {
        { u"Код типа ЗПУ"_s, 1300, Qt::AlignHCenter },
        { u"Название типа ЗПУ"_s, 7000, Qt::AlignLeft },
        { QString(), 0, Qt::AlignLeft },
    };
}

void Form_SealType::storeCurrentRow(const QVariantList* row)
{
    SealTypeRecord& record = module1().CurrentSealType;
    record = {};
    if (!row)
        return;
    record.ST_CODE = db::text(row->at(0));
    record.ST_NAME = db::text(row->at(1));
    record.ST_ID = db::int32(row->at(2));
}

ui::ProcedureCall Form_SealType::deleteCall() const
{
    return { u"Proc_Del_SEALTYPE"_s, { module1().CurrentSealType.ST_ID, module1().UserId } };
}

ui::CatalogDialog* Form_SealType::makeDialog()
{
    return new Form_Ins_Upd_SealType(*this);
}

bool Form_SealType::pick(const QVariantList& row)
{
    const std::optional<ui::PickTarget> target = ui::operationTarget(module1().SealTypeMode);
    if (!target)
        return false;
    if (auto* receiver = context().pickTargets.receiver<ui::SealTypeReceiver>(*target))
        receiver->receiveSealType({ QString::number(db::int32(row.at(2))), db::text(row.at(1)) });
    return true;
}
