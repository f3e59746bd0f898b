#pragma once

#include "catalogs/users/user_dialog.h"

#include <memory>

namespace Ui {
class Form_Upd_Psw_Users;
}

// Gives a user a new password; the user's other fields are only shown.
class Form_Upd_Psw_Users final : public UserDialog
{
    Q_OBJECT
public:
    explicit Form_Upd_Psw_Users(ui::ListWindow& list);
    ~Form_Upd_Psw_Users() override;

private:
    QString validationMessage() const override;
    ui::ProcedureCall saveCall() const override;
    bool keepsInputAfterRefusal() const override;

    std::unique_ptr<Ui::Form_Upd_Psw_Users> m_ui;
};
