/*
 * Builds shipments by hand, sums them with core::summarize() and checks the result twice: as the
 * texts of the window and as the bytes of the CSV. Both outputs start from the same summary but
 * differ in form, as the window groups thousands and the CSV does not. The shift bounds are
 * checked separately, from a given time and a text of start times.
 */
#include "core/shift_summary.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The shift summary's sums, its CSV and the shift it proposes.
class TestShiftSummary : public QObject
{
    Q_OBJECT
private slots:
    void sumsPerProductAndOrder();
    void csv();
    void currentShift_data();
    void currentShift();
};

namespace {

core::Shipment shipment(
    qint32 number, const QString& product, const QString& order, double net, double volume, bool outside = false)
{
    // The values are matched to the members of core::Shipment by position, so a change in their
    // order there must be followed here. The 60000 is the same for all, and the difference after
    // the volume is taken from it.
    return { number, u"5001234"_s + QString::number(number), product, order, 60000, net, volume, net - 60000, 0,
        outside };
}

QList<core::Shipment> fixture()
{
    // Products, orders and numbers are mixed on purpose, so the sorted lines expected below cannot
    // come from the input order. Shipments 2 and 5 are the ones flagged as outside.
    return { shipment(3, u"Мазут"_s, u"1046"_s, 60100.5, 63.25), shipment(1, u"Мазут"_s, u"1045"_s, 61000, 64.1),
        shipment(2, u"Мазут"_s, u"1045"_s, 59000, 62, true), shipment(4, u"Печное"_s, u"1045"_s, 50000.4, 57.472),
        shipment(5, u"Мазут"_s, u"1046"_s, 900, 1, true) };
}

} // namespace

void TestShiftSummary::sumsPerProductAndOrder()
{
    const core::ShiftSummary summary = core::summarize(fixture());
    QList<QStringList> lines;
    for (const core::SummaryLine& line : summary.lines)
        lines.append(core::summaryLineTexts(line, core::Digits::Grouped));
    // The window's texts: thousands apart by a no-break space.
    const auto g = [](QString text) { return text.replace(u' ', core::groupSeparator()); };
    // Each product has a line per order and then its own total; the grand total comes last. For
    // order 1046, 60100.5 + 900 = 61000.5 is shown as 61 001. The grand total is 231000.9, shown
    // as 231 001.
    const QList<QStringList> expected {
        { u"Мазут"_s, u"1045"_s, u"2"_s, g(u"120 000"_s), u"126,100"_s },
        { u"Мазут"_s, u"1046"_s, u"2"_s, g(u"61 001"_s), u"64,250"_s }, // 61000.5 kg
        { u"Мазут"_s, u"Итого"_s, u"4"_s, g(u"181 001"_s), u"190,350"_s },
        { u"Печное"_s, u"1045"_s, u"1"_s, g(u"50 000"_s), u"57,472"_s },
        { u"Печное"_s, u"Итого"_s, u"1"_s, g(u"50 000"_s), u"57,472"_s },
        { u"Всего"_s, QString(), u"5"_s, g(u"231 001"_s), u"247,822"_s },
    };
    QCOMPARE(lines, expected);
    QCOMPARE(summary.products.size(), 2);
    QCOMPARE(summary.products.at(1).product, u"Печное"_s);
    // A shipment flagged as outside is listed here and still counts in the sums above.
    QCOMPARE(summary.outside.size(), 2);
    QCOMPARE(summary.outside.at(0).number, 2);
    QCOMPARE(summary.outside.at(1).number, 5);

    // With no shipments the grand total line remains, with zeros.
    const core::ShiftSummary empty = core::summarize({});
    QCOMPARE(empty.lines.size(), 1);
    QCOMPARE(core::summaryLineTexts(empty.lines.at(0), core::Digits::Grouped),
        (QStringList { u"Всего"_s, QString(), u"0"_s, u"0"_s, u"0,000"_s }));
}

void TestShiftSummary::csv()
{
    QList<core::Shipment> shipments { shipment(1, u"Мазут; М-100 \"экспорт\""_s, u"1045"_s, 61000, 64.1) };
    const QByteArray csv = core::summaryCsv(core::summarize(shipments));
    // The masses carry no group separator here, and the product name is quoted again on its total
    // line.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Продукт;Приказ;Вагонов;Масса нетто, кг;Объем, м³\r\n"
                                "\"Мазут; М-100 \"\"экспорт\"\"\";1045;1;61000;64,100\r\n"
                                "\"Мазут; М-100 \"\"экспорт\"\"\";Итого;1;61000;64,100\r\n"
                                "Всего;;1;61000;64,100\r\n";
    QCOMPARE(csv, expected);

    // A name that a spreadsheet would take for a formula is written as text.
    shipments = { shipment(1, u"=HYPERLINK(\"http://x\")"_s, u"-1"_s, 61000, 64.1) };
    const QList<QByteArray> lines = core::summaryCsv(core::summarize(shipments)).split('\n');
    QCOMPARE(lines.at(1), QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\";'-1;1;61000;64,100\r"));
}

void TestShiftSummary::currentShift_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    // The day after a leap day, so a shift begun the evening before must go back to 29 February.
    const QDate day(2024, 3, 1);
    // The end is the last second before the next start, so neighbouring shifts do not overlap.
    QTest::newRow("day shift") << QDateTime(day, QTime(10, 0)) << u"08:00 20:00"_s << u"2024-03-01 08:00:00"_s
                               << u"2024-03-01 19:59:59"_s;
    // The moment of a start belongs to the shift that begins then.
    QTest::newRow("at its start") << QDateTime(day, QTime(20, 0)) << u"08:00 20:00"_s << u"2024-03-01 20:00:00"_s
                                  << u"2024-03-02 07:59:59"_s;
    QTest::newRow("night, after midnight")
        << QDateTime(day, QTime(3, 0)) << u"08:00 20:00"_s << u"2024-02-29 20:00:00"_s << u"2024-03-01 07:59:59"_s;
    // Order and doubled blanks in the text do not matter. At 17:30 the latest start is 16:00 and
    // the next is midnight, so the shift ends at 23:59:59.
    QTest::newRow("three shifts, unsorted") << QDateTime(day, QTime(17, 30)) << u"16:00  00:00 08:00"_s
                                            << u"2024-03-01 16:00:00"_s << u"2024-03-01 23:59:59"_s;
    // A single start makes a shift of a whole day; at 06:00 the one begun the day before is still
    // running.
    QTest::newRow("one shift a day") << QDateTime(day, QTime(6, 0)) << u"07:00"_s << u"2024-02-29 07:00:00"_s
                                     << u"2024-03-01 06:59:59"_s;
    // The expected bounds are those that 08:00 and 20:00 would give.
    QTest::newRow("unreadable: the default")
        << QDateTime(day, QTime(21, 0)) << u"8 часов"_s << u"2024-03-01 20:00:00"_s << u"2024-03-02 07:59:59"_s;
}

void TestShiftSummary::currentShift()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, starts);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const core::PeriodBounds shift = core::currentShift(now, starts);
    QCOMPARE(shift.start, start);
    QCOMPARE(shift.end, end);
}

QTEST_APPLESS_MAIN(TestShiftSummary)
#include "test_shift_summary.moc"
