#pragma once

#include "ui/list_window.h"
#include "ui/period_dialog.h"

#include <memory>

namespace Ui {
class Form_SEALS;
}

// The seal journal: every seal of the operations of a period, current and
// archived, with its type, number, operation, tank car, dates and
// dispatcher; a number that another seal of its type has stands out. The
// search by a seal number lists that number over all time instead of the
// period. "Просмотр" opens the row's operation. It changes nothing.
class Form_SEALS final : public ui::ListWindow, public ui::PeriodList
{
    Q_OBJECT
public:
    explicit Form_SEALS(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_SEALS() override;

    core::PeriodBounds period() const override;
    void applyPeriod(const core::PeriodBounds& bounds) override;

private:
    QList<ui::ListColumn> columns() const override;
    ui::ListQuery listQuery() const override;
    void storeCurrentRow(const db::Row* row) override;
    void prepareLoad() override;
    void afterRefresh() override;
    void updateRowControls(bool hasRow) override;

    void searchSeal();
    void searchLoaded();
    void openPeriod();
    void viewOperation();

    std::unique_ptr<Ui::Form_SEALS> m_ui;
    // The number searched over all time, as typed and trimmed; empty: the
    // list shows the period.
    QString m_search;
    // A search whose rows are still arriving: when none come, it says so.
    bool m_searchPending = false;
};
