// Opens the scheme of the rack, as a dispatcher would, lets a burst of the
// rack's reports (each its own transaction) run against the database in
// another process (psql with the rack's role and the SQL file given) and
// waits until the scheme shows the last of them. Prints, in one line:
//   cars=N burst_ms=B settle_ms=S freeze_ms=Z equal=yes|no
// burst: how long the reports took to run;
// settle: from the burst's end until the scheme showed its last change;
// freeze: the longest the event loop did not run while the burst came in;
// equal: whether the scheme then held what a fresh read gives.
//   bench_scheme <connection string> <burst.sql> <database> <sentinel OP_NOMER>
// The burst's last report selects the sentinel operation for loading.

#include "bench_context.h"
#include "scheme/form_scheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the scheme shows of every car, in one text a car, in number order.
QStringList shownCars(const Form_SCHEME& scheme)
{
    QList<scheme::SchemeCar> cars = scheme.cars().values();
    std::sort(cars.begin(), cars.end(),
        [](const scheme::SchemeCar& a, const scheme::SchemeCar& b) { return a.number < b.number; });
    QStringList texts;
    for (const scheme::SchemeCar& car : cars)
        texts.append(car.wholeRow);
    return texts;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: bench_scheme <connection string> <burst.sql> <database> <sentinel>\n");
        return 2;
    }
    bench::Workstation workstation(arguments.at(1), QDateTime::currentDateTime(), 2);
    const qint32 sentinel = arguments.at(4).toInt();

    QLabel mainWindow(u"Учет налива темных нефтепродуктов"_s);
    mainWindow.show();
    auto* scheme = new Form_SCHEME(workstation.context);
    scheme->setAttribute(Qt::WA_DeleteOnClose);
    if (!scheme->load())
        return 1;
    scheme->resize(scheme::openingSize(QSize(1280, 1024)));
    scheme->show();
    bench::waitUntil([scheme] { return !scheme->isLoading() && scheme->isLive(); });
    const auto sentinelShown = [scheme, sentinel] {
        for (const scheme::SchemeCar& car : scheme->cars()) {
            if (car.number == sentinel)
                return car.state == 6;
        }
        return false;
    };

    bench::FreezeMeter freeze;
    freeze.start();

    QProcess burst;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PGOPTIONS"_s, u"-c role=veks_rack"_s);
    burst.setProcessEnvironment(environment);
    burst.start(u"psql"_s,
        { u"-X"_s, u"-q"_s, u"-o"_s, u"/dev/null"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, arguments.at(3), u"-f"_s,
            arguments.at(2) });
    QElapsedTimer burstTime;
    burstTime.start();
    qint64 burstMs = 0;
    QElapsedTimer settle;
    QObject::connect(&burst, &QProcess::finished, [&] {
        burstMs = burstTime.elapsed();
        settle.start();
    });
    bench::waitUntil(
        [&] { return burst.state() == QProcess::NotRunning && (burst.exitCode() != 0 || sentinelShown()); });
    const qint64 settleMs = settle.isValid() ? settle.elapsed() : 0;
    freeze.stop();
    if (burst.exitCode() != 0) {
        std::fprintf(stderr, "%s", burst.readAllStandardError().constData());
        return 1;
    }

    const QStringList live = shownCars(*scheme);
    scheme->refresh();
    bench::waitUntil([scheme] { return !scheme->isLoading(); });
    const bool equal = live == shownCars(*scheme);
    std::printf("cars=%d burst_ms=%lld settle_ms=%lld freeze_ms=%lld equal=%s\n", int(live.size()),
        static_cast<long long>(burstMs), static_cast<long long>(settleMs), static_cast<long long>(freeze.longest()),
        equal ? "yes" : "no");
    scheme->close();
    return equal ? 0 : 1;
}
