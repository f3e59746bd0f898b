#include "archive_windows.h"

#include "archive/form_archiv.h"
#include "archive/form_journal.h"

namespace archive {

void registerArchiveWindows(ui::AppContext& context)
{
    context.openers.setOpener(ui::WindowKind::Archive, [&context]() -> QWidget* {
        return context.windows.open<Form_ARCHIV>([&context] { return new Form_ARCHIV(context); });
    });
    context.openers.setOpener(ui::WindowKind::Journal, [&context]() -> QWidget* {
        return context.windows.open<Form_Journal>([&context] { return new Form_Journal(context); });
    });
}

} // namespace archive
