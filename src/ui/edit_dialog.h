#pragma once

#include "ui/list_window.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace db {
struct CommandOutcome;
}

namespace ui {

// A text box whose text the database keeps in a column of limited length.
struct TextLimit
{
    const QLineEdit* box;
    QString caption;
    int maxLength;
};

// The dialog a list opens to create or change a record. It keeps the mode it
// was opened in (1 create, 2 edit, or the list's own) until it closes,
// validates its fields, sends one procedure through its list window's
// connection, has the list re-queried and positioned, and closes, also after
// a refusal. It belongs to its list window and closes with it.
class EditDialog : public QDialog
{
    Q_OBJECT
public:
    ~EditDialog() override;

    // Sets the caption of the mode and fills the fields; false when there is
    // nothing to show (the record is gone) and the dialog must not open.
    bool load();

    bool creating() const { return m_mode == Module1::DialogMode::Create; }

protected:
    EditDialog(ListWindow& list, Module1::DialogMode mode, QString createCaption, QString editCaption);
    // Called once the dialog's controls exist.
    void setUpDialog(QPushButton* save, QPushButton* cancel);

    // What each dialog declares.
    virtual void fillForCreate() = 0;
    virtual void fillForEdit() = 0;
    // The first reason not to send, or an empty text.
    virtual QString validationMessage() const = 0;
    virtual ProcedureCall saveCall() const = 0;
    // Where the list stands after the save.
    virtual ListPosition positionAfterSave() const = 0;
    // The boxes whose trimmed text the database limits in length.
    virtual QList<TextLimit> textLimits() const { return {}; }
    // After an accepted or refused save, before the dialog closes.
    virtual void afterSave() { }
    // Whether a refusal leaves the dialog open with its input, the list as it
    // was: where the dialog sent a value it does not check itself (an empty
    // number as 0), the user corrects it here instead of typing it all again.
    virtual bool keepsInputAfterRefusal() const { return false; }
    // Once the fields passed validation, before anything is sent: a dialog
    // may ask the database or the user first. False: nothing is sent and the
    // dialog stays open with its input.
    virtual bool confirmSave() { return true; }
    // What becomes of a refused save: the message shown as for any refusal,
    // the save sent again (the user confirmed what the database asked about),
    // or the dialog left open with its input and nothing more said.
    enum class RefusalAnswer { Report, Resend, KeepInput };
    virtual RefusalAnswer answerRefusal(const db::CommandOutcome&) { return RefusalAnswer::Report; }
    // Called while filling: the dialog does not open.
    void refuseToOpen() { m_openable = false; }

    // The save of a catalog record: the create procedure with the fields and
    // the acting user, or the update procedure with the fields, the record's
    // identifier and the acting user.
    ProcedureCall recordSaveCall(
        const QString& createProcedure, const QString& updateProcedure, QVariantList fields, qint32 id) const;
    // An identifier held as decimal text in a hidden box; 0 when none fits.
    static qint32 identifier(const QLineEdit* box);

    ListWindow& list() const { return m_list; }
    Module1& state() const { return m_list.state(); }
    AppContext& context() const { return m_list.context(); }

private:
    void save();
    // The windows the dialog opened for itself close with it.
    void closeEvent(QCloseEvent* event) override;

    ListWindow& m_list;
    const Module1::DialogMode m_mode;
    const QString m_createCaption;
    const QString m_editCaption;
    bool m_openable = true;
};

// "Не все реквизиты указаны!"
QString missingFieldsMessage();

// The first box whose trimmed text is longer than its limit, as a message
// that names the field; an empty text when every box fits.
QString textTooLongMessage(const QList<TextLimit>& limits);

} // namespace ui
