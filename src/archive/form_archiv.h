#pragma once

#include "operation_views/operation_list_columns.h"
#include "ui/list_window.h"
#include "ui/period_dialog.h"

#include <memory>

namespace Ui {
class Form_ARCHIV;
}

// The archive: the operations whose loading ended within a period, in
// number order, the search of a tank car and the view of one operation with
// everything recorded about it. It changes nothing.
class Form_ARCHIV final : public ui::ListWindow, public ui::PeriodList
{
    Q_OBJECT
public:
    explicit Form_ARCHIV(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_ARCHIV() override;

    core::PeriodBounds period() const override;
    void applyPeriod(const core::PeriodBounds& bounds) override;

private:
    QList<ui::ListColumn> columns() const override;
    // The product names, the widest texts of the list.
    int spareWidthColumn() const override { return operation_views::list::ProductName; }
    ui::ListQuery listQuery() const override;
    void storeCurrentRow(const db::Row* row) override;
    void prepareLoad() override;
    void afterRefresh() override;
    void updateRowControls(bool hasRow) override;

    void searchNumber();
    void openPeriod();
    void viewOperation();

    std::unique_ptr<Ui::Form_ARCHIV> m_ui;
};
