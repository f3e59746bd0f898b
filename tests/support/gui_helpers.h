#pragma once

#include "ui/app_context.h"
#include "ui/message_recorder.h"

#include <QApplication>
#include <QObject>
#include <QString>
#include <QWidget>

#include <stdexcept>

// The services a window gets, with the messages recorded instead of shown.
struct TestContext
{
    ui::MessageRecorder messages;
    ui::WindowRegistry windows;
    ui::PickTargets pickTargets;
    ui::AppContext context { messages, windows, pickTargets };
};

// The control called `name` under `root`; a missing control fails the test
// with its name.
template <class T> T* child(const QObject* root, const QString& name)
{
    T* found = root->findChild<T*>(name);
    if (!found)
        throw std::runtime_error("no control " + name.toStdString());
    return found;
}

// The open top-level window of this class, or nullptr.
template <class T> T* openWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Closes and destroys every top-level window, so a test leaves nothing behind.
void closeAllWindows();
