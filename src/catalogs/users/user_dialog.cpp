/*
 * Holds the fields and rules common to the dialogs that create a user, edit one or set a password.
 * A derived class builds its controls and hands them over through setUpFields; until then the
 * pointers in m_fields are null and the fill methods and getters cannot be used. The fill methods
 * load or empty the boxes, and the getters give the derived saveCall its values. The id and access
 * level are copied at construction, so the save stays with the user the dialog was opened for.
 */
#include "user_dialog.h"

#include "core/active_flag.h"
#include "core/text.h"
#include "core/user_entry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHideEvent>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

UserDialog::UserDialog(ui::ListWindow& list, Module1::DialogMode mode, const QString& caption)
    : ui::EditDialog(list, mode, caption, caption)
    , m_userId(list.state().CurrentUser.U_ID)
    , m_heldLevel(list.state().CurrentUser.U_ACCESS_ID)
{
}

UserDialog::~UserDialog() = default;

void UserDialog::setUpFields(const Fields& fields, QPushButton* save, QPushButton* cancel)
{
    // Stored before setUpDialog, so that an overridden method called from there would already find
    // the boxes.
    m_fields = fields;
    setUpDialog(save, cancel);
}

void UserDialog::fillForCreate()
{
    for (QLineEdit* box : { m_fields.login, m_fields.surname, m_fields.name })
        box->clear();
    m_fields.access->clear();
    m_fields.access->addItems(core::accessTypeNames());
    // A combo box that was empty can select the first item added to it. Index and text are
    // therefore reset after the items are in, or a new user would start with the first type.
    m_fields.access->setCurrentIndex(-1);
    m_fields.access->setEditText({});
    m_fields.blocked->setChecked(false);
    emptyPasswords();
}

void UserDialog::fillForEdit()
{
    const UserRecord& user = state().CurrentUser;
    m_fields.login->setText(user.U_LOGIN);
    m_fields.surname->setText(user.U_FAMALY);
    m_fields.name->setText(user.U_NAME);
    m_fields.access->clear();
    m_fields.access->addItems(core::accessTypeNames());
    const QString type = core::accessTextFromLevel(user.U_ACCESS_ID);
    // findText gives -1 for a type that is not in the list, which selects nothing; the next line
    // then puts the text itself into the box.
    m_fields.access->setCurrentIndex(m_fields.access->findText(type));
    m_fields.access->setEditText(type);
    m_fields.blocked->setChecked(core::blockedBoxFromHeld(user.U_KEY_ACTIVE));
    emptyPasswords();
}

ui::ListPosition UserDialog::positionAfterSave() const
{
    return ui::ListPosition::keyPrefix(m_fields.login->text());
}

QList<ui::TextLimit> UserDialog::textLimits() const
{
    return { { m_fields.login, u"Login"_s, 50 }, { m_fields.surname, u"Фамилия"_s, 50 },
        { m_fields.name, u"Имя"_s, 50 } };
}

// Reads both password boxes without a null check, so it is only for dialogs that passed them to
// setUpFields.
QString UserDialog::passwordMismatch() const
{
    if (core::passwordsMatch(m_fields.password->text(), m_fields.passwordAgain->text()))
        return {};
    return u"Введенные пароли не совпадают!"_s;
}

QString UserDialog::login() const
{
    return core::trimSpaces(m_fields.login->text());
}

QString UserDialog::surname() const
{
    return core::trimSpaces(m_fields.surname->text());
}

QString UserDialog::name() const
{
    return core::trimSpaces(m_fields.name->text());
}

QString UserDialog::password() const
{
    return core::trimSpaces(m_fields.password->text());
}

bool UserDialog::passwordRefused() const
{
    // The limit counts UTF-8 bytes, not characters: 72 Latin letters just fit, while 40 Cyrillic
    // letters take 80 bytes and do not. A password of spaces alone trims to empty.
    return password().isEmpty() || password().toUtf8().size() > 72;
}

QString UserDialog::accessText() const
{
    return m_fields.access->currentText();
}

bool UserDialog::blockedTicked() const
{
    return m_fields.blocked->isChecked();
}

void UserDialog::emptyPasswords()
{
    for (QLineEdit* box : { m_fields.password, m_fields.passwordAgain }) {
        // Null in a dialog that has no password boxes.
        if (box)
            box->clear();
    }
}

void UserDialog::hideEvent(QHideEvent* event)
{
    // Closing, by any button or key; a window system's hide is none.
    if (!event->spontaneous())
        emptyPasswords();
    ui::EditDialog::hideEvent(event);
}
