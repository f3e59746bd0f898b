#pragma once

#include "ui/messages.h"

#include <QList>

#include <QString>
#include <functional>

namespace ui {

// Records every message instead of showing it and answers the questions from
// a queue (No when the queue is empty). For tests.
class MessageRecorder final : public Messages
{
public:
    struct Message
    {
        QString title;
        QString text;
        bool question = false;
    };

    void warn(QWidget* parent, const QString& title, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;

    void answerNext(bool yes) { m_answers.append(yes); }
    // Called with each message as it is shown, for checks of the window
    // behind it.
    std::function<void(const Message&)> onMessage;
    const QList<Message>& messages() const { return m_messages; }
    // The recorded messages, then forgets them.
    QList<Message> take();
    void clear();

private:
    QList<Message> m_messages;
    QList<bool> m_answers;
};

} // namespace ui
