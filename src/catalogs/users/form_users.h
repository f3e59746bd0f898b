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

    // The dialogs, each its own window.
    enum Dialog : qint16 { Create = 1, Edit = 2, Password = 3 };

private:
    QList<ui::ListColumn> columns() const override;
    ui::ListQuery listQuery() const override;
    void storeCurrentRow(const db::Row* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::EditDialog* makeDialog(qint16 mode) override;
    int dialogSlot(qint16 mode) const override { return mode; }
    // No mode global: each dialog is its own mode.
    void beforeOpenDialog(qint16) override { }
    bool accessAllowsChanges() const override { return true; }
    void updateRowControls(bool hasRow) override;

    std::unique_ptr<Ui::Form_Users> m_ui;
};
