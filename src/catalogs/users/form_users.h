#pragma once

#include "ui/list_window.h"

#include <memory>

namespace Ui {
class Form_Users;
}

// The users of the program, for the administrators: create, edit, change the
// password, delete a blocked user. The main window's button keeps lower
// levels out; the database checks every change all the same.
class Form_Users final : public ui::ListWindow
{
    Q_OBJECT
public:
    explicit Form_Users(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_Users() override;

private:
    QList<ui::ListColumn> columns() const override;
    ui::ListQuery listQuery() const override;
    void storeCurrentRow(const db::Row* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::EditDialog* makeDialog(Module1::DialogMode mode) override;
    int dialogSlot(Module1::DialogMode mode) const override { return static_cast<int>(mode); }
    // No mode global: each dialog is its own mode and its own window.
    void beforeOpenDialog(Module1::DialogMode) override { }
    bool accessAllowsChanges() const override { return true; }
    void updateRowControls(bool hasRow) override;

    std::unique_ptr<Ui::Form_Users> m_ui;
};
