/*
 * Registers one opener for each catalog window under its kind, with the window itself created
 * inside the opener's lambda.
 */
#include "catalog_windows.h"

#include "catalogs/charges/form_charges.h"
#include "catalogs/orders/form_orderdat.h"
#include "catalogs/products/form_products.h"
#include "catalogs/sealtype/form_sealtype.h"
#include "catalogs/tanks/form_tanks.h"
#include "catalogs/users/form_users.h"
#include "catalogs/wagons/form_wagons.h"
#include "catalogs/wagontype/form_wagontype.h"

namespace catalogs {

namespace {

// Window must have a constructor that takes the context alone. The inner lambda is handed to
// context.windows as the way to create the window. Both lambdas keep a reference to the context,
// so it must outlive the registered opener.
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
    registerWindow<Form_Tanks>(context, ui::WindowKind::Tanks);
    registerWindow<Form_Products>(context, ui::WindowKind::Products);
    registerWindow<Form_CHARGES>(context, ui::WindowKind::Charges);
    registerWindow<Form_OrderDat>(context, ui::WindowKind::Orders);
    registerWindow<Form_Users>(context, ui::WindowKind::Users);
}

} // namespace catalogs
