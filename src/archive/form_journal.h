#pragma once

#include "ui/list_window.h"
#include "ui/period_dialog.h"

#include <memory>

namespace Ui {
class Form_Journal;
}

// The journal of the calls the rack's control system made to the database
// during shipments, over a period, newest first, with the search of a tank
// car. It changes nothing and has no current-row record.
class Form_Journal final : public ui::ListWindow, public ui::PeriodList
{
    Q_OBJECT
public:
    explicit Form_Journal(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_Journal() override;

    core::PeriodBounds period() const override;
    void applyPeriod(const core::PeriodBounds& bounds) override;

private:
    QList<ui::ListColumn> columns() const override;
    ui::ListQuery listQuery() const override;
    std::optional<LiveList> liveList() const override;
    ui::ListQuery liveQuery(const QList<qint64>& ids) const override;
    // The period's events of `view`, with a further condition where given.
    ui::ListQuery periodQuery(const QString& view, const QString& condition, QVariantList params) const;
    void storeCurrentRow(const db::Row*) override { }
    void prepareLoad() override;
    void afterRefresh() override;

    void searchNumber();
    void openPeriod();

    std::unique_ptr<Ui::Form_Journal> m_ui;
};
