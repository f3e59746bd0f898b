// Listens on a channel as a live list does (db::ChangeListener) and keeps
// the identifiers it hears. Prints "listening" once its subscription took
// effect and, when it hears the identifier -1, "heard N" (the announcements
// before it), writes the identifiers heard to the file, one a line, and ends;
// it ends too when its standard input closes (the benchmark that started it
// ended).
//   bench_listen <connection string> <channel> <file of identifiers>

#include "db/change_listener.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: bench_listen <connection string> <channel> <file of identifiers>\n");
        return 2;
    }
    db::ChangeListener listener(arguments.at(1), arguments.at(2));
    long long heard = 0;
    QSet<qint64> ids;
    QObject::connect(&listener, &db::ChangeListener::listening, [] {
        std::printf("listening\n");
        std::fflush(stdout);
    });
    QObject::connect(&listener, &db::ChangeListener::stopped,
        [](const QString& reason) { std::fprintf(stderr, "stopped: %s\n", qPrintable(reason)); });
    QObject::connect(&listener, &db::ChangeListener::announced, [&](qint64 id) {
        if (id != -1) {
            ++heard;
            ids.insert(id);
            return;
        }
        QFile file(arguments.at(3));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            QCoreApplication::exit(1);
        for (const qint64 each : std::as_const(ids))
            file.write(QByteArray::number(each) + '\n');
        file.close();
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
