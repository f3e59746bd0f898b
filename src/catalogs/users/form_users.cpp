/*
 * Lists the program's users from dbo.V_USERS and opens a separate dialog for creating, editing or
 * setting a password. storeCurrentRow copies the selected user into state().CurrentUser;
 * updateRowControls, deleteCall and makeDialog all decide by that record, so it has to be up to
 * date before they run.
 */
#include "form_users.h"

#include "ui_form_users.h"

#include "catalogs/users/form_ins_users.h"
#include "catalogs/users/form_upd_psw_users.h"
#include "catalogs/users/form_upd_users.h"
#include "core/active_flag.h"
#include "ui/column_table.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The first five are shown; Id, AccessId and KeyActive have no caption and zero width and only
// feed the user record.
enum Column { Login, Surname, Name, TypeName, Active, Id, AccessId, KeyActive };

using ui::Reads;

constexpr ui::ColumnSpec columnTable[] = {
    { Login, u"U_LOGIN", u"Login", 2000 },
    { Surname, u"U_FAMALY", u"Фамилия", 2000 },
    { Name, u"U_NAME", u"Имя", 2000 },
    { TypeName, u"AT_NAME", u"Тип", 2000, Qt::AlignHCenter },
    { Active, u"U_ACTIVE", u"Активный", 1500, Qt::AlignHCenter },
    { Id, u"U_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { AccessId, u"U_ACCESS_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { KeyActive, u"U_KEY_ACTIVE", {}, 0, Qt::AlignLeft, Reads::Flag },
};
static_assert(ui::keysAreIndices(columnTable));

// The built-in administrator: only his password is changed here.
constexpr qint32 builtInAdministrator = 1;

} // namespace

Form_Users::Form_Users(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_Users>())
{
    m_ui->setupUi(this);
    setUpList({ m_ui->DataGrid_Users, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete, m_ui->BTN_Export });
    // The password button is not among the controls given to setUpList, so it is connected here;
    // openDialog is given the Password mode, for which makeDialog has its own case.
    connect(m_ui->BTN_PSW, &QPushButton::clicked, this, [this] { openDialog(Module1::DialogMode::Password); });
}

Form_Users::~Form_Users() = default;

QList<ui::ListColumn> Form_Users::columns() const
{
    return ui::listColumns(columnTable);
}

ui::ListQuery Form_Users::listQuery() const
{
    return { u"dbo.V_USERS"_s, {}, {} };
}

void Form_Users::storeCurrentRow(const db::Row* row)
{
    UserRecord& record = state().CurrentUser;
    // Clears the previous user first, so that after a null row the buttons and dialogs don't act
    // on him.
    record = {};
    if (!row)
        return;
    record.U_LOGIN = row->text(Login);
    record.U_FAMALY = row->text(Surname);
    record.U_NAME = row->text(Name);
    record.AT_NAME = row->text(TypeName);
    record.U_ACTIVE = row->text(Active);
    record.U_ID = row->int32(Id);
    record.U_ACCESS_ID = row->int16(AccessId);
    record.U_KEY_ACTIVE = row->flag(KeyActive);
}

void Form_Users::updateRowControls(bool hasRow)
{
    // The buttons are set from the stored record, not from the grid, and the base version is not
    // called.
    const UserRecord& user = state().CurrentUser;
    // Only a blocked user can be deleted.
    controls().remove->setEnabled(hasRow && user.U_KEY_ACTIVE == core::heldBlocked);
    // User 1 can get a new password but can't be edited; user 2 and higher can have both. An id of
    // 0 allows neither.
    controls().update->setEnabled(user.U_ID > builtInAdministrator);
    m_ui->BTN_PSW->setEnabled(user.U_ID > 0);
}

ui::ProcedureCall Form_Users::deleteCall() const
{
    // The user to delete first, the acting user second.
    return { u"Proc_Del_USER"_s, { state().CurrentUser.U_ID, state().UserId } };
}

ui::EditDialog* Form_Users::makeDialog(Module1::DialogMode mode)
{
    // The id tests repeat the button rules of updateRowControls, so a dialog is refused with
    // nullptr even if it is requested some other way than by its button.
    const qint32 id = state().CurrentUser.U_ID;
    switch (mode) {
    case Module1::DialogMode::Create:
        return new Form_Ins_Users(*this);
    case Module1::DialogMode::Edit:
        return id > builtInAdministrator ? new Form_Upd_Users(*this) : nullptr;
    case Module1::DialogMode::Password:
        return id > 0 ? new Form_Upd_Psw_Users(*this) : nullptr;
    default:
        return nullptr;
    }
}
