/*
 * Supplies what creating an operation adds to the shared operation dialog: an emptied frame to
 * start from, the insert procedure with its arguments, the list position after a save and the
 * temperature window. The input lives in the frame's widgets, identifiers included, and saveCall()
 * reads it back from there.
 */
#include "form_ins_oper.h"

#include "ui_form_ins_oper.h"
#include "ui_operation_frame.h"

#include "core/text.h"
#include "operations/temperature_window.h"

using namespace Qt::Literals::StringLiterals;

Form_Ins_OPER::Form_Ins_OPER(ui::ListWindow& list)
    : OperationDialog(list, Module1::DialogMode::Create, u"Создание нового заказа"_s, ui::PickTarget::CreateOperation)
    , m_ui(std::make_unique<Ui::Form_Ins_OPER>())
{
    m_ui->setupUi(this);
    setUpOperationDialog(m_ui->Frame1, m_ui->Comm_Save, m_ui->Comm_Exit);
}

Form_Ins_OPER::~Form_Ins_OPER() = default;

void Form_Ins_OPER::fillForCreate()
{
    fillTrackAndRoute();
    // The boxes must be filled first, since index 0 selects nothing in an empty box.
    frame().Combo_TRACK->setCurrentIndex(0);
    frame().Combo_RASCH_NOMER->setCurrentIndex(0);
    for (QLineEdit* box : m_ui->Frame1->findChildren<QLineEdit*>()) {
        // The combo boxes' own line edits keep their items' text.
        if (!qobject_cast<QComboBox*>(box->parentWidget()))
            box->clear();
    }
    frame().Check_Active->setChecked(true);
}

ui::ProcedureCall Form_Ins_OPER::saveCall() const
{
    const Ui::OperationFrame& f = frame();
    // Arguments go by position, and the order is not that of the update procedure: the seal type
    // stands fourth here and near the end there.
    return { u"Proc_Ins_OPERATION"_s,
        {
            identifier(f.Txt_OP_WAGON_ID),
            identifier(f.Txt_OP_CHARGE_ID),
            identifier(f.Txt_OP_ORDER_ID),
            identifier(f.Txt_OP_SEALTYPE_ID),
            track(),
            route(),
            number(f.Txt_MASSA_PRESET),
            0.0, // no weighed tare before loading
            number(f.Txt_TEMPER_SET),
            number(f.Txt_DENSITY_SET),
            core::trimSpaces(f.Txt_SEAL_NOMER->text()),
            core::trimSpaces(f.Txt_SEAL_NOMER2->text()),
            activeFlag(),
            state().UserId,
            sealReuseConfirmed(),
        } };
}

ui::ListPosition Form_Ins_OPER::positionAfterSave() const
{
    // The dialog has no identifier of the new row to look for, as operationId() is 0 here.
    return ui::ListPosition::firstRow();
}

TemperatureWindow* Form_Ins_OPER::makeTemperatureWindow(QLineEdit* temperature)
{
    return new Form_Temper(temperature, this);
}
