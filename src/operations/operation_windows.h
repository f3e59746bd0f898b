#pragma once

#include "ui/app_context.h"

namespace operations {

// Tells the program how to open the operations list.
void registerOperationWindows(ui::AppContext& context);

} // namespace operations
