#include "app/form_main.h"
#include "app/single_instance.h"
#include "app/translation.h"
#include "catalogs/catalog_windows.h"
#include "db/session.h"
#include "module1/module1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    app::SingleInstance instance;
    if (!instance.acquire())
        return 0;

    QApplication application(argc, argv);
    app::installQtTranslation(application);

    ui::BoxMessages messages;
    ui::WindowRegistry windows;
    ui::WindowOpeners openers;
    ui::PickTargets pickTargets;
    ui::AppContext context { messages, windows, openers, pickTargets };
    catalogs::registerCatalogWindows(context);

    auto* mainWindow = new Form_Main(context);
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->load();
    mainWindow->showMaximized();
    const int status = application.exec();
    db::session::end(module1().DbConnectionString);
    return status;
}
