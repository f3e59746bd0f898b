#include "core/preset_mass.h"
#include "core/shipped_deviation.h"
#include "demo_data.h"
#include "test_database.h"

#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

// What fills the database without the program (the demo data, the
// simulator's ready operations) holds the figures that "Рассчитать" gives:
// the database's calculation is the program's, to the last bit.
class TestPresetMassAgreement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyDemoAndSimulatedOperation();
    void databaseCalculationOverTheWholeTable();
    void shippedDeviationAtTheTolerance();

private:
    struct Case
    {
        double density15;
        double temperature;
        double volume;
        // Kept apart from zero, so that a figure missing in the database agrees only with a
        // program that gives no result either.
        std::optional<double> density;
        std::optional<double> mass;
    };
    // Rows of density15|temperature|volume|density|mass; an empty figure is none.
    static QList<Case> cases(const QStringList& rows);
    // The cases whose figures differ from the program's, as text.
    static QStringList disagreements(const QList<Case>& cases);

    TestDatabase m_db { u"preset_mass_agreement"_s };
};

void TestPresetMassAgreement::initTestCase()
{
    QVERIFY2(m_db.isReady(), qPrintable(m_db.error()));
    const QString demo = loadDemoData(m_db);
    QVERIFY2(demo.isEmpty(), qPrintable(demo));
    // The simulator makes as many ready operations as it is asked for.
    const QString before = m_db.scalar(u"SELECT count(*) FROM dbo.OPERS"_s);
    QVERIFY2(m_db.executeFile(qEnvironmentVariable("VEKS_SOURCE_DIR") + u"/tools/simulator/ready-operations.sql"_s,
                 { u"count=80"_s }),
        qPrintable(m_db.error()));
    // A script that succeeds but adds few rows would leave the simulator's figures barely tested.
    // With 400 operations before it, at least 461 must be there after it.
    QVERIFY(m_db.scalar(u"SELECT count(*) FROM dbo.OPERS"_s).toInt() > before.toInt() + 60);
}

QList<TestPresetMassAgreement::Case> TestPresetMassAgreement::cases(const QStringList& rows)
{
    const auto figure = [](const QString& text) -> std::optional<double> {
        if (text.isEmpty())
            return std::nullopt;
        return text.toDouble();
    };
    QList<Case> result;
    for (const QString& row : rows) {
        const QStringList f = row.split(u'|');
        // One malformed row discards the whole list instead of being skipped, and the callers'
        // size checks then fail. Empty fields still count: "850|20|60||" splits into five and
        // gives a case without density and mass.
        if (f.size() != 5)
            return {};
        result.append({ f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), figure(f[3]), figure(f[4]) });
    }
    return result;
}

QStringList TestPresetMassAgreement::disagreements(const QList<Case>& cases)
{
    QStringList found;
    for (const Case& c : cases) {
        const std::optional<core::PresetMass> program = core::ComputePresetMass(c.density15, c.temperature, c.volume);
        // An empty optional never equals a number, so a missing figure is a mismatch when the
        // program has a result. When the program has none, both figures must be missing.
        const bool same = program ? c.density == program->density && c.mass == program->mass : !c.density && !c.mass;
        if (!same) {
            // Seventeen significant digits tell apart any two different doubles, so a difference
            // in the last bit shows in the text. Here -1 stands for no figure.
            found.append(u"%1 kg/m3, %2 °C, %3 m3: held %4 / %5, calculated %6 / %7"_s.arg(c.density15)
                             .arg(c.temperature)
                             .arg(c.volume)
                             .arg(c.density.value_or(-1), 0, 'g', 17)
                             .arg(c.mass.value_or(-1), 0, 'g', 17)
                             .arg(program ? program->density : -1, 0, 'g', 17)
                             .arg(program ? program->mass : -1, 0, 'g', 17));
        }
    }
    return found;
}

