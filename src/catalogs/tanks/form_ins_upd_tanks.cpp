/*
 * Fills, checks and saves the dialog that creates or edits one tank. The boxes are cleared for a
 * new tank or filled from CurrentTank for an existing one, and saveCall turns them into a call of
 * the insert or the update procedure. The tank's id is copied when the dialog is constructed, so a
 * later change of the current row does not redirect the save.
 */
#include "form_ins_upd_tanks.h"

#include "ui_form_ins_upd_tanks.h"

#include "core/numbers.h"
#include "core/text.h"
#include "ui/key_filter.h"

using namespace Qt::Literals::StringLiterals;

Form_Ins_Upd_Tanks::Form_Ins_Upd_Tanks(ui::ListWindow& list, Module1::DialogMode mode)
    : ui::EditDialog(list, mode, u"Создание резервуара"_s, u"Изменение резервуара"_s)
    , m_ui(std::make_unique<Ui::Form_Ins_Upd_Tanks>())
    , m_id(list.state().CurrentTank.T_ID)
{
    // Creates the controls, so it has to come before the two calls that are given pointers to
    // them.
    m_ui->setupUi(this);
    setUpDialog(m_ui->Comm_Save, m_ui->Comm_Exit);
    ui::KeyFilter::digits(m_ui->Txt_T_Nomer);
}

Form_Ins_Upd_Tanks::~Form_Ins_Upd_Tanks() = default;

void Form_Ins_Upd_Tanks::fillForCreate()
{
    m_ui->Txt_T_Nomer->clear();
    m_ui->Txt_T_CODE->clear();
    m_ui->Txt_T_NAME->clear();
}

void Form_Ins_Upd_Tanks::fillForEdit()
{
    const TankRecord& record = state().CurrentTank;
    m_ui->Txt_T_Nomer->setText(QString::number(record.T_NOMER));
    m_ui->Txt_T_CODE->setText(record.T_CODE);
    m_ui->Txt_T_NAME->setText(record.T_NAME);
}

QString Form_Ins_Upd_Tanks::validationMessage() const
{
    // Blanks count as missing: a code of three spaces trims to nothing and stops the save before
    // the number is looked at.
    if (core::trimSpaces(m_ui->Txt_T_CODE->text()).isEmpty() || core::trimSpaces(m_ui->Txt_T_NAME->text()).isEmpty())
        return ui::missingFieldsMessage();
    // No value comes back for a number that 16 bits cannot hold, such as 40000, as the highest is
    // 32767.
    if (!core::int16Entry(m_ui->Txt_T_Nomer->text()))
        return core::int16RangeMessage(u"Номер резервуара"_s);
    return {};
}

QList<ui::TextLimit> Form_Ins_Upd_Tanks::textLimits() const
{
    return { { m_ui->Txt_T_CODE, u"Код резервуара"_s, 20 }, { m_ui->Txt_T_NAME, u"Название резервуара"_s, 100 } };
}

ui::ProcedureCall Form_Ins_Upd_Tanks::saveCall() const
{
    return recordSaveCall(u"Proc_Ins_TANK"_s, u"Proc_Upd_TANK"_s,
        {
            core::int16Entry(m_ui->Txt_T_Nomer->text()).value_or(0),
            core::trimSpaces(m_ui->Txt_T_CODE->text()),
            core::trimSpaces(m_ui->Txt_T_NAME->text()),
        },
        m_id);
}

ui::ListPosition Form_Ins_Upd_Tanks::positionAfterSave() const
{
    return ui::ListPosition::firstRow();
}

bool Form_Ins_Upd_Tanks::keepsInputAfterRefusal() const
{
    // The number is not checked here: an empty box is sent as 0.
    return core::int16Entry(m_ui->Txt_T_Nomer->text()) == 0;
}
