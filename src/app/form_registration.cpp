#include "form_registration.h"

#include "ui_form_registration.h"

#include "core/event_log.h"
#include "core/secret_memory.h"
#include "core/text.h"
#include "db/login.h"
#include "db/session.h"
#include "module1/module1.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

Form_Registration::Form_Registration(ui::AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::Form_Registration>())
    , m_context(context)
    , m_connRegistration(context.session)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(m_ui->Comm_OK, &QPushButton::clicked, this, &Form_Registration::logIn);
    connect(m_ui->Txt_Psw, &QLineEdit::returnPressed, this, &Form_Registration::logIn);
    connect(m_ui->Comm_Escape, &QPushButton::clicked, this, &Form_Registration::close);
}

Form_Registration::~Form_Registration() = default;

bool Form_Registration::load()
{
    m_ui->Txt_Login->clear();
    m_ui->Txt_Psw->clear();
    if (!m_connRegistration.open(m_context.state.DbConnectionString)) {
        // Over the window it was opened from: this one is not shown.
        m_context.messages.noConnection(
            QApplication::activeWindow(), m_connRegistration, m_context.state.DbConnectionString);
        return false;
    }
    return true;
}

void Form_Registration::logIn()
{
    const QString login = core::trimSpaces(m_ui->Txt_Login->text());
    // The typed text shares its characters with the box until the box is
    // emptied; both copies are overwritten once the database has answered.
    QString typed = m_ui->Txt_Psw->text();
    m_ui->Txt_Psw->clear();
    QString password = core::trimSpaces(typed);
    const db::LoginAnswer answer = db::registerUser(m_connRegistration, login, password);
    core::wipe(password);
    core::wipe(typed);
    if (answer.accepted) {
        m_context.session.begin(m_connRegistration, answer.session);
        m_context.state.logIn(answer.userId, answer.caption, answer.access);
        emit sessionChanged();
    } else {
        // Not the login as typed: it may be a password typed into the wrong box.
        core::eventlog::write(u"login refused: "_s + answer.message);
        m_context.messages.warn(this, ui::titles::attention(), answer.message);
    }
    close();
}
