// Listens on a channel as a live list does (db::ChangeListener) and counts
// the announcements it hears. Prints "listening" once its subscription took
// effect and, when it hears the identifier -1, the number it heard before,
// then ends; it ends too when its standard input closes (the benchmark that
// started it ended).
//   bench_listen <connection string> <channel>

#include "db/change_listener.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: bench_listen <connection string> <channel>\n");
        return 2;
    }
    db::ChangeListener listener(arguments.at(1), arguments.at(2));
    long long heard = 0;
    QObject::connect(&listener, &db::ChangeListener::listening, [] {
        std::printf("listening\n");
        std::fflush(stdout);
    });
    QObject::connect(&listener, &db::ChangeListener::stopped,
        [](const QString& reason) { std::fprintf(stderr, "stopped: %s\n", qPrintable(reason)); });
    QObject::connect(&listener, &db::ChangeListener::announced, [&](qint64 id) {
        if (id != -1) {
            ++heard;
            return;
        }
        std::printf("heard %lld\n", heard);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(1);
        }
    });
    listener.start();
    return application.exec();
}
