#include "core/preset_mass.h"

#include <QTest>

#include <optional>

class TestPresetMass : public QObject
{
    Q_OBJECT
private slots:
    void presetMass_data();
    void presetMass();
    void joinedGroups_data();
    void joinedGroups();
    void expansionByRange_data();
    void expansionByRange();
    void outsideTheTableNoResult_data();
    void outsideTheTableNoResult();
    void roundHalfEven_data();
    void roundHalfEven();
};

void TestPresetMass::presetMass_data()
{
    QTest::addColumn<double>("density15");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("mass");
    QTest::newRow("fuel oil example") << 870.0 << 50.0 << 72.6 << 845.3 << 61369.0;
    QTest::newRow("transition zone example") << 780.0 << 25.0 << 72.6 << 771.8 << 56033.0;
    QTest::newRow("below 15 degrees the density rises") << 700.0 << 5.0 << 72.6 << 709.3 << 51495.0;
    QTest::newRow("at 15 degrees the density stays") << 950.5 << 15.0 << 72.6 << 950.5 << 69006.0;
    QTest::newRow("at 15 degrees a half goes to even, down") << 870.25 << 15.0 << 1.0 << 870.2 << 870.0;
    QTest::newRow("at 15 degrees a half goes to even, up") << 870.35 << 15.0 << 1.0 << 870.4 << 870.0;
    QTest::newRow("mass half to even, down") << 901.0 << 15.0 << 68.5 << 901.0 << 61718.0;
    QTest::newRow("mass half to even, up") << 903.0 << 15.0 << 68.5 << 903.0 << 61856.0;
    QTest::newRow("no temperature reads as 0 degrees") << 870.0 << 0.0 << 72.6 << 880.5 << 63924.0;
    QTest::newRow("no volume gives no mass") << 870.0 << 50.0 << 0.0 << 845.3 << 0.0;
}

void TestPresetMass::presetMass()
{
    QFETCH(double, density15);
    QFETCH(double, temperature);
    QFETCH(double, volume);
    QFETCH(double, density);
    QFETCH(double, mass);
    const std::optional<core::PresetMass> result = core::ComputePresetMass(density15, temperature, volume);
    QVERIFY(result);
    QCOMPARE(result->density, density);
    QCOMPARE(result->mass, mass);
    // Pressed twice, the same figures.
    const std::optional<core::PresetMass> again = core::ComputePresetMass(density15, temperature, volume);
    QCOMPARE(again->density, result->density);
    QCOMPARE(again->mass, result->mass);
}

// Across every meeting point of two groups and on the bounds of the table,
// a 72.6 m3 car at 50 °C; the figures worked out from the table's formula.
void TestPresetMass::joinedGroups_data()
{
    QTest::addColumn<double>("density15");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("mass");
    QTest::newRow("653.1 gasolines, just inside the table") << 653.1 << 618.7 << 44918.0;
    QTest::newRow("770.2 gasolines, once a gap") << 770.2 << 738.8 << 53637.0;
    QTest::newRow("770.5 gasolines up to the transition zone") << 770.5 << 739.1 << 53659.0;
    QTest::newRow("770.6 transition zone") << 770.6 << 739.2 << 53666.0;
    QTest::newRow("787.5 transition zone") << 787.5 << 760.8 << 55234.0;
    QTest::newRow("787.8 transition zone, once a gap") << 787.8 << 761.2 << 55263.0;
    QTest::newRow("788 transition zone up to the jet fuels") << 788.0 << 761.5 << 55285.0;
    QTest::newRow("788.1 jet fuels") << 788.1 << 761.4 << 55278.0;
    QTest::newRow("838.5 jet fuels") << 838.5 << 813.5 << 59060.0;
    QTest::newRow("838.8 jet fuels, once a gap") << 838.8 << 813.8 << 59082.0;
    QTest::newRow("839 jet fuels up to the fuel oils") << 839.0 << 814.0 << 59096.0;
    QTest::newRow("839.1 fuel oils") << 839.1 << 814.1 << 59104.0;
    QTest::newRow("1075 fuel oils, the end of the table") << 1075.0 << 1051.8 << 76361.0;
}

