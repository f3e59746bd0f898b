// Opens one list as its button would, under the event loop with a real grid,
// and prints what the user would notice, in one line:
//   rows=N first_screen_ms=F all_rows_ms=A freeze_ms=Z peak_mb=M list_mb=L cpu_ms=C window_cpu_ms=W
// first screen: the grid's first paint with rows in it; freeze: the longest
// the event loop did not run, from before the window opens until every row
// is in; peak: the process's VmHWM; list: that peak less what the process
// held before the window opened (VmRSS); cpu: the processor time of all the
// process's threads from before the window opens (for the operations list
// from choosing "Все") until every row is in and painted, and of the window's
// thread alone. The operations list opens on its default
// filter and then shows "Все", which its first screen and all rows count
// from; the archive shows its default month. "Today" is the date given.
//   bench_lists wagons|journal|operations|archive <connection string> [today, YYYY-MM-DD]

#include "bench_context.h"

#include "archive/form_archiv.h"
#include "catalogs/catalog_windows.h"
#include "db/connection.h"
#include "db/period.h"
#include "operations/form_opers.h"
#include "ui/list_window.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace {

// The event journal's list as it is declared for the program: its columns,
// the whole journal as the period, newest first.
class JournalList final : public ui::ListWindow
{
    Q_OBJECT
public:
    explicit JournalList(ui::AppContext& context)
        : ui::ListWindow(context, nullptr)
    {
        auto* grid = new QTableView(this);
        grid->setObjectName(u"DataGrid_Journal"_s);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        resize(1100, 500);
        setUpList({ grid, nullptr, nullptr, nullptr });
    }

private:
    QList<ui::ListColumn> columns() const override
    {
        using ui::Reads;
        return {
            { u"Event_T"_s, u"Время события"_s, 2100 },
            { u"W_NOMER"_s, u"Цистерна"_s, 1200, Qt::AlignHCenter },
            { u"OP_NOMER"_s, u"Номер отгрузки"_s, 1800, Qt::AlignHCenter, Reads::Integer },
            { u"Status_N"_s, u"Статус"_s, 2000 },
            { u"UW_Famaly"_s, u"Пользователь"_s, 3000 },
            { u"MASSA"_s, u"Масса, кг"_s, 1500, Qt::AlignRight, Reads::Number },
            { u"VOLUME"_s, u"Объем, л"_s, 1500, Qt::AlignRight, Reads::Number },
            { u"TEMPER"_s, u"Температура, гр.С"_s, 2100, Qt::AlignRight, Reads::Number },
            { u"DENSITY"_s, u"Плотность, кг/куб.м"_s, 2200, Qt::AlignRight, Reads::Number },
            { u"Event_Time"_s, {}, 0, Qt::AlignLeft, Reads::DateTime },
        };
    }

    ui::ListQuery listQuery() const override
    {
        return { u"dbo.V_Journal_Events"_s,
            u" WHERE "_s + db::periodCondition(connection(), u"Event_Time"_s) + u" ORDER BY "_s
                + db::newestFirstOrder(connection(), u"Event_Time"_s),
            { u"2000-01-01 00:00:00"_s, u"2099-12-31 23:59:59"_s } };
    }

    void storeCurrentRow(const db::Row*) override { }
};

// Watches the grid's viewport for its first paint with rows.
class FirstScreen final : public QObject
{
public:
    FirstScreen(QTableView* grid, const QElapsedTimer& clock)
        : m_grid(grid)
        , m_clock(clock)
    {
        grid->viewport()->installEventFilter(this);
    }
    qint64 ms = -1;
    // Paints before this do not count.
    qint64 fromMs = 0;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && ms < 0 && m_clock.elapsed() >= fromMs && m_grid->model()->rowCount() > 0)
            ms = m_clock.elapsed() - fromMs;
        return false;
    }

private:
    QTableView* m_grid;
    const QElapsedTimer& m_clock;
};

