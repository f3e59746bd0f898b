#pragma once

#include "ui/list_window.h"

#include <memory>

namespace Ui {
class Form_Tanks;
}

// The catalog of storage tanks; a picker for the first or the second tank of
// the charge dialog.
class Form_Tanks final : public ui::ListWindow
{
    Q_OBJECT
public:
    explicit Form_Tanks(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_Tanks() override;

private:
    QList<ui::ListColumn> columns() const override;
    std::optional<exchange::Catalog> importCatalog() const override;
    ui::ListQuery listQuery() const override;
    void storeCurrentRow(const db::Row* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::EditDialog* makeDialog(Module1::DialogMode mode) override;
    bool pick(const db::Row& row) override;

    std::unique_ptr<Ui::Form_Tanks> m_ui;
};
