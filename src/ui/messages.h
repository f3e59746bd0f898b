#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace db {
class Connection;
}

namespace ui {

// Titles and texts the windows share.
namespace titles {
QString application(); // "Учет налива темных нефтепродуктов"
QString attention(); // "Внимание!"
QString search(); // "Поиск"
} // namespace titles

// Every message box of the program goes through this service, so that a test
// can record the messages and answer the questions.
class Messages
{
public:
    // Shows "Связь с базой данных потеряна и восстановлена" once each time a
    // lost connection was opened anew and the action went on, after it.
    Messages();
    virtual ~Messages() = default;
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    // A message with an OK button.
    virtual void warn(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with Yes and No; true only for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text) = 0;

    // "Нет соединения с базой данных SQL!" under the application's title,
    // with the data source and the driver's message of the failed open.
    void noConnection(QWidget* parent, const db::Connection& connection, const QString& connectionString);

private:
    // Goes first, with the restored-link messages still waiting for it.
    QObject m_linkReceiver;
};

// Real message boxes.
class BoxMessages final : public Messages
{
public:
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;
};

} // namespace ui