// Processor time in ms of the process (all its threads) or of the calling thread.
double cpuMs(clockid_t clock)
{
    timespec time {};
    clock_gettime(clock, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// A figure of the process's memory in /proc/self/status, "VmHWM" or "VmRSS".
double memoryMegabytes(const QByteArray& figure)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(figure + ':'))
            return line.mid(figure.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0.0;
}

// Waits under the event loop until the list's rows are all in.
void waitLoaded(ui::ListWindow& list)
{
    QEventLoop loop;
    QObject::connect(&list, &ui::ListWindow::loaded, &loop, &QEventLoop::quit);
    if (list.isLoading())
        loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QStringList lists { u"wagons"_s, u"journal"_s, u"operations"_s, u"archive"_s };
    if (arguments.size() < 3 || arguments.size() > 4 || !lists.contains(arguments.at(1))) {
        std::fprintf(stderr, "usage: bench_lists wagons|journal|operations|archive <connection string> [today]\n");
        return 2;
    }
    const QString kind = arguments.at(1);
    const QDate today
        = arguments.size() > 3 ? QDate::fromString(arguments.at(3), u"yyyy-MM-dd"_s) : QDate::currentDate();
    bench::Workstation workstation(arguments.at(2), QDateTime(today, QTime(12, 0)), 3);
    ui::AppContext& context = workstation.context;
    ui::WindowOpeners& openers = workstation.openers;
    catalogs::registerCatalogWindows(context);
    openers.setOpener(ui::WindowKind::Journal,
        [&context] { return context.windows.open<JournalList>([&context] { return new JournalList(context); }); });
    openers.setOpener(ui::WindowKind::Archive,
        [&context] { return context.windows.open<Form_ARCHIV>([&context] { return new Form_ARCHIV(context); }); });
    openers.setOpener(ui::WindowKind::Operations,
        [&context] { return context.windows.open<Form_OPERS>([&context] { return new Form_OPERS(context); }); });
    const QHash<QString, ui::WindowKind> kinds { { u"wagons"_s, ui::WindowKind::Wagons },
        { u"journal"_s, ui::WindowKind::Journal }, { u"operations"_s, ui::WindowKind::Operations },
        { u"archive"_s, ui::WindowKind::Archive } };

    // The program's main window is on the screen before any list opens, so
    // fonts and styles are loaded by then, and its connection, the lamp's,
    // has reached the database.
    QLabel mainWindow(u"Учет налива темных нефтепродуктов"_s);
    mainWindow.show();
    db::Connection lampConnection;
    if (!lampConnection.open(context.state.DbConnectionString)) {
        std::fprintf(stderr, "no connection: %s\n", qPrintable(lampConnection.failure()));
        return 1;
    }
    QCoreApplication::processEvents();

    // The event loop's longest pause, from before the window opens.
    bench::FreezeMeter freeze;
    QElapsedTimer since;
    since.start();
    freeze.start();
    const double before = memoryMegabytes("VmRSS");
    double processCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    double windowCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    auto* list = qobject_cast<ui::ListWindow*>(openers.open(kinds.value(kind)));
    freeze.note();
    if (!list)
        return 1;
    auto* grid = list->findChild<QTableView*>();
    FirstScreen firstScreen(grid, since);
    if (kind == u"operations"_s) {
        waitLoaded(*list);
        auto* states = list->findChild<QComboBox*>(u"Combo_StatusRec"_s);
        firstScreen.fromMs = since.elapsed();
        processCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        windowCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        states->setCurrentIndex(0);
        emit states->activated(0);
    }
    waitLoaded(*list);
    const qint64 allRows = since.elapsed() - firstScreen.fromMs;
    freeze.stop();
    // The last block is on the screen once the grid has painted it.
    QCoreApplication::processEvents();
    const double listCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processCpu;
    const double listWindowCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - windowCpu;

    const double peak = memoryMegabytes("VmHWM");

    std::printf("rows=%d first_screen_ms=%lld all_rows_ms=%lld freeze_ms=%lld peak_mb=%.0f list_mb=%.0f cpu_ms=%.0f "
                "window_cpu_ms=%.0f\n",
        list->rowCount(), static_cast<long long>(firstScreen.ms), static_cast<long long>(allRows),
        static_cast<long long>(freeze.longest()), peak, peak - before, listCpu, listWindowCpu);
    list->close();
    return 0;
}

#include "bench_lists.moc"
