#pragma once

#include "ui/app_context.h"

namespace scheme {

// Tells the program how to open the scheme of the rack.
void registerSchemeWindows(ui::AppContext& context);

} // namespace scheme
