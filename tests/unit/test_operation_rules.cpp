/*
 * Checks the names and numbers of load states, the default periods offered for four kinds of
 * lists, and the text of a date to the minute. The functions get all they need as arguments, the
 * current day included, so the results do not depend on the clock. Each test takes its rows from
 * the slot of the same name with "_data".
 */
#include "core/load_state.h"
#include "core/period_defaults.h"
#include "core/record_dates.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Load states, the period defaults of the period lists and the date text of
// the operation records.
class TestOperationRules : public QObject
{
    Q_OBJECT
private slots:
    void loadStates_data();
    void loadStates();
    void loadStateNamesOnlyExactly_data();
    void loadStateNamesOnlyExactly();
    void periodDefaults_data();
    void periodDefaults();
    void minuteDateText_data();
    void minuteDateText();
};

// The numbers run from 1 to 6 without a gap, and loadStates() relies on that when it uses them as
// places in the list of names.
void TestOperationRules::loadStates_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << u"Готов к наливу"_s;
    QTest::newRow("2") << 2 << u"Отгрузка"_s;
    QTest::newRow("3") << 3 << u"Закрыт"_s;
    QTest::newRow("4") << 4 << u"Приостановлен"_s;
    QTest::newRow("5") << 5 << u"Перелив"_s;
    QTest::newRow("6") << 6 << u"Выбран для налива"_s;
}

void TestOperationRules::loadStates()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(core::loadStateName(value), name);
    // Name and number must lead to each other, so no two states may share a name.
    QCOMPARE(int(core::loadStateFromName(name).value()), value);
    // The list starts at 0 and the states at 1, so state 3 is found at index 2. A state inserted
    // in the middle of the list would shift those after it.
    QCOMPARE(core::loadStateNames().at(value - 1), name);
}

// A name is matched letter for letter: no change of case, no trimming and no nearest match.
void TestOperationRules::loadStateNamesOnlyExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("other letter case") << u"закрыт"_s;
    QTest::newRow("with a blank") << u"Закрыт "_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("something else") << u"Налит"_s;
}

void TestOperationRules::loadStateNamesOnlyExactly()
{
    QFETCH(QString, name);
    QVERIFY(!core::loadStateFromName(name));
    // 0 and 7 are the nearest numbers outside the range on either side. They give an empty name
    // rather than that of a neighbour.
    QVERIFY(core::loadStateName(0).isEmpty());
    QVERIFY(core::loadStateName(7).isEmpty());
    QCOMPARE(core::loadStateNames().size(), 6);
}

