#pragma once

#include "ui/app_context.h"

namespace app {

// Tells the program how to open each of its windows.
void registerProgramWindows(ui::AppContext& context);

} // namespace app
