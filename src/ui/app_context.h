#pragma once

#include "ui/messages.h"
#include "ui/pick_targets.h"
#include "ui/window_registry.h"

namespace ui {

// What every window of the program is given: the message service, the window
// registry and the targets of the pickers.
struct AppContext
{
    Messages& messages;
    WindowRegistry& windows;
    PickTargets& pickTargets;
};

} // namespace ui
