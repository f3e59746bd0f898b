// Opens the operations list on "Все" over its period, as a dispatcher would,
// lets a burst of changes of their own transactions run against the database
// in another process (psql with the SQL file given) and waits until the list
// shows the last of them. Prints, in one line:
//   rows=N settle_ms=S freeze_ms=Z before_mb=B peak_mb=M equal=yes|no
// settle: from the burst's end until the list showed its last change; freeze:
// the longest the event loop did not run while the burst came in; equal:
// whether the list then held what a fresh query reads; before and peak: the
// process's resident memory when the burst began and its peak until a second
// after the list showed the last change. A flood of announcements may still
// be arriving when the list read every row again and showed it: the freeze
// and the peak count that second too.
//   bench_live <connection string> <today, YYYY-MM-DD> <burst.sql> <database>
// The burst's last statement sets OP_MASSA_SHIP of the list's first row to
// 424242.

#include "bench_context.h"
#include "operations/form_opers.h"
#include "ui/list_window.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList allTexts(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells.append(model.index(row, column).data().toString());
        texts.append(cells.join(u'|'));
    }
    return texts;
}

// A figure of /proc/self/status ("VmHWM:", "VmRSS:") in MB.
long long statusMb(const QByteArray& field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: bench_live <connection string> <today> <burst.sql> <database>\n");
        return 2;
    }
    bench::Workstation workstation(
        arguments.at(1), QDateTime(QDate::fromString(arguments.at(2), u"yyyy-MM-dd"_s), QTime(12, 0)), 2);
    ui::AppContext& context = workstation.context;

    QLabel mainWindow(u"Учет налива темных нефтепродуктов"_s);
    mainWindow.show();
    auto* list = new Form_OPERS(context);
    list->setAttribute(Qt::WA_DeleteOnClose);
    if (!list->load())
        return 1;
    list->show();
    bench::waitUntil([list] { return !list->isLoading(); });
    for (const QString& combo : { u"Combo_ACTIVE"_s, u"Combo_StatusRec"_s }) {
        auto* box = list->findChild<QComboBox*>(combo);
        box->setCurrentIndex(0);
        emit box->activated(0);
        bench::waitUntil([list] { return !list->isLoading(); });
    }
    bench::waitUntil([list] { return list->isLive(); });
    const QAbstractItemModel& model = *list->findChild<QTableView*>()->model();
    const QString sentinel = model.index(0, 0).data().toString();
    const auto sentinelShown = [&] {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == sentinel)
                // Shown in digit groups.
                return model.index(row, 6).data().toString().remove(QChar(0x00a0)) == u"424242"_s;
        }
        return false;
    };

    bench::FreezeMeter freeze;
    freeze.start();

    const long long beforeMb = statusMb("VmRSS:");
    {
        // The peak from now on.
        QFile clear(u"/proc/self/clear_refs"_s);
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return 1;
    }
    QProcess burst;
    burst.start(u"psql"_s,
        { u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, arguments.at(4), u"-f"_s, arguments.at(3) });
    QElapsedTimer settle;
    QObject::connect(&burst, &QProcess::finished, [&] { settle.start(); });
    bench::waitUntil([&] { return burst.state() == QProcess::NotRunning && sentinelShown(); });
    const qint64 settleMs = settle.isValid() ? settle.elapsed() : 0;
    QElapsedTimer after;
    after.start();
    bench::waitUntil([&] { return after.elapsed() >= 1000; });
    const long long peakMb = statusMb("VmHWM:");
    freeze.stop();
    if (burst.exitCode() != 0) {
        std::fprintf(stderr, "%s", burst.readAllStandardError().constData());
        return 1;
    }

    const QStringList live = allTexts(model);
    list->refresh();
    bench::waitUntil([list] { return !list->isLoading(); });
    const bool equal = live == allTexts(model);
    std::printf("rows=%d settle_ms=%lld freeze_ms=%lld before_mb=%lld peak_mb=%lld equal=%s\n", int(live.size()),
        static_cast<long long>(settleMs), static_cast<long long>(freeze.longest()), beforeMb, peakMb,
        equal ? "yes" : "no");
    list->close();
    return equal ? 0 : 1;
}
