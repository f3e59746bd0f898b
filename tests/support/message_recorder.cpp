/*
 * Each message joins one list before the hook runs, so the hook already finds it in messages().
 * Questions are answered from a second list, which take() leaves alone and clear() empties too.
 */
#include "message_recorder.h"

namespace ui {

void MessageRecorder::warn(QWidget*, const QString& title, const QString& text)
{
    m_messages.append({ title, text, false });
    if (onMessage)
        onMessage(m_messages.constLast());
}

bool MessageRecorder::askYesNo(QWidget*, const QString& title, const QString& text)
{
    m_messages.append({ title, text, true });
    if (onMessage)
        onMessage(m_messages.constLast());
    // Read after the hook has run, so onMessage can still queue the answer to this very question.
    return m_answers.isEmpty() ? false : m_answers.takeFirst();
}

QList<MessageRecorder::Message> MessageRecorder::take()
{
    return std::exchange(m_messages, {});
}

void MessageRecorder::clear()
{
    m_messages.clear();
    m_answers.clear();
}

} // namespace ui
