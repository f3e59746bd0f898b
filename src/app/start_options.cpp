/*
 * Turns the command line into flags and supplies the usage text. The parser only records what it
 * meets, in any order; main() decides which option wins when several are given.
 */
#include "start_options.h"

using namespace Qt::Literals::StringLiterals;

namespace app {

StartOptions parseStartOptions(const QStringList& arguments)
{
    StartOptions options;
    // Only the first unknown argument is kept: "--foo --help --bar" gives the error --foo and
    // still sets help. Names must match exactly, so --user-folder=x is unknown too.
    for (const QString& argument : arguments) {
        if (argument == u"--help" || argument == u"-h")
            options.help = true;
        else if (argument == u"--version")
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
    // The compiler joins these pieces into one literal, so the u of the first and the _s of the
    // last hold for the whole text.
    return u"usage: veks [--user-folder] [--check-installation] [--version] [--help]\n"
           "  --user-folder         work in the user's own folder (~/.config/veks): the settings\n"
           "                        file is kept there\n"
           "  --check-installation  print what the program finds (settings, report program,\n"
           "                        templates, translations, database driver and connection),\n"
           "                        say ready or not ready, and end; it writes no file\n"
           "  --version             print the version and end\n"
           "  --help, -h            print this text and end\n"
           "Without an option the program works in its current folder. Its log is\n"
           "~/.local/state/veks/veks.log.\n"_s;
}

} // namespace app
