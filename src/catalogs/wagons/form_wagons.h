#pragma once

#include "ui/catalog_window.h"

#include <memory>

namespace Ui {
class Form_WAGONS;
}

// The register of tank cars, filtered by activity or by the beginning of the
// number; a picker for the operation dialogs. While it is open the tank-car
// type list picks for its dialog.
class Form_WAGONS final : public ui::CatalogWindow
{
    Q_OBJECT
public:
    explicit Form_WAGONS(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_WAGONS() override;

private:
    ui::ListQuery listQuery() const override;
    QList<ui::GridColumn> columns() const override;
    int keyColumn() const override { return 0; }
    void storeCurrentRow(const QVariantList* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::CatalogDialog* makeDialog() override;
    bool pick(const QVariantList& row) override;
    void prepareLoad() override;
    void afterRefresh() override;
    void updateRowControls(bool hasRow) override;
    void closing() override;

    void chooseFilter(int index);
    void searchNumber();
    void showFilter(qint16 filter);

    std::unique_ptr<Ui::Form_WAGONS> m_ui;
};
