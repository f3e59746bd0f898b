/*
 * Opens the scheme of the rack through the window registry, on demand; the context is captured by
 * reference and must outlive the opener.
 */
#include "scheme_windows.h"

#include "scheme/form_scheme.h"

namespace scheme {

void registerSchemeWindows(ui::AppContext& context)
{
    context.openers.setOpener(ui::WindowKind::Scheme, [&context]() -> QWidget* {
        return context.windows.open<Form_SCHEME>([&context] { return new Form_SCHEME(context); });
    });
}

} // namespace scheme
