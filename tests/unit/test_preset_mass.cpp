/*
 * Compares the mass worked out for a load, from its density at 15 °C, its temperature and its
 * volume, with figures known beforehand. The tests follow the computation in layers: the rounding
 * rule, the expansion coefficient of a density, then the density at the given temperature and the
 * mass taken from it. Input that the table does not cover has to give an empty result, together
 * with a refusal that names the cause. The slots share no state, so they hold in any order.
 */
#include "core/preset_mass.h"

#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

// Makes the enum known to Qt's metatype system, through which a test column stores a value and
// QFETCH reads it back.
Q_DECLARE_METATYPE(core::PresetMassRefusal)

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
    void densityNeverFallsAcrossAGroup_data();
    void densityNeverFallsAcrossAGroup();
    void refused_data();
    void refused();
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
    // The mass is taken from the density already rounded to one place: 845.3 * 72.6 = 61368.78,
    // which gives 61369.
    QTest::newRow("fuel oil example") << 870.0 << 50.0 << 72.6 << 845.3 << 61369.0;
    QTest::newRow("transition zone example") << 780.0 << 25.0 << 72.6 << 771.8 << 56033.0;
    QTest::newRow("below 15 degrees the density rises") << 700.0 << 5.0 << 72.6 << 709.3 << 51495.0;
    QTest::newRow("at 15 degrees the density stays") << 950.5 << 15.0 << 72.6 << 950.5 << 69006.0;
    // 870.25 lies halfway between 870.2 and 870.3, and the even last digit wins; the mass is then
    // 870.2 * 1, rounded to 870.
    QTest::newRow("at 15 degrees a half goes to even, down") << 870.25 << 15.0 << 1.0 << 870.2 << 870.0;
    QTest::newRow("at 15 degrees a half goes to even, up") << 870.35 << 15.0 << 1.0 << 870.4 << 870.0;
    // 901 * 68.5 = 61718.5 goes down to the even 61718, while 903 * 68.5 = 61855.5 in the next row
    // goes up to the even 61856.
    QTest::newRow("mass half to even, down") << 901.0 << 15.0 << 68.5 << 901.0 << 61718.0;
    QTest::newRow("mass half to even, up") << 903.0 << 15.0 << 68.5 << 903.0 << 61856.0;
    // A zero temperature is computed like any other, unlike a zero density or volume, which
    // refused_data() expects to be turned down.
    QTest::newRow("no temperature reads as 0 degrees") << 870.0 << 0.0 << 72.6 << 880.5 << 63924.0;
    QTest::newRow("-18 degrees, the coldest of the table") << 870.0 << -18.0 << 72.6 << 892.9 << 64825.0;
    QTest::newRow("150 degrees, the hottest of the table") << 870.0 << 150.0 << 72.6 << 773.0 << 56120.0;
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
    // QCOMPARE lets doubles differ by about one part in 10^12, so a last binary digit does no harm
    // but a figure left unrounded fails.
    QCOMPARE(result->density, density);
    QCOMPARE(result->mass, mass);
    // Pressed twice, the same figures.
    const std::optional<core::PresetMass> again = core::ComputePresetMass(density15, temperature, volume);
    QCOMPARE(again->density, result->density);
    QCOMPARE(again->mass, result->mass);
}

