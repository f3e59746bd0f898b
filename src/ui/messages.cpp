/*
 * Supplies the shared titles and shows messages through the virtual warn() and askYesNo(). Both
 * the restored-link notice and noConnection() go through warn(), so another Messages
 * implementation receives them too.
 */
#include "messages.h"

#include "db/link_state.h"
#include "db/query.h"
#include "db/reconnect.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace ui {

QString titles::application()
{
    return u"Учет налива темных нефтепродуктов"_s;
}

QString titles::attention()
{
    return u"Внимание!"_s;
}

QString titles::search()
{
    return u"Поиск"_s;
}

Messages::Messages()
{
    // Queued, so the box opens from the event loop and not inside the code that emitted the
    // signal.
    QObject::connect(
        &db::LinkState::instance(), &db::LinkState::restored, &m_linkReceiver,
        [this] { warn(QApplication::activeWindow(), titles::attention(), db::reconnect::restoredText()); },
        Qt::QueuedConnection);
}

void Messages::noConnection(QWidget* parent, const db::Connection& connection, const QString& connectionString)
{
    warn(parent, titles::application(), db::noConnectionReport(connection, connectionString));
}

void BoxMessages::warn(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

bool BoxMessages::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    // No is the default button, so pressing Enter straight away does not confirm.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace ui
