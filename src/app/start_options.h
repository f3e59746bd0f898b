#pragma once

#include <QString>
#include <QStringList>

namespace app {

// What the command line asks for. Without an option the program starts as
// it always did, in the folder it was started in.
struct StartOptions
{
    bool help = false; // --help, -h: print the usage and end
    bool version = false; // --version: print the version and end
    bool userFolder = false; // --user-folder: work in the user's own folder (the desktop menu starts it so)
    bool checkInstallation = false; // --check-installation: report what the program finds, and end
    QString error; // an argument the program does not know
};

// The options of the arguments after the program's name.
StartOptions parseStartOptions(const QStringList& arguments);

// The usage, printed by --help and after an argument the program does not know.
QString usageText();

} // namespace app