void TestPresetMassAgreement::everyDemoAndSimulatedOperation()
{
    // The column order must be that of Case's fields, since cases() goes by position. UNION ALL
    // keeps the archived operations beside the current ones without merging equal rows.
    const QList<Case> operations = cases(m_db.rows(u"SELECT c.CH_DENSITY15, o.OP_TEMPER_SET, w.W_LOAD_VOL, "
                                                   "o.OP_DENSITY_SET, o.OP_MASSA_PRESET "
                                                   "FROM (SELECT OP_CHARGE_ID, OP_WAGON_ID, OP_TEMPER_SET, "
                                                   "OP_DENSITY_SET, OP_MASSA_PRESET FROM dbo.OPERS UNION ALL "
                                                   "SELECT OP_CHARGE_ID, OP_WAGON_ID, OP_TEMPER_SET, "
                                                   "OP_DENSITY_SET, OP_MASSA_PRESET FROM dbo.OPERS_ARCHIV) o "
                                                   "JOIN dbo.CHARGES c ON c.CH_ID = o.OP_CHARGE_ID "
                                                   "JOIN dbo.WAGONS w ON w.W_ID = o.OP_WAGON_ID"_s));
    QVERIFY(operations.size() > 400);
    const QStringList differ = disagreements(operations);
    QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 5).join(u'\n')));
}

// Every density from below the table to above it in steps of 0.05 kg/m3,
// each meeting point of two groups among them, at temperatures from beyond
// the coldest of the table to beyond its hottest; then volumes the program
// refuses, over every whole density.
void TestPresetMassAgreement::databaseCalculationOverTheWholeTable()
{
    const QString grid = u"SELECT r, t, v, (m).density, (m).mass "
                         "FROM (SELECT r, t, v, dbo.preset_mass(r, t, v) AS m "
                         "FROM generate_series(%1, %2) AS i "
                         "CROSS JOIN LATERAL (SELECT (i / %3)::double precision AS r) AS d "
                         "CROSS JOIN unnest(ARRAY[-37000, -18.1, -18, 5, 15, 50, 137.5, 150, 150.1, 37000]::float8[]) "
                         "AS t CROSS JOIN unnest(ARRAY[%4]::float8[]) AS v) AS g"_s;
    const QList<Case> table = cases(m_db.rows(grid.arg(12800).arg(21800).arg(u"20.0"_s, u"72.6, 137.3"_s)));
    QCOMPARE(table.size(), 9001 * 10 * 2);
    const QList<Case> volumes = cases(m_db.rows(grid.arg(640).arg(1090).arg(u"1.0"_s, u"0, -72.6, 1e306"_s)));
    QCOMPARE(volumes.size(), 451 * 10 * 3);
    const QStringList differ = disagreements(table + volumes);
    QVERIFY2(differ.isEmpty(), qPrintable(u"%1 differ, first: "_s.arg(differ.size()) + differ.mid(0, 5).join(u'\n')));
}

// What the windows mark beside a shipped mass is what the registry marks:
// net masses gram by gram across both ends of the default tolerance, with
// and without a correction, each figure as the database holds it.
void TestPresetMassAgreement::shippedDeviationAtTheTolerance()
{
    const QStringList rows
        = m_db.rows(u"SELECT p, s, c, d.kilograms, d.percent, d.outside::integer "
                    "FROM unnest(ARRAY[60000, 61369, 55234, 69800, 53659, 1075.5]::numeric[]) AS p "
                    "CROSS JOIN unnest(ARRAY[1, -1]) AS side "
                    "CROSS JOIN generate_series(-20, 20) AS g "
                    "CROSS JOIN unnest(ARRAY[0, 0.1, -0.3, 120.7]::numeric[]) AS c "
                    "CROSS JOIN LATERAL (SELECT (p + side * p * 0.005 + g * 0.001 - c)::float8 AS s) "
                    "AS f CROSS JOIN LATERAL dbo.shipped_deviation(p::float8, s, c::float8) AS d"_s);
    QCOMPARE(rows.size(), 6 * 2 * 41 * 4);
    QStringList differ;
    for (const QString& row : rows) {
        const QStringList f = row.split(u'|');
        const std::optional<core::ShippedDeviation> program
            = core::shippedDeviation(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), 0.5);
        if (!program || program->kilograms != f[3].toDouble() || program->percent != f[4].toDouble()
            || program->outsideTolerance != (f[5] == u"1"_s))
            differ.append(row);
    }
    QVERIFY2(differ.isEmpty(), qPrintable(u"%1 differ, first: "_s.arg(differ.size()) + differ.mid(0, 5).join(u'\n')));
}

QTEST_GUILESS_MAIN(TestPresetMassAgreement)
#include "test_preset_mass_agreement.moc"
