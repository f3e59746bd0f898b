#pragma once

#include "ui/app_context.h"

namespace archive {

// Tells the program how to open the archive and the journal.
void registerArchiveWindows(ui::AppContext& context);

} // namespace archive
