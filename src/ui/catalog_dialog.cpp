/*
 * Takes an edit dialog from opening through validation to a single procedure call. A subclass
 * passes its buttons to setUpDialog, and CatalogWindow::openDialog sets EditMode before
 * construction and calls load before showing. After a save that reached the database, the list
 * window re-queries and looks for the typed key.
 */
#include "catalog_dialog.h"

#include "db/command.h"
#include "module1/module1.h"
#include "ui/messages.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace ui {

QString missingFieldsMessage()
{
    return u"Не все реквизиты указаны!"_s;
}

CatalogDialog::CatalogDialog(CatalogWindow& list, QString createCaption, QString editCaption)
    : QDialog(&list)
    , m_list(list)
    , m_mode(module1().EditMode)
    , m_createCaption(std::move(createCaption))
    , m_editCaption(std::move(editCaption))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
}

CatalogDialog::~CatalogDialog() = default;

void CatalogDialog::setUpDialog(QPushButton* save, QPushButton* cancel)
{
    // Buttons in a QDialog are auto-default; without this, Enter in an input field could trigger
    // one of them.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &CatalogDialog::save);
    connect(cancel, &QPushButton::clicked, this, &CatalogDialog::close);
}

void CatalogDialog::load()
{
    if (creating()) {
        setWindowTitle(m_createCaption);
        fillForCreate();
    } else {
        setWindowTitle(m_editCaption);
        fillForEdit();
    }
}

void CatalogDialog::save()
{
    Messages& messages = m_list.context().messages;
    const QString refusal = validationMessage();
    if (!refusal.isEmpty()) {
        messages.warn(this, titles::attention(), refusal);
        return;
    }
    const ProcedureCall call = saveCall();
    const db::CommandOutcome outcome = db::executeCommand(m_list.connection(), call.procedure, call.params);
    if (outcome.kind != db::CommandOutcome::Kind::Accepted)
        messages.warn(this, titles::attention(), outcome.message);
    // The database was not reached: nothing changed, and the input stays.
    if (outcome.kind == db::CommandOutcome::Kind::Failed)
        return;
    // Reached after a refusal too, so the list then shows what the database really holds.
    m_list.refreshAndPosition(typedKey());
    close();
}

} // namespace ui
