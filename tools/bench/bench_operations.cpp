// Times the operations list: opening Form_OPERS and choosing "Все" over the
// period it proposes, until every row is in its grid; then the same query
// through a plain QODBC query loop. Prints one line of figures per run.

#include "bench_context.h"
#include "db/connection.h"
#include "db/query.h"
#include "operations/form_opers.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Handles events until the list stops loading, sleeping between them instead of spinning. It
// returns at once when nothing is loading, and has no time limit.
void waitLoaded(const ui::ListWindow& list)
{
    while (list.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: bench_operations <connection string> <today, YYYY-MM-DD> [runs]\n");
        return 2;
    }
    const QDate today = QDate::fromString(arguments.at(2), u"yyyy-MM-dd"_s);
    const int runs = arguments.size() > 3 ? arguments.at(3).toInt() : 3;

    // One workstation serves all runs, so whatever a list leaves in its state is there for the
    // next run. Its clock stands at noon of the given day.
    bench::Workstation workstation(arguments.at(1), QDateTime(today, QTime(12, 0)), 0);
    ui::AppContext& context = workstation.context;

    QTextStream out(stdout);
    for (int run = 1; run <= runs; ++run) {
        // The first figure covers building the window, load() and the arrival of the rows under
        // the default filter.
        QElapsedTimer timer;
        timer.start();
        auto* list = new Form_OPERS(context);
        if (!list->load()) {
            std::fprintf(stderr, "cannot open the operations list\n");
            return 1;
        }
        waitLoaded(*list);
        const qint64 opened = timer.nsecsElapsed();

        auto* states = list->findChild<QComboBox*>(u"Combo_StatusRec"_s);
        // Restarted so that the second figure holds only the change of filter and its reload.
        timer.restart();
        states->setCurrentIndex(0);
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the
        // signal is emitted by hand to stand for the click.
        emit states->activated(0);
        waitLoaded(*list);
        const qint64 all = timer.nsecsElapsed();
        // Read while the list still exists; it is deleted before the plain query, so the two are
        // not alive together.
        const int rows = list->rowCount();
        delete list;

        db::Connection connection;
        connection.open(context.state.DbConnectionString);
        // Restarted after the connection is opened, which keeps connecting out of the plain
        // query's time. A failed open is not reported here but shows up as a failed query below.
        timer.restart();
        // The two placeholders take the period's start and end, in that order, from the
        // workstation's state. Both bounds are inclusive.
        const db::QueryResult plain = db::runQuery(connection,
            u"SELECT OP_NOMER, W_NOMER, P_NAME, OD_ORDER_NOMER, OP_MASSA_PRESET, OP_W_EMPTY, OP_MASSA_SHIP, "
            "OP_MASSA_BRUTTO, OP_END_TIME, CH_NOMER, OP_TRACK_NOMER, OP_RASCH_NOMER, OP_DISPO_DATE, OP_ID, "
            "OP_WAGON_ID, OP_CHARGE_ID, OP_ORDER_ID, OP_SEALTYPE_ID, OP_DISPO_USER_ID, OP_LOAD_USER_ID, OP_LSTATE, "
            "W_SIZE, OP_IS_ACTIVE FROM dbo.V_OPERS WHERE (dbo.dt19(OP_DISPO_DATE) >= ?) AND "
            "(dbo.dt19(OP_DISPO_DATE) <= ?) ORDER BY OP_NOMER"_s,
            { context.state.OperPeriodStart, context.state.OperPeriodEnd });
        const qint64 qodbc = timer.nsecsElapsed();
        if (!plain.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(plain.error));
            return 1;
        }
        // Both row counts are printed, so a reader can see whether the two timings cover the same
        // amount of data.
        out << "run " << run << ": open " << opened / 1e6 << " ms, \"Все\" " << rows << " rows " << all / 1e6
            << " ms, QODBC query loop " << plain.rows.rowCount() << " rows " << qodbc / 1e6 << " ms\n";
        out.flush();
    }
    return 0;
}
