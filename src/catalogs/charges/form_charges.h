#pragma once

#include "ui/list_window.h"

#include <memory>

namespace Ui {
class Form_CHARGES;
}

// The catalog of charges, filtered by state, with a quick search by number;
// a picker for the operation dialogs. While it is open the tank and product
// lists pick for its dialog.
class Form_CHARGES final : public ui::ListWindow
{
    Q_OBJECT
public:
    explicit Form_CHARGES(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_CHARGES() override;

private:
    QList<ui::ListColumn> columns() const override;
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

    std::unique_ptr<Ui::Form_CHARGES> m_ui;
};
