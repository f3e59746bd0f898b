#include "form_ins_users.h"

#include "ui_form_ins_users.h"

#include "catalogs/users/form_users.h"
#include "core/user_entry.h"

using namespace Qt::Literals::StringLiterals;

Form_Ins_Users::Form_Ins_Users(ui::ListWindow& list)
    : UserDialog(list, Module1::DialogMode::Create, u"Создание пользователя"_s)
    , m_ui(std::make_unique<Ui::Form_Ins_Users>())
{
    m_ui->setupUi(this);
    setUpFields({ m_ui->Txt_U_Login, m_ui->Txt_U_FAMALY, m_ui->Txt_U_NAME, m_ui->Combo_Access, m_ui->Check_KEY_ACTIVE,
                    m_ui->Txt_U_PSW1, m_ui->Txt_U_PSW2 },
        m_ui->Comm_Save, m_ui->Comm_Exit);
}

Form_Ins_Users::~Form_Ins_Users() = default;

QString Form_Ins_Users::validationMessage() const
{
    return passwordMismatch();
}

ui::ProcedureCall Form_Ins_Users::saveCall() const
{
    return { u"Proc_Ins_USER"_s,
        { login(), name(), surname(), core::accessLevelFromText(accessText()), password(), state().UserId } };
}

bool Form_Ins_Users::keepsInputAfterRefusal() const
{
    // Not checked here: an empty login or an unusable password is sent as it
    // is, and after the refusal the user completes the dialog instead of
    // typing it again.
    return login().isEmpty() || passwordRefused();
}
