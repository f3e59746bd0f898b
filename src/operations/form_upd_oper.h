#pragma once

#include "core/shipped_deviation.h"
#include "operations/operation_dialog.h"

#include <memory>

namespace Ui {
class Form_Upd_OPER;
}

// Shows one operation with everything recorded about it, its loading data
// and load state included, and stores it back with dbo.Proc_Upd_OPERATION.
// It saves to the operation it opened with, wherever the list moved since.
class Form_Upd_OPER final : public OperationDialog
{
    Q_OBJECT
public:
    // Shows the operation `id` of the list's connection.
    Form_Upd_OPER(ui::ListWindow& list, qint32 id);
    ~Form_Upd_OPER() override;

private:
    void fillForCreate() override { }
    void fillForEdit() override;
    QString validationMessage() const override;
    bool keepsInputAfterRefusal() const override;
    ui::ProcedureCall saveCall() const override;
    ui::ListPosition positionAfterSave() const override;
    TemperatureWindow* makeTemperatureWindow(QLineEdit* temperature) override;
    qint32 operationId() const override { return m_id; }
    // The difference of the net mass from the preset mass beside the shipped mass.
    void showShippedDeviation();

    std::unique_ptr<Ui::Form_Upd_OPER> m_ui;
    const qint32 m_id;
    qint32 m_number = 0;
    // The version of the operation's row that the dialog read: a save of
    // figures the rack (or someone else) has changed since is refused.
    QString m_rowVersion;
    double m_shippedTolerance = core::DefaultShippedTolerancePercent;
};
