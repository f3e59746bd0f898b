#include "app/form_main.h"
#include "app/program_windows.h"
#include "app/single_instance.h"
#include "app/translation.h"
#include "core/clock.h"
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

    core::SystemClock clock;
    ui::BoxMessages messages;
    ui::WindowRegistry windows;
    ui::WindowOpeners openers;
    ui::PickTargets pickTargets;
    ui::AppContext context { module1(), clock, messages, windows, openers, pickTargets };
    app::registerProgramWindows(context);

    auto* mainWindow = new Form_Main(context);
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->load();
    mainWindow->showMaximized();
    const int status = application.exec();
    db::session::end(module1().DbConnectionString);
    return status;
}
