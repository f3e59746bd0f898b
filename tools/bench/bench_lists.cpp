// Opens one list as its button would, under the event loop with a real grid,
// and prints what the user would notice, in one line:
//   rows=N first_screen_ms=F all_rows_ms=A freeze_ms=Z peak_mb=M
// first screen: the grid's first paint with rows in it; freeze: the longest
// the event loop did not run while rows arrived; peak: the process's VmHWM.
//   bench_lists wagons|journal <connection string>

#include "catalogs/catalog_windows.h"
#include "db/period.h"
#include "module1/module1.h"
#include "ui/app_context.h"
#include "ui/list_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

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

class PrintedMessages final : public ui::Messages
{
public:
    void warn(QWidget*, const QString& title, const QString& text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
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

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && ms < 0 && m_grid->model()->rowCount() > 0)
            ms = m_clock.elapsed();
        return false;
    }

private:
    QTableView* m_grid;
    const QElapsedTimer& m_clock;
};

double peakMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3 || (arguments.at(1) != u"wagons"_s && arguments.at(1) != u"journal"_s)) {
        std::fprintf(stderr, "usage: bench_lists wagons|journal <connection string>\n");
        return 2;
    }
    Module1& state = module1();
    state.DbConnectionString = arguments.at(2);
    core::SystemClock clock;
    PrintedMessages messages;
    ui::WindowRegistry windows;
    ui::WindowOpeners openers;
    ui::PickTargets pickTargets;
    ui::AppContext context { state, clock, messages, windows, openers, pickTargets };
    catalogs::registerCatalogWindows(context);
    openers.setOpener(ui::WindowKind::Journal,
        [&context] { return context.windows.open<JournalList>([&context] { return new JournalList(context); }); });

    QElapsedTimer since;
    since.start();
    auto* list = qobject_cast<ui::ListWindow*>(
        openers.open(arguments.at(1) == u"wagons"_s ? ui::WindowKind::Wagons : ui::WindowKind::Journal));
    if (!list)
        return 1;
    auto* grid = list->findChild<QTableView*>();
    FirstScreen firstScreen(grid, since);

    qint64 freeze = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { freeze = qMax(freeze, tick.restart()); });
    ticker.start();

    qint64 allRows = -1;
    QEventLoop loop;
    auto done = [&] {
        allRows = since.elapsed();
        loop.quit();
    };
    QObject::connect(list, &ui::ListWindow::loaded, &loop, done);
    if (!list->isLoading())
        done();
    else
        loop.exec();
    ticker.stop();
    // The last block is on the screen once the grid has painted it.
    QCoreApplication::processEvents();

    std::printf("rows=%d first_screen_ms=%lld all_rows_ms=%lld freeze_ms=%lld peak_mb=%.0f\n", list->rowCount(),
        static_cast<long long>(firstScreen.ms), static_cast<long long>(allRows), static_cast<long long>(freeze),
        peakMegabytes());
    list->close();
    return 0;
}

#include "bench_lists.moc"