// Across every meeting point of two groups, where the published table
// changes group, and on the bounds of the table, a 72.6 m3 car at 50 °C; the
// figures worked out from the table's formula.
void TestPresetMass::joinedGroups_data()
{
    QTest::addColumn<double>("density15");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("mass");
    QTest::newRow("653.1 gasolines, just inside the table") << 653.1 << 618.7 << 44918.0;
    QTest::newRow("770.2 gasolines") << 770.2 << 738.8 << 53637.0;
    // At this volume 0.1 of density is worth 7.26 kg: 739.1 gives 53658.66 and 739.2 in the next
    // row gives 53665.92, so a density rounded the wrong way shows in the mass too.
    QTest::newRow("770.5 gasolines, their last") << 770.5 << 739.1 << 53659.0;
    QTest::newRow("770.6 transition zone") << 770.6 << 739.2 << 53666.0;
    QTest::newRow("787.5 transition zone, its last") << 787.5 << 760.8 << 55234.0;
    QTest::newRow("787.6 jet fuels") << 787.6 << 760.9 << 55241.0;
    QTest::newRow("788 jet fuels") << 788.0 << 761.3 << 55270.0;
    QTest::newRow("788.1 jet fuels") << 788.1 << 761.4 << 55278.0;
    QTest::newRow("838.5 jet fuels, their last") << 838.5 << 813.5 << 59060.0;
    QTest::newRow("838.6 fuel oils") << 838.6 << 813.6 << 59067.0;
    QTest::newRow("839 fuel oils") << 839.0 << 814.0 << 59096.0;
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

// The coefficients have nine decimal places, and QCOMPARE is far stricter than that, so
// thermalExpansion() has to return them already rounded.
void TestPresetMass::expansionByRange_data()
{
    QTest::addColumn<double>("density15");
    QTest::addColumn<double>("alpha");
    // The expected coefficients were worked out by hand from the table.
    QTest::newRow("770 gasolines") << 770.0 << 0.001154156;
    QTest::newRow("770.2 gasolines") << 770.2 << 0.001153704;
    QTest::newRow("770.5 gasolines") << 770.5 << 0.001153028;
    // The change of group shows as a jump: the coefficient falls by 0.000002489 over this 0.1, but
    // only by 0.000000676 over the 0.3 from 770.2 to 770.5. A bound put on the wrong side fails
    // here.
    QTest::newRow("770.6 transition") << 770.6 << 0.001150539;
    QTest::newRow("787.5 transition") << 787.5 << 0.000958889;
    QTest::newRow("787.6 jet fuels") << 787.6 << 0.000958453;
    QTest::newRow("788 jet fuels") << 788.0 << 0.000957481;
    QTest::newRow("838.5 jet fuels") << 838.5 << 0.000845622;
    // These two groups all but meet: the coefficient falls by 0.000000005 from 838.5, against
    // 0.000000530 over the next 0.4.
    QTest::newRow("838.6 fuel oils") << 838.6 << 0.000845617;
    QTest::newRow("839 fuel oils") << 839.0 << 0.000845087;
    QTest::newRow("870 fuel oils") << 870.0 << 0.000805848;
    QTest::newRow("1075 fuel oils") << 1075.0 << 0.000614051;
}

void TestPresetMass::expansionByRange()
{
    QFETCH(double, density15);
    QFETCH(double, alpha);
    // An empty result becomes -1, which equals no coefficient in the table, so the row fails with
    // both values printed.
    QCOMPARE(core::thermalExpansion(density15).value_or(-1), alpha);
}

// Two kilograms per cubic metre either side of a meeting point, in steps of
// 0.05 (finer than a laboratory gives a density), at every half degree the
// table covers: a denser product never comes out lighter.
void TestPresetMass::densityNeverFallsAcrossAGroup_data()
{
    QTest::addColumn<double>("meeting");
    QTest::newRow("gasolines and the transition zone") << 770.5;
    QTest::newRow("the transition zone and jet fuels") << 787.5;
    QTest::newRow("jet fuels and fuel oils") << 838.5;
}

void TestPresetMass::densityNeverFallsAcrossAGroup()
{
    QFETCH(double, meeting);
    // 0.5 is exact in binary, so adding it again and again to a whole number of degrees gathers no
    // error and the upper bound itself is tried.
    for (double temperature = core::VolumeCorrectionTemperatureFrom; temperature <= core::VolumeCorrectionTemperatureTo;
         temperature += 0.5) {
        // Starts empty at each temperature, because densities compare only within one temperature:
        // the first product of a warmer pass is rightly lighter than the last one of the pass
        // before.
        std::optional<core::PresetMass> before;
        for (int step = -40; step <= 40; ++step) {
            // Worked out from the whole step number rather than by adding 0.05 each time, so
            // errors do not pile up; for 770.5 it runs from 768.5 to 772.5.
            const double density15 = meeting + step * 0.05;
            const std::optional<core::PresetMass> result = core::ComputePresetMass(density15, temperature, 72.6);
            QVERIFY(result);
            // Equal densities pass: the results are rounded to one place, so two inputs 0.05 apart
            // may well give the same figure.
            if (before && result->density < before->density) {
                QFAIL(qPrintable(u"at %1 °C: %2 kg/m3 gives %3, %4 kg/m3 gave %5"_s.arg(temperature)
                                     .arg(density15)
                                     .arg(result->density)
                                     .arg(density15 - 0.05)
                                     .arg(before->density)));
            }
            before = result;
        }
    }
}

// Each row spoils one input alone, so the table does not settle which refusal wins when several
// are bad.
void TestPresetMass::refused_data()
{
    using core::PresetMassRefusal;
    QTest::addColumn<double>("density15");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("volume");
    QTest::addColumn<PresetMassRefusal>("refusal");
    QTest::newRow("no charge chosen") << 0.0 << 50.0 << 72.6 << PresetMassRefusal::DensityOutsideTable;
    QTest::newRow("negative density") << -870.0 << 50.0 << 72.6 << PresetMassRefusal::DensityOutsideTable;
    // The lower bound itself is outside the table and the upper one inside: 653 is refused, while
    // joinedGroups_data() has 1075 accepted.
    QTest::newRow("653, the table's lower bound") << 653.0 << 50.0 << 72.6 << PresetMassRefusal::DensityOutsideTable;
    QTest::newRow("652.9 below the table") << 652.9 << 50.0 << 72.6 << PresetMassRefusal::DensityOutsideTable;
    QTest::newRow("1075.1 above the table") << 1075.1 << 50.0 << 72.6 << PresetMassRefusal::DensityOutsideTable;
    // Refused even at 15 °C, where the density would need no correction.
    QTest::newRow("1075.5 above the table") << 1075.5 << 15.0 << 72.6 << PresetMassRefusal::DensityOutsideTable;
    // Every ordering comparison with NaN is false, so the check has to ask whether the density is
    // inside the bounds; asking whether it is below or above them would let NaN through.
    QTest::newRow("not a number") << qQNaN() << 50.0 << 72.6 << PresetMassRefusal::DensityOutsideTable;
    QTest::newRow("-18.1 degrees") << 870.0 << -18.1 << 72.6 << PresetMassRefusal::TemperatureOutsideTable;
    QTest::newRow("150.1 degrees") << 870.0 << 150.1 << 72.6 << PresetMassRefusal::TemperatureOutsideTable;
    QTest::newRow("37000 degrees") << 870.0 << 37000.0 << 72.6 << PresetMassRefusal::TemperatureOutsideTable;
    QTest::newRow("-37000 degrees") << 870.0 << -37000.0 << 72.6 << PresetMassRefusal::TemperatureOutsideTable;
    QTest::newRow("infinite temperature") << 870.0 << qInf() << 72.6 << PresetMassRefusal::TemperatureOutsideTable;
    QTest::newRow("no volume") << 870.0 << 50.0 << 0.0 << PresetMassRefusal::NoLoadVolume;
    QTest::newRow("negative volume") << 870.0 << 50.0 << -72.6 << PresetMassRefusal::NoLoadVolume;
    QTest::newRow("infinite volume") << 870.0 << 50.0 << qInf() << PresetMassRefusal::NoLoadVolume;
    // The volume is finite, but 845.3 * 1e306 is about 8.5e308, beyond the largest double of about
    // 1.8e308, so the product has to be checked as well.
    QTest::newRow("a volume whose mass no double holds") << 870.0 << 50.0 << 1e306 << PresetMassRefusal::MassOutOfRange;
}

void TestPresetMass::refused()
{
    QFETCH(double, density15);
    QFETCH(double, temperature);
    QFETCH(double, volume);
    QFETCH(core::PresetMassRefusal, refusal);
    QCOMPARE(core::presetMassRefusal(density15, temperature, volume), refusal);
    QVERIFY(!core::ComputePresetMass(density15, temperature, volume));
    // Holds for every row: where the temperature or the volume is at fault, the density is 870 and
    // both sides are true.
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
    // The double nearest to 2.675 lies slightly below it, so binary rounding would give 2.67. The
    // decimal digits count instead: a half between 2.67 and 2.68, which goes to the even 2.68.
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
