#pragma once

#include "ui/edit_dialog.h"

class QCheckBox;
class QComboBox;
class QHideEvent;
class QLineEdit;

// What the three user dialogs share: the user's fields, the access types
// offered, the password typed twice and the list positioned on the saved
// login. Each dialog keeps the user it was opened for until it closes. The
// password boxes are masked, their text leaves the dialog only as a bound
// parameter, and they are emptied when the dialog closes.
class UserDialog : public ui::EditDialog
{
    Q_OBJECT
public:
    ~UserDialog() override;

protected:
    struct Fields
    {
        QLineEdit* login = nullptr;
        QLineEdit* surname = nullptr;
        QLineEdit* name = nullptr;
        QComboBox* access = nullptr;
        QCheckBox* blocked = nullptr;
        // The dialogs that take a password.
        QLineEdit* password = nullptr;
        QLineEdit* passwordAgain = nullptr;
    };

    UserDialog(ui::ListWindow& list, Module1::DialogMode mode, const QString& caption);
    // Called once the dialog's controls exist.
    void setUpFields(const Fields& fields, QPushButton* save, QPushButton* cancel);

    // Creating: every field empty, no type, "Блокирован" clear.
    void fillForCreate() override;
    // The others: the user the dialog was opened for, the passwords empty.
    void fillForEdit() override;
    ui::ListPosition positionAfterSave() const override;
    QList<ui::TextLimit> textLimits() const override;

    // "Введенные пароли не совпадают!" when the two entries differ, else empty.
    QString passwordMismatch() const;

    // The texts as they are sent: without leading and trailing spaces.
    QString login() const;
    QString surname() const;
    QString name() const;
    QString password() const;
    // A password the database refuses to set: none, or longer than the 72
    // bytes that bcrypt reads. After the refusal the user types another here.
    bool passwordRefused() const;
    // The access type as typed or chosen, and the "Блокирован" box.
    QString accessText() const;
    bool blockedTicked() const;

    // The user the dialog was opened for, as it was then.
    qint32 userId() const { return m_userId; }
    qint16 heldLevel() const { return m_heldLevel; }

private:
    void hideEvent(QHideEvent* event) override;
    void emptyPasswords();

    Fields m_fields;
    const qint32 m_userId;
    const qint16 m_heldLevel;
};
