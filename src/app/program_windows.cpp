/*
 * Fills the program's context: the four groups of windows are registered in it, then the help is
 * installed as an event filter on the application, where it sees the keys of every window.
 */
#include "program_windows.h"

#include "archive/archive_windows.h"
#include "catalogs/catalog_windows.h"
#include "operations/operation_windows.h"

#include "scheme/scheme_windows.h"
#include <QApplication>

namespace app {

void registerProgramWindows(ui::AppContext& context)
{
    catalogs::registerCatalogWindows(context);
    operations::registerOperationWindows(context);
    archive::registerArchiveWindows(context);
    scheme::registerSchemeWindows(context);
}

Program::Program(QApplication& application)
{
    registerProgramWindows(context);
    application.installEventFilter(&help);
}

} // namespace app
