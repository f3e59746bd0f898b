/*
 * Registers, by window kind, the openers through which callers reach these forms without including
 * them; the lambdas hold a reference to the context, which therefore must outlive them.
 */
#include "archive_windows.h"

#include "archive/form_archiv.h"
#include "archive/form_journal.h"
#include "archive/form_seals.h"
#include "archive/form_view_oper_a.h"

namespace archive {

void registerArchiveWindows(ui::AppContext& context)
{
    context.openers.setOpener(ui::WindowKind::Archive, [&context]() -> QWidget* {
        return context.windows.open<Form_ARCHIV>([&context] { return new Form_ARCHIV(context); });
    });
    context.openers.setOpener(ui::WindowKind::Journal, [&context]() -> QWidget* {
        return context.windows.open<Form_Journal>([&context] { return new Form_Journal(context); });
    });
    context.openers.setOpener(ui::WindowKind::Seals, [&context]() -> QWidget* {
        return context.windows.open<Form_SEALS>([&context] { return new Form_SEALS(context); });
    });
    // The view belongs to the archive, whose connection it reads.
    context.openers.setOperationOpener(ui::OperationView::Archived, [&context](qint32 id) {
        // Opening the archive first gives the view its parent and its connection. If that yields
        // no Form_ARCHIV, the cast gives null and no view is opened.
        if (auto* archive = qobject_cast<Form_ARCHIV*>(context.openers.open(ui::WindowKind::Archive)))
            Form_View_OPER_A::open(*archive, id);
    });
}

} // namespace archive
