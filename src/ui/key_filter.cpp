/*
 * Restricts what can be typed into a line edit. Each factory function attaches a filter with its
 * own set of characters, and the filter swallows a key press by returning true or leaves it to the
 * box by returning false.
 */
#include "key_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace ui {

KeyFilter::KeyFilter(QLineEdit* box, QString allowed, bool acceptsEnter)
    : QObject(box)
    , m_allowed(std::move(allowed))
    , m_acceptsEnter(acceptsEnter)
{
    // The box is also the filter's parent, so the objects the factories create with new are
    // deleted with it.
    box->installEventFilter(this);
}

void KeyFilter::digits(QLineEdit* box)
{
    new KeyFilter(box, u"0123456789"_s, false);
}

void KeyFilter::digitsAndEnter(QLineEdit* box)
{
    new KeyFilter(box, u"0123456789"_s, true);
}

void KeyFilter::measure(QLineEdit* box)
{
    new KeyFilter(box, u"0123456789."_s, true);
}

void KeyFilter::periodText(QLineEdit* box)
{
    new KeyFilter(box, u"0123456789: -"_s, false);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Decided before the text is looked at: Enter carries a control character, which the next
    // check would let through.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return !m_acceptsEnter;
    // Editing keys and shortcuts such as Ctrl+V type no printable character.
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    for (const QChar c : text) {
        if (!m_allowed.contains(c))
            return true;
    }
    return false;
}

} // namespace ui
