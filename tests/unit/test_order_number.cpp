/*
 * Runs core::orderNumberToSend() over a table of typed texts and compares the digits it returns,
 * or the absence of a result where the text is no number. The cut to the last ten characters has
 * to come before both the digit check and the removal of leading zeros.
 */
#include "core/order_number.h"

#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

class TestOrderNumber : public QObject
{
    Q_OBJECT
private slots:
    void orderNumberToSend_data();
    void orderNumberToSend();
};

void TestOrderNumber::orderNumberToSend_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain") << u"1045"_s << true << u"1045"_s;
    QTest::newRow("leading zeros") << u"000123"_s << true << u"123"_s;
    QTest::newRow("surrounding blanks") << u"  77 "_s << true << u"77"_s;
    QTest::newRow("empty") << QString() << true << u"0"_s;
    QTest::newRow("blanks only") << u"   "_s << true << u"0"_s;
    QTest::newRow("zeros only") << u"0000"_s << true << u"0"_s;
    QTest::newRow("ten digits") << u"9876543210"_s << true << u"9876543210"_s;
    QTest::newRow("eleven digits: the last ten") << u"12345678901"_s << true << u"2345678901"_s;
    // Zeros go after the cut: 70000000012 becomes 0000000012, then 12.
    QTest::newRow("last ten begin with zeros") << u"70000000012"_s << true << u"12"_s;
    QTest::newRow("letters before the last ten count not") << u"№ 1234567890"_s << true << u"1234567890"_s;
    QTest::newRow("letters") << u"12А"_s << false << QString();
    QTest::newRow("inner blank") << u"12 34"_s << false << QString();
    QTest::newRow("sign") << u"-12"_s << false << QString();
    QTest::newRow("point") << u"12.5"_s << false << QString();
    // Only blanks around the text may go; QString::trimmed() would drop this tab too and let 12
    // through.
    QTest::newRow("tab inside") << u"12\t"_s << false << QString();
    // QChar::isDigit() holds for these digits, so the check has to compare with 0 to 9.
    QTest::newRow("digits of another script") << u"١٢٣"_s << false << QString();
}

void TestOrderNumber::orderNumberToSend()
{
    QFETCH(QString, typed);
    QFETCH(bool, isNumber);
    QFETCH(QString, sent);
    const std::optional<QString> number = core::orderNumberToSend(typed);
    QCOMPARE(number.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*number, sent);
}

QTEST_APPLESS_MAIN(TestOrderNumber)
#include "test_order_number.moc"
