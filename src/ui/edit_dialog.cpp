/*
 * Runs the common life of a dialog that creates or edits a record. Loading fills the fields by
 * mode and reports whether the dialog may open; a click on the save button then runs the checks,
 * the confirmation and the database call in that order. Derived dialogs supply the fields, the
 * call and the reaction to a refusal. A failed call leaves the dialog open, while an accepted one
 * refreshes the list before the dialog closes.
 */
#include "edit_dialog.h"

#include "core/numbers.h"
#include "core/text.h"
#include "db/command.h"
#include "ui/messages.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace ui {

QString missingFieldsMessage()
{
    return u"Не все реквизиты указаны!"_s;
}

QString textTooLongMessage(const QList<TextLimit>& limits)
{
    for (const TextLimit& limit : limits) {
        if (core::trimSpaces(limit.box->text()).size() > limit.maxLength) {
            return u"Поле «%1» не может быть длиннее %2 символов!"_s.arg(limit.caption).arg(limit.maxLength);
        }
    }
    return {};
}

EditDialog::EditDialog(ListWindow& list, Module1::DialogMode mode, QString createCaption, QString editCaption)
    : QDialog(&list)
    , m_list(list)
    , m_mode(mode)
    , m_createCaption(std::move(createCaption))
    , m_editCaption(std::move(editCaption))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
}

EditDialog::~EditDialog() = default;

void EditDialog::setUpDialog(QPushButton* save, QPushButton* cancel)
{
    // Buttons in a dialog are auto-default, so Enter in a text box could otherwise press one of
    // them.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &EditDialog::save);
    connect(cancel, &QPushButton::clicked, this, &EditDialog::close);
    // Freezes the size the dialog has at this moment, so the controls must already be laid out.
    setFixedSize(size());
}

bool EditDialog::load()
{
    if (creating()) {
        setWindowTitle(m_createCaption);
        fillForCreate();
    } else {
        setWindowTitle(m_editCaption);
        fillForEdit();
    }
    // Nothing sets this back to true, so a dialog that refused while filling stays refused.
    return m_openable;
}

void EditDialog::closeEvent(QCloseEvent* event)
{
    WindowRegistry::closeOwned(this);
    QDialog::closeEvent(event);
}

ProcedureCall EditDialog::recordSaveCall(
    const QString& createProcedure, const QString& updateProcedure, QVariantList fields, qint32 id) const
{
    // Parameters go by position: fields A and B, record 7 and user 3 give A, B, 3 for a create and
    // A, B, 7, 3 for an update.
    if (!creating())
        fields.append(id);
    fields.append(state().UserId);
    return { creating() ? createProcedure : updateProcedure, fields };
}

qint32 EditDialog::identifier(const QLineEdit* box)
{
    return core::toInt32(core::leadingNumber(box->text())).value_or(0);
}

void EditDialog::save()
{
    Messages& messages = context().messages;
    QString refusal = validationMessage();
    // Lengths are checked only when the dialog's own check found nothing, so the user gets one
    // message at a time.
    if (refusal.isEmpty())
        refusal = textTooLongMessage(textLimits());
    if (!refusal.isEmpty()) {
        messages.warn(this, titles::attention(), refusal);
        return;
    }
    if (!confirmSave())
        return;
    db::CommandOutcome outcome;
    for (;;) {
        // The call is built again on each pass, so what the user answered in answerRefusal can
        // change what is resent.
        const ProcedureCall call = saveCall();
        outcome = db::executeCommand(m_list.connection(), call.procedure, call.params);
        if (outcome.kind != db::CommandOutcome::Kind::Refused)
            break;
        const RefusalAnswer answer = answerRefusal(outcome);
        if (answer == RefusalAnswer::KeepInput)
            return;
        if (answer == RefusalAnswer::Report)
            break;
    }
    if (outcome.kind != db::CommandOutcome::Kind::Accepted)
        messages.warn(this, titles::attention(), outcome.message);
    // The database was not reached: nothing changed, and the input stays.
    if (outcome.kind == db::CommandOutcome::Kind::Failed)
        return;
    if (outcome.kind == db::CommandOutcome::Kind::Refused && keepsInputAfterRefusal())
        return;
    // A reported refusal also gets here unless the dialog keeps its input. The position is asked
    // for before closing, while the fields still hold what was entered.
    m_list.refresh(positionAfterSave());
    afterSave();
    close();
}

} // namespace ui
