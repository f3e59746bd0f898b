/*
 * Runs the main window around the state shared through the context. Loading reads the settings,
 * tries the database once for the lamp and then leaves the lamp to db::LinkState. Loading, logging
 * in and logging out each finish in applyAccessRights, which reads the user from the shared state,
 * so that state has to be changed first. Clicks on the window buttons go to the context's openers,
 * and each resize passes through one rule that keeps a least size and places the picture.
 */
#include "form_main.h"

#include "ui_form_main.h"

#include "app/form_registration.h"
#include "app/settings.h"
#include "core/access_rules.h"
#include "core/event_log.h"
#include "db/connection_string.h"
#include "db/link_state.h"
#include "db/session.h"
#include "module1/module1.h"
#include "ui/messages.h"
#include "ui/twips.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QResizeEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

// Below this outer size (twips) the window springs back; a minimised window
// is left alone.
constexpr int minimumHeightTwips = 6270;
constexpr int minimumWidthTwips = 15915;
constexpr int minimisedHeightTwips = 500;
constexpr int minimisedWidthTwips = 2500;
// Offsets of the picture's top left corner from the lower right corner.
constexpr int pictureFromBottomTwips = 3100;
constexpr int pictureFromRightTwips = 3000;

} // namespace

// Builds and wires the window without touching the database; that waits for load(). The context is
// kept by reference and must outlive the window.
Form_Main::Form_Main(ui::AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::Form_Main>())
    , m_context(context)
    , m_connMain(context.session)
{
    m_ui->setupUi(this);
    // The picture's corner overlaps the buttons of a small window; they stay clickable.
    m_ui->Image1->lower();
    connect(m_ui->Comm_Registration, &QPushButton::clicked, this, &Form_Main::openRegistration);
    connect(m_ui->Comm_EXIT, &QPushButton::clicked, this, &Form_Main::logOut);
    connect(m_ui->Comm_Help, &QPushButton::clicked, this, &Form_Main::showHelp);
    const std::pair<QPushButton*, ui::WindowKind> windowButtons[] = {
        { m_ui->Com_SealType, ui::WindowKind::SealTypes },
        { m_ui->Com_Tanks, ui::WindowKind::Tanks },
        { m_ui->Com_Products, ui::WindowKind::Products },
        { m_ui->Com_WagonType, ui::WindowKind::WagonTypes },
        { m_ui->Com_USERS, ui::WindowKind::Users },
        { m_ui->Com_OPER, ui::WindowKind::Operations },
        { m_ui->Com_CHARGE, ui::WindowKind::Charges },
        { m_ui->Com_ORDERDAT, ui::WindowKind::Orders },
        { m_ui->Com_WAGONS, ui::WindowKind::Wagons },
        { m_ui->Com_ARCH, ui::WindowKind::Archive },
        { m_ui->Com_Journal, ui::WindowKind::Journal },
        { m_ui->Com_Seals, ui::WindowKind::Seals },
        { m_ui->Com_SCHEME, ui::WindowKind::Scheme },
    };
    // Starts as a null rectangle, which adds nothing to a union, so the result spans just the
    // buttons.
    QRect buttonArea;
    for (const auto& [button, kind] : windowButtons) {
        // The kind is copied into the lambda: a reference would point into the local array, which
        // is gone when a click arrives.
        connect(button, &QPushButton::clicked, this, [this, kind = kind] { m_context.openers.open(kind); });
        buttonArea |= button->geometry();
    }
    // The windows that open later leave the buttons in sight.
    m_context.windows.keepClear(this, buttonArea.united(m_ui->Lb_User_Name->geometry()));
}

// Defined here because unique_ptr needs the complete Ui::Form_Main to delete it, and the header
// only declares that class.
Form_Main::~Form_Main() = default;

