#pragma once

#include "catalogs/users/user_dialog.h"

#include <memory>

namespace Ui {
class Form_Ins_Users;
}

// Creates a user with his password. A new user is always active.
class Form_Ins_Users final : public UserDialog
{
    Q_OBJECT
public:
    explicit Form_Ins_Users(ui::ListWindow& list);
    ~Form_Ins_Users() override;

private:
    QString validationMessage() const override;
    ui::ProcedureCall saveCall() const override;
    bool keepsInputAfterRefusal() const override;

    std::unique_ptr<Ui::Form_Ins_Users> m_ui;
};
