/*
 * Edits an existing user and leaves the password alone. UserDialog fills the boxes and holds the
 * id and access level from the moment of opening; saveCall joins these with what the boxes now
 * contain.
 */
#include "form_upd_users.h"

#include "ui_form_upd_users.h"

#include "catalogs/users/form_users.h"
#include "core/active_flag.h"
#include "core/user_entry.h"

using namespace Qt::Literals::StringLiterals;

Form_Upd_Users::Form_Upd_Users(ui::ListWindow& list)
    : UserDialog(list, Module1::DialogMode::Edit, u"Изменение пользователя"_s)
    , m_ui(std::make_unique<Ui::Form_Upd_Users>())
{
    m_ui->setupUi(this);
    // No password boxes are passed, so those pointers stay null and the password helpers of
    // UserDialog must not be called from this dialog.
    setUpFields({ m_ui->Txt_U_Login, m_ui->Txt_U_FAMALY, m_ui->Txt_U_NAME, m_ui->Combo_Access, m_ui->Check_KEY_ACTIVE },
        m_ui->Comm_Save, m_ui->Comm_Exit);
}

Form_Upd_Users::~Form_Upd_Users() = default;

QString Form_Upd_Users::validationMessage() const
{
    return {};
}

ui::ProcedureCall Form_Upd_Users::saveCall() const
{
    return { u"Proc_Upd_USER"_s,
        { userId(), login(), name(), surname(), core::accessLevelToSave(accessText(), heldLevel()),
            core::storedFromBlockedBox(blockedTicked()), state().UserId } };
}