bool Form_Main::load(const std::optional<app::ReportFolders>& installed)
{
    Module1& state = m_context.state;
    // A settings problem is shown but does not stop the start; the values already in the state are
    // used.
    const QString settingsProblem = app::startInCurrentFolder(state, installed);
    if (!settingsProblem.isEmpty())
        m_context.messages.warn(this, ui::titles::attention(), settingsProblem);
    m_context.session.clear();
    applyAccessRights();

    const bool connected = m_connMain.open(state.DbConnectionString);
    core::eventlog::write(u"veks "_s + QCoreApplication::applicationVersion() + u" started in "_s + state.AppDir
        + u", data source "_s + db::shownConnectionString(state.DbConnectionString)
        + (connected ? u", the database answers"_s : u", no connection: "_s + m_connMain.failure()));
    if (connected)
        db::LinkState::reportReachable();
    else
        db::LinkState::reportUnreachable();
    // Called directly because on the first load the signal is connected only below, after the
    // report has been made.
    showLink(connected);
    // From now on the lamp follows what the program finds whenever it talks
    // to the database.
    connect(
        &db::LinkState::instance(), &db::LinkState::reachableChanged, this, &Form_Main::showLink, Qt::UniqueConnection);
    // True even when the database does not answer: the window then opens with the red lamp.
    return true;
}

// Both shapes follow the one flag in opposite senses, so the green and the red are not shown
// together.
void Form_Main::showLink(bool reachable)
{
    m_ui->Shape_Green->setVisible(reachable);
    m_ui->Shape_Red->setVisible(!reachable);
    m_ui->Label1->setText(reachable ? u"Связь с базой данных установлена"_s : u"Отсутствует связь с базой данных"_s);
}

void Form_Main::applyAccessRights()
{
    const Module1& state = m_context.state;
    m_ui->Lb_User_Name->setText(u"Пользователь: "_s + state.UserCaption);
    const core::MainWindowAccess access = core::mainWindowAccess(state.UserAccess);
    m_ui->Com_USERS->setEnabled(access.users);
    // These buttons share one right. A new window button has to be added here or given its own
    // line, or it stays enabled at every access level. Registration, exit and help are left out,
    // so they work with nobody logged in.
    for (QPushButton* button :
        { m_ui->Com_SealType, m_ui->Com_CHARGE, m_ui->Com_OPER, m_ui->Com_ORDERDAT, m_ui->Com_Products, m_ui->Com_Tanks,
            m_ui->Com_WAGONS, m_ui->Com_WagonType, m_ui->Com_ARCH, m_ui->Com_Seals, m_ui->Com_SCHEME })
        button->setEnabled(access.catalogs);
    m_ui->Com_Journal->setEnabled(access.journal);
}

void Form_Main::openRegistration()
{
    Form_Registration* dialog
        = m_context.windows.open<Form_Registration>([this] { return new Form_Registration(m_context); });
    // The registry may give no dialog. The unique connection keeps a dialog that is handed back
    // again from updating the buttons twice for one login.
    if (dialog)
        connect(dialog, &Form_Registration::sessionChanged, this, &Form_Main::applyAccessRights, Qt::UniqueConnection);
}

// Ends the session but leaves the window open. The buttons come last because they are set from the
// state that logOut() has just changed.
void Form_Main::logOut()
{
    m_context.session.end(m_context.state.DbConnectionString);
    m_context.state.logOut();
    applyAccessRights();
}

void Form_Main::showHelp()
{
    // The button is F1 of this window: the manual opens where F1 would open it.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Delivered before the call returns, so the event may live on the stack. It passes the
    // application's event filters, where Program installs the help.
    QCoreApplication::sendEvent(this, &f1);
}

void Form_Main::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyResizeRule();
}

void Form_Main::applyResizeRule()
{
    if (isMinimized())
        return;
    const QSize outer = frameGeometry().size();
    const int height = ui::pixelsToTwips(outer.height(), this);
    const int width = ui::pixelsToTwips(outer.width(), this);
    if (height <= minimisedHeightTwips || width <= minimisedWidthTwips)
        return;
    // Where 15 twips make a pixel, the least size is 1061 by 418 pixels. An outer size of 1200 by
    // 300 is 18000 by 4500 twips: the width stays, the height is raised to 6270, and the window
    // becomes 1200 by 418.
    if (height < minimumHeightTwips || width < minimumWidthTwips) {
        const QSize frame = outer - size();
        const QSize least(ui::twipsToPixels(qMax(width, minimumWidthTwips), this),
            ui::twipsToPixels(qMax(height, minimumHeightTwips), this));
        // resize() takes the size without the frame, so the frame is subtracted. The picture is
        // not placed here, since the new size brings another resizeEvent that does it.
        resize(least - frame);
        return;
    }
    m_ui->Image1->move(ui::twipsToPixels(width - pictureFromRightTwips, this),
        ui::twipsToPixels(height - pictureFromBottomTwips, this));
}
