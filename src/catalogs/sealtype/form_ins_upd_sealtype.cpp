/*
 * Runs the dialog that creates or edits a seal type, which has just a code and a name. The boxes
 * are cleared or filled from CurrentSealType, and the check and the save both trim them, so what
 * is tested is what is sent.
 */
#include "form_ins_upd_sealtype.h"

#include "ui_form_ins_upd_sealtype.h"

#include "core/text.h"

using namespace Qt::Literals::StringLiterals;

// m_id fixes the record to update at construction; the texts are read from CurrentSealType later,
// in fillForEdit.
Form_Ins_Upd_SealType::Form_Ins_Upd_SealType(ui::ListWindow& list, Module1::DialogMode mode)
    : ui::EditDialog(list, mode, u"Создание типа ЗПУ"_s, u"Изменение типа ЗПУ"_s)
    , m_ui(std::make_unique<Ui::Form_Ins_Upd_SealType>())
    , m_id(list.state().CurrentSealType.ST_ID)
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
    m_ui->Txt_ST_CODE->setText(state().CurrentSealType.ST_CODE);
    m_ui->Txt_ST_NAME->setText(state().CurrentSealType.ST_NAME);
}

QString Form_Ins_Upd_SealType::validationMessage() const
{
    // Both fields are required, and one holding only spaces counts as empty.
    if (core::trimSpaces(m_ui->Txt_ST_CODE->text()).isEmpty() || core::trimSpaces(m_ui->Txt_ST_NAME->text()).isEmpty())
        return ui::missingFieldsMessage();
    return {};
}

QList<ui::TextLimit> Form_Ins_Upd_SealType::textLimits() const
{
    return { { m_ui->Txt_ST_CODE, u"Код типа ЗПУ"_s, 20 }, { m_ui->Txt_ST_NAME, u"Название типа ЗПУ"_s, 100 } };
}

ui::ProcedureCall Form_Ins_Upd_SealType::saveCall() const
{
    // Code comes before name for both procedures; m_id is passed separately from these shared
    // values.
    return recordSaveCall(u"Proc_Ins_SEALTYPE"_s, u"Proc_Upd_SEALTYPE"_s,
        { core::trimSpaces(m_ui->Txt_ST_CODE->text()), core::trimSpaces(m_ui->Txt_ST_NAME->text()) }, m_id);
}

ui::ListPosition Form_Ins_Upd_SealType::positionAfterSave() const
{
    return ui::ListPosition::keyPrefix(m_ui->Txt_ST_CODE->text());
}
