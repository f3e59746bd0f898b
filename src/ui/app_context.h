#pragma once

#include "core/clock.h"
#include "module1/module1.h"
#include "ui/messages.h"
#include "ui/pick_targets.h"
#include "ui/window_openers.h"
#include "ui/window_registry.h"

namespace ui {

// What every window of the program is given: the shared state, the clock,
// the message service, the window registry, the openers of the windows and
// the targets of the pickers.
struct AppContext
{
    Module1& state;
    const core::Clock& clock;
    Messages& messages;
    WindowRegistry& windows;
    WindowOpeners& openers;
    PickTargets& pickTargets;
};

} // namespace ui