// Operations run from yesterday to today, the archive from three months back to two months back,
// the journal from one month back to today, and seals over the whole current month. Each period
// covers full days, from 00:00:00 to 23:59:59.
void TestOperationRules::periodDefaults_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("archive");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QStringList>("seals");
    QTest::newRow("leading zeros") << QDate(2007, 3, 5)
                                   << QStringList { u"2007-03-04 00:00:00"_s, u"2007-03-05 23:59:59"_s }
                                   << QStringList { u"2006-12-05 00:00:00"_s, u"2007-01-05 23:59:59"_s }
                                   << QStringList { u"2007-02-05 00:00:00"_s, u"2007-03-05 23:59:59"_s }
                                   << QStringList { u"2007-03-01 00:00:00"_s, u"2007-03-31 23:59:59"_s };
    // A day missing from the shorter month becomes its last day. Both ends of the archive period
    // are counted from today: 31 May gives 28 February and 31 March. Adding a month to the start
    // instead would end it on 28 March.
    QTest::newRow("31 May: February is shorter")
        << QDate(2023, 5, 31) << QStringList { u"2023-05-30 00:00:00"_s, u"2023-05-31 23:59:59"_s }
        << QStringList { u"2023-02-28 00:00:00"_s, u"2023-03-31 23:59:59"_s }
        << QStringList { u"2023-04-30 00:00:00"_s, u"2023-05-31 23:59:59"_s }
        << QStringList { u"2023-05-01 00:00:00"_s, u"2023-05-31 23:59:59"_s };
    QTest::newRow("31 May of a leap year")
        << QDate(2024, 5, 31) << QStringList { u"2024-05-30 00:00:00"_s, u"2024-05-31 23:59:59"_s }
        << QStringList { u"2024-02-29 00:00:00"_s, u"2024-03-31 23:59:59"_s }
        << QStringList { u"2024-04-30 00:00:00"_s, u"2024-05-31 23:59:59"_s }
        << QStringList { u"2024-05-01 00:00:00"_s, u"2024-05-31 23:59:59"_s };
    QTest::newRow("31 March") << QDate(2023, 3, 31)
                              << QStringList { u"2023-03-30 00:00:00"_s, u"2023-03-31 23:59:59"_s }
                              << QStringList { u"2022-12-31 00:00:00"_s, u"2023-01-31 23:59:59"_s }
                              << QStringList { u"2023-02-28 00:00:00"_s, u"2023-03-31 23:59:59"_s }
                              << QStringList { u"2023-03-01 00:00:00"_s, u"2023-03-31 23:59:59"_s };
    // Going back over the new year changes the year as well: yesterday is 31 December 2008, and
    // the archive period lies wholly in 2008.
    QTest::newRow("1 January: yesterday is last year")
        << QDate(2009, 1, 1) << QStringList { u"2008-12-31 00:00:00"_s, u"2009-01-01 23:59:59"_s }
        << QStringList { u"2008-10-01 00:00:00"_s, u"2008-11-01 23:59:59"_s }
        << QStringList { u"2008-12-01 00:00:00"_s, u"2009-01-01 23:59:59"_s }
        << QStringList { u"2009-01-01 00:00:00"_s, u"2009-01-31 23:59:59"_s };
    // The seals period ends on 29 February, so the last day has to come from the calendar of that
    // year.
    QTest::newRow("February of a leap year")
        << QDate(2024, 2, 10) << QStringList { u"2024-02-09 00:00:00"_s, u"2024-02-10 23:59:59"_s }
        << QStringList { u"2023-11-10 00:00:00"_s, u"2023-12-10 23:59:59"_s }
        << QStringList { u"2024-01-10 00:00:00"_s, u"2024-02-10 23:59:59"_s }
        << QStringList { u"2024-02-01 00:00:00"_s, u"2024-02-29 23:59:59"_s };
}

void TestOperationRules::periodDefaults()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, archive);
    QFETCH(QStringList, journal);
    QFETCH(QStringList, seals);
    // Puts the two bounds into a list, so that one comparison covers both and a failure shows the
    // texts.
    auto texts = [](const core::PeriodBounds& bounds) { return QStringList { bounds.start, bounds.end }; };
    QCOMPARE(texts(core::operationsDefaultPeriod(today)), operations);
    QCOMPARE(texts(core::archiveDefaultPeriod(today)), archive);
    QCOMPARE(texts(core::journalDefaultPeriod(today)), journal);
    QCOMPARE(texts(core::sealsDefaultPeriod(today)), seals);
}

void TestOperationRules::minuteDateText_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");
    // Seconds are cut off, not rounded: 09:05:47 stays 09:05, although 09:06 is nearer.
    QTest::newRow("leading zeros, seconds dropped")
        << QDateTime(QDate(2007, 3, 5), QTime(9, 5, 47)) << u"05.03.2007 09:05"_s;
    QTest::newRow("end of a year") << QDateTime(QDate(2008, 12, 31), QTime(23, 59)) << u"31.12.2008 23:59"_s;
    QTest::newRow("start of a year") << QDateTime(QDate(2009, 1, 1), QTime(0, 0)) << u"01.01.2009 00:00"_s;
    // A default QDateTime is invalid and stands for a missing date; it must give an empty text.
    QTest::newRow("none") << QDateTime() << QString();
}

void TestOperationRules::minuteDateText()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    QCOMPARE(core::minuteDateText(dateTime), text);
}

// No application object is created, so the date and period functions have to work without one.
QTEST_APPLESS_MAIN(TestOperationRules)
#include "test_operation_rules.moc"
