#include "form_ins_upd_sealtype.h"

#include "ui_form_ins_upd_sealtype.h"

#include "core/text.h"
#include "module1/module1.h"

using namespace Qt::Literals::StringLiterals;

Form_Ins_Upd_SealType::Form_Ins_Upd_SealType(ui::CatalogWindow& list)
    : ui::CatalogDialog(list, u"Создание типа ЗПУ"_s, u"Изменение типа ЗПУ"_s)
    , m_ui(std::make_unique<Ui::Form_Ins_Upd_SealType>())
    , m_id(module1().CurrentSealType.ST_ID)
{
    m_ui->setupUi(this);
    setUpDialog(m_ui->Comm_Save, m_ui->Comm_Exit);
}

Form_Ins_Upd_SealType::~Form_Ins_Upd_SealType() = default;

void Form_Ins_Upd_SealType::fillForCreate()
{
    m_ui->Txt_ST_CODE->clear();
    m_ui->Txt_ST_NAME->clear();
}

void Form_Ins_Upd_SealType::fillForEdit()
{
    m_ui->Txt_ST_CODE->setText(module1().CurrentSealType.ST_CODE);
    m_ui->Txt_ST_NAME->setText(module1().CurrentSealType.ST_NAME);
}

QString Form_Ins_Upd_SealType::validationMessage() const
{
    if (core::trimSpaces(m_ui->Txt_ST_CODE->text()).isEmpty() || core::trimSpaces(m_ui->Txt_ST_NAME->text()).isEmpty())
        return ui::missingFieldsMessage();
    return {};
}

ui::ProcedureCall Form_Ins_Upd_SealType::saveCall() const
{
    const QString code = core::trimSpaces(m_ui->Txt_ST_CODE->text());
    const QString name = core::trimSpaces(m_ui->Txt_ST_NAME->text());
    if (creating())
        return { u"Proc_Ins_SEALTYPE"_s, { code, name, module1().UserId } };
    return { u"Proc_Upd_SEALTYPE"_s, { code, name, m_id, module1().UserId } };
}

QString Form_Ins_Upd_SealType::typedKey() const
{
    return m_ui->Txt_ST_CODE->text();
}
