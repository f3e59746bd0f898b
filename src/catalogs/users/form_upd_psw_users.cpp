#include "form_upd_psw_users.h"

#include "ui_form_upd_psw_users.h"

#include "catalogs/users/form_users.h"

using namespace Qt::Literals::StringLiterals;

Form_Upd_Psw_Users::Form_Upd_Psw_Users(ui::ListWindow& list)
    : UserDialog(list, Module1::DialogMode::Password, u"Изменение пароля"_s)
    , m_ui(std::make_unique<Ui::Form_Upd_Psw_Users>())
{
    m_ui->setupUi(this);
    setUpFields({ m_ui->Txt_U_Login, m_ui->Txt_U_FAMALY, m_ui->Txt_U_NAME, m_ui->Combo_Access, m_ui->Check_KEY_ACTIVE,
                    m_ui->Txt_U_PSW1, m_ui->Txt_U_PSW2 },
        m_ui->Comm_Save, m_ui->Comm_Exit);
}

Form_Upd_Psw_Users::~Form_Upd_Psw_Users() = default;

QString Form_Upd_Psw_Users::validationMessage() const
{
    return passwordMismatch();
}

ui::ProcedureCall Form_Upd_Psw_Users::saveCall() const
{
    return { u"Proc_Upd_Psw_USER"_s, { userId(), password(), state().UserId } };
}

bool Form_Upd_Psw_Users::keepsInputAfterRefusal() const
{
    // Not checked here: an unusable password is sent as it is, and after the
    // refusal the user types another here.
    return passwordRefused();
}
