#pragma once

#include "module1/module1.h"
#include "operation_views/operation_list_columns.h"
#include "ui/list_window.h"
#include "ui/period_dialog.h"

#include <memory>

namespace Ui {
class Form_OPERS;
}

// The dispatcher's list of loading operations, filtered by load state, by
// activity and, for all states and the closed ones, by a period of creation
// dates. It creates, edits and deletes operations, prints the waybill and the
// registry and, while it is open, makes the catalog lists deliver their
// choice to its operation dialogs.
class Form_OPERS final : public ui::ListWindow, public ui::PeriodList
{
    Q_OBJECT
public:
    explicit Form_OPERS(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_OPERS() override;

    core::PeriodBounds period() const override;
    void applyPeriod(const core::PeriodBounds& bounds) override;

    // The edit dialog of an operation chosen elsewhere (the seal journal);
    // an edit dialog already open, of whichever operation, comes forward.
    void editOperation(qint32 id);

private:
    QList<ui::ListColumn> columns() const override;
    // The product names, the widest texts of the list.
    int spareWidthColumn() const override { return operation_views::list::ProductName; }
    ui::ListQuery listQuery() const override;
    std::optional<LiveList> liveList() const override;
    ui::ListQuery liveQuery(const QList<qint64>& ids) const override;
    void storeCurrentRow(const db::Row* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::EditDialog* makeDialog(Module1::DialogMode mode) override;
    int dialogSlot(Module1::DialogMode mode) const override { return static_cast<int>(mode); }
    void beforeOpenDialog(Module1::DialogMode mode) override;
    void prepareLoad() override;
    void afterRefresh() override;
    void updateRowControls(bool hasRow) override;
    void closing() override;

    void chooseState(int index);
    void chooseActivity(int index);
    void searchNumber();
    void openPeriod();
    void printWaybill();
    void openRegistry();
    void openSummary();
    void setPickerModes(Module1::OperationPick mode);

    std::unique_ptr<Ui::Form_OPERS> m_ui;
    // The operation editOperation asked for while it opens the dialog; 0:
    // the current row's.
    qint32 m_editRequest = 0;
};
