#pragma once

#include "ui/catalog_window.h"

#include <memory>

namespace Ui {
class Form_SealType;
}

// The catalog of seal types; a picker for the operation dialogs.
class Form_SealType final : public ui::CatalogWindow
{
    Q_OBJECT
public:
    explicit Form_SealType(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_SealType() override;

private:
    ui::ListQuery listQuery() const override;
    QList<ui::GridColumn> columns() const override;
    int keyColumn() const override { return 0; }
    void storeCurrentRow(const QVariantList* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::CatalogDialog* makeDialog() override;
    bool pick(const QVariantList& row) override;

    std::unique_ptr<Ui::Form_SealType> m_ui;
};
