/*
 * Checks which texts core::IsValidWagonNumber accepts: eight digits, the last of them a check
 * digit over the first seven, with blanks allowed only around them. One data slot feeds one test
 * slot, which also checks that the call leaves its argument unchanged.
 */
#include "core/wagon_number.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestWagonNumber : public QObject
{
    Q_OBJECT
private slots:
    void check_data();
    void check();
};

void TestWagonNumber::check_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    // Sums 17, 30, 26 and 1.
    QTest::newRow("50012343") << u"50012343"_s << true;
    // Digits at odd places are doubled and the digits of each product added: 5001234 gives
    // 1+0+0+1+4+3+8 = 17, so only 3, which brings it to 20, fits.
    QTest::newRow("50012340 wrong check digit") << u"50012340"_s << false;
    // A sum that is already a multiple of ten needs 0, the case where ten minus the remainder
    // would give 10.
    QTest::newRow("51234540 sum 30 takes 0") << u"51234540"_s << true;
    QTest::newRow("51234545 sum 30 refuses 5") << u"51234545"_s << false;
    QTest::newRow("76543214") << u"76543214"_s << true;
    QTest::newRow("50000009") << u"50000009"_s << true;
    QTest::newRow("sum 40 takes 0") << u"02454890"_s << true;
    QTest::newRow("sum 50 takes 0") << u"27399740"_s << true;
    QTest::newRow("sum 60 takes 0") << u"99999930"_s << true;
    QTest::newRow("sum 60 refuses 1") << u"99999931"_s << false;
    QTest::newRow("00000000 sum 0") << u"00000000"_s << true;
    QTest::newRow("10000008 sum 2") << u"10000008"_s << true;
    QTest::newRow("10000000") << u"10000000"_s << false;
    QTest::newRow("blanks around") << u"  50012343 "_s << true;
    QTest::newRow("seven digits") << u"5001234"_s << false;
    QTest::newRow("nine digits") << u"500123433"_s << false;
    QTest::newRow("inner blank") << u"5001 2343"_s << false;
    QTest::newRow("tab is not a blank") << u"\t50012343"_s << false;
    QTest::newRow("sign") << u"+5001234"_s << false;
    QTest::newRow("decimal point") << u"5001.343"_s << false;
    QTest::newRow("letter") << u"5001234a"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestWagonNumber::check()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    // Kept for the second comparison: "  50012343 " must pass and still have its blanks
    // afterwards.
    const QString typed = number;
    QCOMPARE(core::IsValidWagonNumber(number), valid);
    QCOMPARE(number, typed);
}

QTEST_APPLESS_MAIN(TestWagonNumber)
#include "test_wagon_number.moc"
