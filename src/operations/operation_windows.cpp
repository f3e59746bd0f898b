/*
 * Registers two openers with the context: one for the operations list, one that opens an operation
 * by its identifier.
 */
#include "operation_windows.h"

#include "operations/form_opers.h"

namespace operations {

void registerOperationWindows(ui::AppContext& context)
{
    context.openers.setOpener(ui::WindowKind::Operations, [&context]() -> QWidget* {
        return context.windows.open<Form_OPERS>([&context] { return new Form_OPERS(context); });
    });
    context.openers.setOperationOpener(ui::OperationView::Current, [&context](qint32 id) {
        // Goes through the list's own opener, so the list is open before the edit starts; without
        // a list nothing happens.
        if (auto* list = qobject_cast<Form_OPERS*>(context.openers.open(ui::WindowKind::Operations)))
            list->editOperation(id);
    });
}

} // namespace operations
