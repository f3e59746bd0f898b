#pragma once

#include "operations/operation_dialog.h"

#include <memory>

namespace Ui {
class Form_Ins_OPER;
}

// Assembles a new operation from the four pickers, the temperature window
// and the calculation, and stores it with dbo.Proc_Ins_OPERATION.
class Form_Ins_OPER final : public OperationDialog
{
    Q_OBJECT
public:
    explicit Form_Ins_OPER(ui::ListWindow& list);
    ~Form_Ins_OPER() override;

private:
    void fillForCreate() override;
    void fillForEdit() override { }
    ui::ProcedureCall saveCall() const override;
    ui::ListPosition positionAfterSave() const override;
    TemperatureWindow* makeTemperatureWindow(QLineEdit* temperature) override;
    qint32 operationId() const override { return 0; }

    std::unique_ptr<Ui::Form_Ins_OPER> m_ui;
};
