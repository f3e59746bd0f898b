#include "start_options.h"

using namespace Qt::Literals::StringLiterals;

namespace app {

StartOptions parseStartOptions(const QStringList& arguments)
{
    StartOptions options;
    for (const QString& argument : arguments) {
        if (argument == u"--version")
            options.version = true;
        else if (argument == u"--user-folder")
            options.userFolder = true;
        else if (argument == u"--check-installation")
            options.checkInstallation = true;
        else if (options.error.isEmpty())
            options.error = argument;
    }
    return options;
}

QString usageText()
{
    return u"usage: veks [--user-folder] [--check-installation] [--version]\n"
           "  --user-folder         work in the user's own folder: the settings file is kept there\n"
           "  --check-installation  print what the program finds (settings, report program,\n"
           "                        templates, translations, database driver) and end\n"
           "  --version             print the version and end\n"_s;
}

} // namespace app
