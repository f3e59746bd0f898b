// Times the query of the tank-car list through the data source and the fetch
// of every row into a row store. Prints one line of figures per run.

#include "db/connection.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// Returns 2 for missing arguments, 1 when the connection or a query fails, and 0 otherwise.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_list_fetch <connection string> [runs]\n");
        return 2;
    }
    // Text that is not a number becomes 0 here, and the loop then runs no query and prints no
    // figures.
    const int runs = arguments.size() > 2 ? arguments.at(2).toInt() : 3;
    const QString sql = u"SELECT W_NOMER, WT_CODE, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_LOAD_VOL, W_VOLUME, W_SIZE, "
                        "W_KEY, W_COMMENT, W_ID, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER, W_KEY_ACTIVE "
                        "FROM dbo.V_WAGONS"_s;

    // Opened once, ahead of the timer, so no run's figure includes connecting.
    db::Connection connection;
    if (!connection.open(arguments.at(1))) {
        std::fprintf(stderr, "cannot open the data source\n");
        return 1;
    }
    QTextStream out(stdout);
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        db::QueryResult result = db::runQuery(connection, sql);
        const qint64 fetched = timer.nsecsElapsed();
        if (!result.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error));
            return 1;
        }
        const qsizetype rows = result.rows.rowCount();
        // Nanoseconds over 1e6 are milliseconds: 50000 rows in 250000000 ns print as 250 ms and
        // 200000 rows/s. The lower bound of 1 keeps the division from meeting zero.
        out << "run " << run << ": " << rows << " rows, query and fetch " << fetched / 1e6 << " ms, "
            << (rows * 1e9 / qMax<qint64>(fetched, 1)) << " rows/s\n";
        // Shows each run's line before the next run starts.
        out.flush();
    }
    return 0;
}
