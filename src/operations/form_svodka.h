#pragma once

#include "core/shift_summary.h"
#include "db/row_store.h"
#include "ui/app_context.h"
#include "ui/period_dialog.h"

#include <QHash>
#include <QWidget>

#include <memory>

namespace Ui {
class Form_SVODKA;
}

namespace db {
class ListFetch;
}

namespace ui {
class ListWindow;
class LiveUpdates;
} // namespace ui

// The shift summary: what a period shipped per product and loading order,
// with totals, a bar chart per product and the shipments outside the
// tolerance of their preset; printed through the report program and written
// as CSV for the accounting office. It opens on the shift under way, follows
// the rack as the operations list does, and closes with that list, whose
// connection stores its printout's period.
class Form_SVODKA final : public QWidget, public ui::PeriodList
{
    Q_OBJECT
public:
    explicit Form_SVODKA(ui::ListWindow& list);
    ~Form_SVODKA() override;

    // Reads the shift under way; false when the database cannot be reached.
    bool load();

    core::PeriodBounds period() const override { return m_period; }
    void applyPeriod(const core::PeriodBounds& bounds) override;
    const core::ShiftSummary& summary() const { return m_summary; }
    // True while the period's rows are being read.
    bool isLoading() const;

signals:
    // The figures shown changed (read anew or followed live).
    void figuresShown();

private:
    // The shipments of the period, its bounds bound as two values.
    QString periodSelect() const;
    void refresh();
    void takeRows(const db::RowStore& rows);
    void readFinished(const QString& error);
    void takeLiveRows(db::RowStore& rows, const QSet<qint64>& ids);
    void showFigures(const core::ShiftSummary& summary);
    void openPeriod();
    void print();
    void exportCsv();

    ui::ListWindow& m_list;
    ui::AppContext& m_context;
    std::unique_ptr<Ui::Form_SVODKA> m_ui;
    core::PeriodBounds m_period;
    db::ListFetch* m_fetch = nullptr;
    ui::LiveUpdates* m_live = nullptr;
    // The period's shipments by operation.
    QHash<qint64, core::Shipment> m_shipments;
    core::ShiftSummary m_summary;
};
