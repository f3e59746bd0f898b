#pragma once

#include "ui/app_context.h"

namespace archive {

// Tells the program how to open the archive, the journal, the seal journal
// and the view of an archived operation.
void registerArchiveWindows(ui::AppContext& context);

} // namespace archive
