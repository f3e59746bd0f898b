#pragma once

#include "core/clock.h"
#include "db/session.h"
#include "module1/module1.h"
#include "ui/messages.h"
#include "ui/pick_targets.h"
#include "ui/window_openers.h"
#include "ui/window_registry.h"

namespace ui {

// What every window of the program is given: the shared state, the user's
// database session, the clock, the message service, the window registry, the
// openers of the windows and the targets of the pickers.
struct AppContext
{
    Module1& state;
    db::Session& session;
    const core::Clock& clock;
    Messages& messages;
    WindowRegistry& windows;
    WindowOpeners& openers;
    PickTargets& pickTargets;
};

} // namespace ui
