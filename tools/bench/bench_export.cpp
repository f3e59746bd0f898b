// The export of a long list, as "Экспорт" writes it: the tank-car list's
// rows fetched as the window fetches them, then written to XLSX and to CSV
// with the list's ten visible columns. Prints, for each file, the time to
// write it, its size, and the process's peak memory (VmHWM) before and after,
// so that what the export itself adds to the list's own memory shows.
//   bench_export <folder for the files>
#include "db/connection.h"
#include "db/list_fetch.h"
#include "exchange/list_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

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

// Counts the progress steps, as the window's progress bar takes them.
class CountedProgress final : public exchange::Progress
{
public:
    void begin(const QString&, qint64) override { }
    bool advance(qint64) override
    {
        ++steps;
        return true;
    }
    int steps = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_export <folder>\n");
        return 2;
    }
    db::Connection connection;
    if (!connection.open(u"to_VEKS"_s)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(connection.failure()));
        return 1;
    }
    db::ListFetch fetch(u"to_VEKS"_s, db::fetchPathOf(connection));
    db::RowStore rows;
    QEventLoop loop;
    QObject::connect(&fetch, &db::ListFetch::columnsArrived, &loop,
        [&rows](const QList<db::ResultColumn>& columns) { rows = db::RowStore(columns); });
    QObject::connect(&fetch, &db::ListFetch::blockArrived, &loop,
        [&rows](const std::shared_ptr<db::RowStore>& block) { rows.appendBlock(std::move(*block)); });
    QObject::connect(&fetch, &db::ListFetch::finished, &loop, [&loop](const QString& error) {
        if (!error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error));
        loop.quit();
    });
    fetch.start(u"SELECT W_NOMER, WT_CODE, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_LOAD_VOL, W_VOLUME, W_SIZE, W_KEY, "
                "W_COMMENT, W_ID, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER, W_KEY_ACTIVE FROM dbo.V_WAGONS"_s,
        {});
    loop.exec();
    const QStringList captions { u"№ цистерны"_s, u"Тип"_s, u"Вес тары, кг"_s, u"Макс.вес брутто, кг"_s,
        u"Макс.вес нетто, кг"_s, u"Объем взлива, м3"_s, u"Объем цистерны, м3"_s, u"Размер"_s, u"Блокировка"_s,
        u"Комментарий"_s };
    QList<exchange::ExportColumn> columns;
    for (int i = 0; i < captions.size(); ++i)
        columns.append({ i, captions.at(i), 1500 });
    std::printf("rows=%d list_peak_mb=%.0f\n", rows.rowCount(), peakMegabytes());
    for (const bool workbook : { true, false }) {
        const QString path = QString::fromLocal8Bit(argv[1]) + (workbook ? u"/list.xlsx"_s : u"/list.csv"_s);
        CountedProgress progress;
        QString error;
        QElapsedTimer clock;
        clock.start();
        if (!exchange::exportRows(rows, columns, path, workbook, progress, &error)) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s write_ms=%lld file_mb=%.0f peak_mb=%.0f progress_steps=%d\n", workbook ? "xlsx" : "csv",
            clock.elapsed(), double(QFileInfo(path).size()) / (1 << 20), peakMegabytes(), progress.steps);
    }
    return 0;
}
