#pragma once

#include "ui/list_window.h"

#include <memory>

namespace Ui {
class Form_OrderDat;
}

// The catalog of loading orders, by date or by number, with a quick search by
// number; a picker for the operation dialogs.
class Form_OrderDat final : public ui::ListWindow
{
    Q_OBJECT
public:
    explicit Form_OrderDat(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_OrderDat() override;

private:
    QList<ui::ListColumn> columns() const override;
    std::optional<exchange::Catalog> importCatalog() const override;
    ui::ListQuery listQuery() const override;
    int spareWidthColumn() const override;
    void storeCurrentRow(const db::Row* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::EditDialog* makeDialog(Module1::DialogMode mode) override;
    bool pick(const db::Row& row) override;
    void prepareLoad() override;
    void afterRefresh() override;
    void updateRowControls(bool hasRow) override;

    void chooseSort(int index);
    void searchNumber();

    std::unique_ptr<Ui::Form_OrderDat> m_ui;
};
