#include "help.h"

#include "ui/form_help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

namespace ui {

QString manualIndex()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    // Installed: bin/veks and share/veks/manual. Built: the build tree's
    // manual/html, two folders above any of its programs (src/app/veks,
    // tests/gui/test_...).
    for (const QString& candidate : { u"../share/veks/manual/index.html"_s, u"../../manual/html/index.html"_s }) {
        const QFileInfo index(bin.filePath(candidate));
        if (index.isFile())
            return index.canonicalFilePath();
    }
    return {};
}

Help::Help(QString index, QObject* parent)
    : QObject(parent)
    , m_index(std::move(index))
{
}

Help::~Help()
{
    delete m_window.data();
}

QString windowClass(const QWidget* window)
{
    // The C++ class, also of a window without a meta-object of its own.
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(*window).name(), nullptr, nullptr, &status), &std::free);
    const QString full = status == 0 && name ? QString::fromLatin1(name.get())
                                             : QString::fromLatin1(window->metaObject()->className());
    return full.section(u"::"_s, -1);
}

QString Help::sectionOf(const QWidget* window)
{
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const QString name = windowClass(w);
        if (name.startsWith(u"Form_"_s))
            return name;
    }
    return {};
}

void Help::showFor(const QWidget* window)
{
    showSection(sectionOf(window));
}

Form_Help* Help::showSection(const QString& section)
{
    // Over a dialog that waits for its answer (the columns of an import, a
    // file to choose) only a window of that dialog's own can be used.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        auto* over = new Form_Help(m_index, modal);
        over->setWindowFlag(Qt::Window);
        over->setAttribute(Qt::WA_DeleteOnClose);
        over->showSection(section);
        return over;
    }
    // One window for the program's run: closing it hides it, and it opens
    // again with its history.
    if (!m_window)
        m_window = new Form_Help(m_index);
    m_window->showSection(section);
    return m_window;
}

bool Help::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !watched->isWidgetType())
        return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    // A message: the chapter of messages, at its row.
    if (const auto* box = qobject_cast<const QMessageBox*>(window)) {
        showSection(u"messages"_s)->findFromSection(box->text());
        return true;
    }
    showFor(window);
    return true;
}

} // namespace ui
