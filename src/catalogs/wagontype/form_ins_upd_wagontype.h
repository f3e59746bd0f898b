#pragma once

#include "ui/catalog_dialog.h"

#include <memory>

namespace Ui {
class Form_Ins_Upd_WagonType;
}

// Creates a tank-car type or edits the current one.
class Form_Ins_Upd_WagonType final : public ui::CatalogDialog
{
    Q_OBJECT
public:
    explicit Form_Ins_Upd_WagonType(ui::CatalogWindow& list);
    ~Form_Ins_Upd_WagonType() override;

private:
    void fillForCreate() override;
    void fillForEdit() override;
    QString validationMessage() const override;
    ui::ProcedureCall saveCall() const override;
    QString typedKey() const override;

    void calculateGrossWeight();

    std::unique_ptr<Ui::Form_Ins_Upd_WagonType> m_ui;
    const qint32 m_id; // the type being edited, as it was when the dialog opened
};
