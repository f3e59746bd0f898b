#pragma once

#include "ui/messages.h"
#include "ui/pick_targets.h"
#include "ui/window_openers.h"
#include "ui/window_registry.h"

namespace ui {

// What every window of the program is given: the message service, the window
// registry, the openers of the windows and the targets of the pickers.
struct AppContext
{
    Messages& messages;
    WindowRegistry& windows;
    WindowOpeners& openers;
    PickTargets& pickTargets;
};

} // namespace ui