void TestPresetMass::joinedGroups()
{
    QFETCH(double, density15);
    QFETCH(double, density);
    QFETCH(double, mass);
    QVERIFY(core::inVolumeCorrectionTable(density15));
    const std::optional<core::PresetMass> result = core::ComputePresetMass(density15, 50.0, 72.6);
    QVERIFY(result);
    QCOMPARE(result->density, density);
    QCOMPARE(result->mass, mass);
}

void TestPresetMass::expansionByRange_data()
{
    QTest::addColumn<double>("density15");
    QTest::addColumn<double>("alpha");
    // The expected coefficients were worked out by hand from the table.
    QTest::newRow("770 gasolines") << 770.0 << 0.001154156;
    QTest::newRow("770.2 gasolines") << 770.2 << 0.001153704;
    QTest::newRow("770.5 gasolines") << 770.5 << 0.001153028;
    QTest::newRow("770.6 transition") << 770.6 << 0.001150539;
    QTest::newRow("787.5 transition") << 787.5 << 0.000958889;
    QTest::newRow("788 transition") << 788.0 << 0.000953405;
    QTest::newRow("788.1 jet fuels") << 788.1 << 0.000957238;
    QTest::newRow("839 jet fuels") << 839.0 << 0.000844614;
    QTest::newRow("839.1 fuel oils") << 839.1 << 0.000844955;
    QTest::newRow("870 fuel oils") << 870.0 << 0.000805848;
    QTest::newRow("1075 fuel oils") << 1075.0 << 0.000614051;
}

void TestPresetMass::expansionByRange()
{
    QFETCH(double, density15);
    QFETCH(double, alpha);
    QCOMPARE(core::thermalExpansion(density15).value_or(-1), alpha);
}

void TestPresetMass::outsideTheTableNoResult_data()
{
    QTest::addColumn<double>("density15");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("volume");
    QTest::newRow("no charge chosen") << 0.0 << 50.0 << 72.6;
    QTest::newRow("negative density") << -870.0 << 50.0 << 72.6;
    QTest::newRow("653, the table's lower bound") << 653.0 << 50.0 << 72.6;
    QTest::newRow("652.9 below the table") << 652.9 << 50.0 << 72.6;
    QTest::newRow("1075.1 above the table") << 1075.1 << 50.0 << 72.6;
    QTest::newRow("1075.5 above the table") << 1075.5 << 15.0 << 72.6;
    QTest::newRow("not a number") << qQNaN() << 50.0 << 72.6;
    QTest::newRow("infinite temperature") << 870.0 << qInf() << 72.6;
    QTest::newRow("infinite volume") << 870.0 << 50.0 << qInf();
}

void TestPresetMass::outsideTheTableNoResult()
{
    QFETCH(double, density15);
    QFETCH(double, temperature);
    QFETCH(double, volume);
    QVERIFY(!core::ComputePresetMass(density15, temperature, volume));
    QCOMPARE(bool(core::thermalExpansion(density15)), core::inVolumeCorrectionTable(density15));
}

void TestPresetMass::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("rounded");
    QTest::newRow("61368.5") << 61368.5 << 0 << 61368.0;
    QTest::newRow("61369.5") << 61369.5 << 0 << 61370.0;
    QTest::newRow("just under a half") << 61368.49999999999 << 0 << 61368.0;
    QTest::newRow("a decimal half") << 2.675 << 2 << 2.68;
    QTest::newRow("carry through nines") << 999.96 << 1 << 1000.0;
    QTest::newRow("negative half") << -2.5 << 0 << -2.0;
    QTest::newRow("fewer places than asked") << 845.3 << 9 << 845.3;
    QTest::newRow("nine places") << 0.00080584780 << 9 << 0.000805848;
}

void TestPresetMass::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(double, rounded);
    QCOMPARE(core::roundHalfEven(value, places), rounded);
}

QTEST_APPLESS_MAIN(TestPresetMass)
#include "test_preset_mass.moc"
