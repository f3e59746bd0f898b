#pragma once

#include "ui/list_window.h"

#include <memory>

namespace Ui {
class Form_WagonType;
}

// The catalog of tank-car types, with a quick search by code; a picker for
// the tank-car dialog while the tank-car list is open.
class Form_WagonType final : public ui::ListWindow
{
    Q_OBJECT
public:
    explicit Form_WagonType(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_WagonType() override;

private:
    QList<ui::ListColumn> columns() const override;
    std::optional<exchange::Catalog> importCatalog() const override;
    ui::ListQuery listQuery() const override;
    int keyColumn() const override;
    void storeCurrentRow(const db::Row* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::EditDialog* makeDialog(Module1::DialogMode mode) override;
    bool pick(const db::Row& row) override;
    void prepareLoad() override;
    void afterRefresh() override;
    void updateRowControls(bool hasRow) override;

    void searchCode();

    std::unique_ptr<Ui::Form_WagonType> m_ui;
};
