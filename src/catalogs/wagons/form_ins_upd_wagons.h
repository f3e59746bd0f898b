#pragma once

#include "ui/edit_dialog.h"
#include "ui/pick_targets.h"

#include <memory>

namespace Ui {
class Form_Ins_Upd_Wagons;
}

// Creates a tank car or edits the current one; its type is picked from the
// tank-car type list, which copies the type's figures here.
class Form_Ins_Upd_Wagons final : public ui::EditDialog, public ui::WagonTypeReceiver
{
    Q_OBJECT
public:
    Form_Ins_Upd_Wagons(ui::ListWindow& list, Module1::DialogMode mode);
    ~Form_Ins_Upd_Wagons() override;

    void receiveWagonType(const ui::PickedWagonType& wagonType) override;

private:
    void fillForCreate() override;
    void fillForEdit() override;
    QString validationMessage() const override;
    QList<ui::TextLimit> textLimits() const override;
    ui::ProcedureCall saveCall() const override;
    ui::ListPosition positionAfterSave() const override;

    void calculateGrossWeight();
    void chooseType();
    void setEightAxle(bool eightAxle);

    std::unique_ptr<Ui::Form_Ins_Upd_Wagons> m_ui;
    // The car being edited, as it was when the dialog opened.
    const qint32 m_id;
    const QString m_certificateNumber;
};
