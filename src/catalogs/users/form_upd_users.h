#pragma once

#include "catalogs/users/user_dialog.h"

#include <memory>

namespace Ui {
class Form_Upd_Users;
}

// Edits the names, the access type and the blocked flag of a user; the login is shown, not edited.
class Form_Upd_Users final : public UserDialog
{
    Q_OBJECT
public:
    explicit Form_Upd_Users(ui::ListWindow& list);
    ~Form_Upd_Users() override;

private:
    QString validationMessage() const override;
    ui::ProcedureCall saveCall() const override;

    std::unique_ptr<Ui::Form_Upd_Users> m_ui;
};
