#pragma once

#include "core/clock.h"
#include "ui/app_context.h"
#include "ui/help.h"

class QApplication;

namespace app {

// Tells the program how to open each of its windows.
void registerProgramWindows(ui::AppContext& context);

// The program's state and services as main() runs them: every window
// registered, real message boxes, F1 opening the manual in every window.
struct Program
{
    explicit Program(QApplication& application);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Module1 state;
    db::Session session;
    core::SystemClock clock;
    ui::BoxMessages messages;
    ui::WindowRegistry windows;
    ui::WindowOpeners openers;
    ui::PickTargets pickTargets;
    ui::AppContext context { state, session, clock, messages, windows, openers, pickTargets };
    ui::Help help;
};

} // namespace app
