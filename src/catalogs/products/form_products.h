#pragma once

#include "ui/list_window.h"

#include <memory>

namespace Ui {
class Form_Products;
}

// The catalog of products; a picker for the charge dialog while the charge
// list is open.
class Form_Products final : public ui::ListWindow
{
    Q_OBJECT
public:
    explicit Form_Products(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_Products() override;

private:
    QList<ui::ListColumn> columns() const override;
    std::optional<exchange::Catalog> importCatalog() const override;
    ui::ListQuery listQuery() const override;
    int keyColumn() const override;
    void storeCurrentRow(const db::Row* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::EditDialog* makeDialog(Module1::DialogMode mode) override;
    bool pick(const db::Row& row) override;

    std::unique_ptr<Ui::Form_Products> m_ui;
};
