/*
 * Feeds preset, shipped, correction and tolerance to core::shippedDeviation() and checks both the
 * text made from the result and its outside flag. The rows sit close to the limit on both sides,
 * because the limit itself still counts as inside and must be decided on decimal values, not on
 * rounding noise. Inputs that allow no deviation must give an empty optional.
 */
#include "core/shipped_deviation.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The difference of a shipped net mass from its preset mass and the mark of
// one outside the tolerance.
class TestShippedDeviation : public QObject
{
    Q_OBJECT
private slots:
    void deviation_data();
    void deviation();
    void noPresetNoDeviation();
};

void TestShippedDeviation::deviation_data()
{
    QTest::addColumn<double>("preset");
    QTest::addColumn<double>("shipped");
    QTest::addColumn<double>("correction");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("outside");
    // 60000 kg at 0.5 %: 300 kg either way.
    QTest::newRow("at the tolerance, over") << 60000.0 << 60300.0 << 0.0 << 0.5 << u"+300 кг (+0.50%)"_s << false;
    QTest::newRow("just inside, over") << 60000.0 << 60299.9 << 0.0 << 0.5 << u"+299.9 кг (+0.50%)"_s << false;
    QTest::newRow("just outside, over") << 60000.0 << 60300.1 << 0.0 << 0.5 << u"+300.1 кг (+0.50%)"_s << true;
    QTest::newRow("at the tolerance, under") << 60000.0 << 59700.0 << 0.0 << 0.5 << u"-300 кг (-0.50%)"_s << false;
    // The text rounds to two places, 301 of 60000 being 0.5017 %, so the percentage shown cannot
    // tell inside from outside; the flag has to come from the unrounded values.
    QTest::newRow("just outside, under") << 60000.0 << 59699.0 << 0.0 << 0.5 << u"-301 кг (-0.50%)"_s << true;
    QTest::newRow("as preset") << 61369.0 << 61369.0 << 0.0 << 0.5 << u"0 кг (0.00%)"_s << false;
    QTest::newRow("an overfill") << 61369.0 << 62100.0 << 0.0 << 0.5 << u"+731 кг (+1.19%)"_s << true;
    QTest::newRow("over a tonne, grouped")
        << 60000.0 << 61020.5 << 0.0 << 0.5 << u"+1\u00a0020.5 кг (+1.70%)"_s << true;
    // The correction is added to the shipped mass first: 60420 - 120 = 60300, which is 300 over
    // and so on the limit.
    QTest::newRow("corrected back inside") << 60000.0 << 60420.0 << -120.0 << 0.5 << u"+300 кг (+0.50%)"_s << false;
    // The limit is 0.25 % of 60000, or 150 kg, so 200 kg is outside.
    QTest::newRow("a narrower tolerance") << 60000.0 << 60200.0 << 0.0 << 0.25 << u"+200 кг (+0.33%)"_s << true;
    // With a tolerance of zero, half a kilogram is outside although its share rounds to 0.00%.
    QTest::newRow("no tolerance at all") << 60000.0 << 60000.5 << 0.0 << 0.0 << u"+0.5 кг (0.00%)"_s << true;
    // 61369 kg at 0.5 %: 306.845 kg, which no double holds; the differences
    // in doubles come out a little above it.
    QTest::newRow("exactly at the tolerance in decimals, over")
        << 61369.0 << 61675.845 << 0.0 << 0.5 << u"+306.8 кг (+0.50%)"_s << false;
    // One gram more, 306.846 against 306.845 kg, has to flip the flag while the text stays the
    // same. Any slack added to absorb the noise of doubles must therefore stay below a gram.
    QTest::newRow("a gram outside, over") << 61369.0 << 61675.846 << 0.0 << 0.5 << u"+306.8 кг (+0.50%)"_s << true;
    QTest::newRow("exactly at the tolerance in decimals, under")
        << 61369.0 << 61062.155 << 0.0 << 0.5 << u"-306.8 кг (-0.50%)"_s << false;
    QTest::newRow("a gram outside, under") << 61369.0 << 61062.154 << 0.0 << 0.5 << u"-306.8 кг (-0.50%)"_s << true;
    // 61675.745 + 0.1 = 61675.845, the same limit reached through the correction.
    QTest::newRow("at the tolerance with the correction")
        << 61369.0 << 61675.745 << 0.1 << 0.5 << u"+306.8 кг (+0.50%)"_s << false;
}

void TestShippedDeviation::deviation()
{
    QFETCH(double, preset);
    QFETCH(double, shipped);
    QFETCH(double, correction);
    QFETCH(double, tolerance);
    QFETCH(QString, text);
    QFETCH(bool, outside);
    const std::optional<core::ShippedDeviation> deviation
        = core::shippedDeviation(preset, shipped, correction, tolerance);
    // This has to come before the dereferences below, which are undefined on an empty optional.
    QVERIFY(deviation);
    QCOMPARE(core::shippedDeviationText(*deviation), text);
    QCOMPARE(deviation->outsideTolerance, outside);
}

void TestShippedDeviation::noPresetNoDeviation()
{
    // A preset of zero or less gives no result, and neither does a NaN or infinite value among the
    // inputs.
    QVERIFY(!core::shippedDeviation(0.0, 60000.0, 0.0, 0.5));
    QVERIFY(!core::shippedDeviation(-1.0, 60000.0, 0.0, 0.5));
    QVERIFY(!core::shippedDeviation(60000.0, qQNaN(), 0.0, 0.5));
    QVERIFY(!core::shippedDeviation(60000.0, 60000.0, qInf(), 0.5));
}

QTEST_APPLESS_MAIN(TestShippedDeviation)
#include "test_shipped_deviation.moc"
