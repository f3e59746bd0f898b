#pragma once

#include "ui/edit_dialog.h"

#include <memory>

namespace Ui {
class Form_Ins_Upd_SealType;
}

// Creates a seal type or edits the current one.
class Form_Ins_Upd_SealType final : public ui::EditDialog
{
    Q_OBJECT
public:
    Form_Ins_Upd_SealType(ui::ListWindow& list, Module1::DialogMode mode);
    ~Form_Ins_Upd_SealType() override;

private:
    void fillForCreate() override;
    void fillForEdit() override;
    QString validationMessage() const override;
    QList<ui::TextLimit> textLimits() const override;
    ui::ProcedureCall saveCall() const override;
    ui::ListPosition positionAfterSave() const override;

    std::unique_ptr<Ui::Form_Ins_Upd_SealType> m_ui;
    const qint32 m_id; // the record being edited, as it was when the dialog opened
};
