#pragma once

#include "ui/app_context.h"

namespace catalogs {

// Tells the program how to open each catalog window.
void registerCatalogWindows(ui::AppContext& context);

} // namespace catalogs
