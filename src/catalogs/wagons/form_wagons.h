#pragma once

#include "ui/list_window.h"

#include <memory>

namespace Ui {
class Form_WAGONS;
}

// The register of tank cars, filtered by activity or by the beginning of the
// number; a picker for the operation dialogs. While it is open the tank-car
// type list picks for its dialog.
class Form_WAGONS final : public ui::ListWindow
{
    Q_OBJECT
public:
    explicit Form_WAGONS(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_WAGONS() override;

private:
    QList<ui::ListColumn> columns() const override;
    std::optional<exchange::Catalog> importCatalog() const override;
    ui::ListQuery listQuery() const override;
    void storeCurrentRow(const db::Row* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::EditDialog* makeDialog(Module1::DialogMode mode) override;
    bool pick(const db::Row& row) override;
    void prepareLoad() override;
    void afterRefresh() override;
    void updateRowControls(bool hasRow) override;
    void closing() override;

    void chooseFilter(int index);
    void searchNumber();
    void showFilter(qint16 filter);

    std::unique_ptr<Ui::Form_WAGONS> m_ui;
};
