#pragma once

#include "ui/catalog_window.h"

#include <memory>

namespace Ui {
class Form_WagonType;
}

// The catalog of tank-car types, with a quick search by code; a picker for
// the tank-car dialog while the tank-car list is open.
class Form_WagonType final : public ui::CatalogWindow
{
    Q_OBJECT
public:
    explicit Form_WagonType(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_WagonType() override;

private:
    ui::ListQuery listQuery() const override;
    QList<ui::GridColumn> columns() const override;
    int keyColumn() const override { return 1; }
    void storeCurrentRow(const QVariantList* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::CatalogDialog* makeDialog() override;
    bool pick(const QVariantList& row) override;
    void prepareLoad() override;
    void afterRefresh() override;
    void updateRowControls(bool hasRow) override;

    void searchCode();

    std::unique_ptr<Ui::Form_WagonType> m_ui;
};
