#pragma once

#include "ui/edit_dialog.h"
#include "ui/pick_targets.h"

#include <memory>

namespace Ui {
class Form_Ins_Upd_Charge;
}

// Creates a charge or edits the current one, from one tank or from two; the
// tanks and the product are picked from their lists.
class Form_Ins_Upd_Charge final : public ui::EditDialog, public ui::TankReceiver, public ui::ProductReceiver
{
    Q_OBJECT
public:
    Form_Ins_Upd_Charge(ui::ListWindow& list, Module1::DialogMode mode);
    ~Form_Ins_Upd_Charge() override;

    void receiveTank(const ui::PickedTank& tank, ui::TankSlot slot) override;
    void receiveProduct(const ui::PickedProduct& product) override;

private:
    void fillForCreate() override;
    void fillForEdit() override;
    QString validationMessage() const override;
    QList<ui::TextLimit> textLimits() const override;
    ui::ProcedureCall saveCall() const override;
    ui::ListPosition positionAfterSave() const override;
    bool keepsInputAfterRefusal() const override;

    bool twoTanks() const;
    void showSecondTank(bool shown);
    void chooseTank(Module1::TankPick tanksMode);
    void chooseProduct();

    std::unique_ptr<Ui::Form_Ins_Upd_Charge> m_ui;
    const qint32 m_id; // the charge being edited, as it was when the dialog opened
};
