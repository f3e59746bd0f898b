#include "catalog_windows.h"

#include "catalogs/sealtype/form_sealtype.h"
#include "catalogs/users/form_users.h"
#include "catalogs/wagons/form_wagons.h"
#include "catalogs/wagontype/form_wagontype.h"

namespace catalogs {

namespace {

template <class Window> void registerWindow(ui::AppContext& context, ui::WindowKind kind)
{
    context.openers.setOpener(kind,
        [&context]() -> QWidget* { return context.windows.open<Window>([&context] { return new Window(context); }); });
}

} // namespace

void registerCatalogWindows(ui::AppContext& context)
{
    registerWindow<Form_SealType>(context, ui::WindowKind::SealTypes);
    registerWindow<Form_WagonType>(context, ui::WindowKind::WagonTypes);
    registerWindow<Form_WAGONS>(context, ui::WindowKind::Wagons);
    registerWindow<Form_Users>(context, ui::WindowKind::Users);
}

} // namespace catalogs
