#include "operation_windows.h"

#include "operations/form_opers.h"

namespace operations {

void registerOperationWindows(ui::AppContext& context)
{
    context.openers.setOpener(ui::WindowKind::Operations, [&context]() -> QWidget* {
        return context.windows.open<Form_OPERS>([&context] { return new Form_OPERS(context); });
    });
}

} // namespace operations
