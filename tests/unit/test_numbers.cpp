/*
 * Checks the small functions that turn typed text into numbers and numbers into text, and those
 * that trim, match and group texts. Each test fetches its cases from the slot of the same name
 * with "_data" and compares one call per row; toInt32OutOfRange() alone has no table. Some tests
 * join two functions, so that a number shown as text must read back as the same number. The tests
 * share no state and can run in any order.
 */
#include "core/digit_grouping.h"
#include "core/numbers.h"
#include "core/text.h"

#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

class TestNumbers : public QObject
{
    Q_OBJECT
private slots:
    void leadingNumber_data();
    void leadingNumber();
    void toInt16_data();
    void toInt16();
    void toInt32OutOfRange();
    void int16Entry_data();
    void int16Entry();
    void numberText_data();
    void numberText();
    void exactMeasure_data();
    void exactMeasure();
    void trimSpaces_data();
    void trimSpaces();
    void keyPrefix_data();
    void keyPrefix();
    void groupedDigits_data();
    void groupedDigits();
};

// Blanks are skipped wherever they stand, a sign counts only before the digits, and reading stops
// at the first character that does not fit. So "  1 2.5 " gives 12.5, "1.2.3" gives 1.2 and "5-3"
// gives 5. A text with no digits to read gives 0, not an error.
void TestNumbers::leadingNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("read");
    QTest::newRow("whole") << u"93500"_s << 93500.0;
    QTest::newRow("point") << u"865.5"_s << 865.5;
    // The point is the only decimal sign here. exchange::decimalNumber() reads the same kind of
    // text from a file as 12.5.
    QTest::newRow("comma stops") << u"12,5"_s << 12.0;
    QTest::newRow("letters") << u"abc"_s << 0.0;
    QTest::newRow("letters after") << u"12abc"_s << 12.0;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("only point") << u"."_s << 0.0;
    QTest::newRow("starts with point") << u".25"_s << 0.25;
    QTest::newRow("ends with point") << u"7."_s << 7.0;
    QTest::newRow("second point stops") << u"1.2.3"_s << 1.2;
    QTest::newRow("blanks ignored") << u"  1 2.5 "_s << 12.5;
    QTest::newRow("leading blank of number text") << u" 93500"_s << 93500.0;
    QTest::newRow("minus") << u"-4.5"_s << -4.5;
    QTest::newRow("plus") << u"+4"_s << 4.0;
    QTest::newRow("sign alone") << u"-"_s << 0.0;
    QTest::newRow("sign after digits stops") << u"5-3"_s << 5.0;
    // Only 0 to 9 count. A check by Unicode category, such as QChar::isDigit(), would accept these
    // characters as well.
    QTest::newRow("arabic-indic digits are not digits") << u"\u0661\u0662"_s << 0.0;
}

void TestNumbers::leadingNumber()
{
    QFETCH(QString, typed);
    QFETCH(double, read);
    QCOMPARE(core::leadingNumber(typed), read);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where std::round() would give 3
// and 4. Where "fits" is false, the 0 in "rounded" only fills the column and is not compared.
void TestNumbers::toInt16_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("rounded");
    QTest::newRow("12.6 up") << 12.6 << true << 13;
    QTest::newRow("12.4 down") << 12.4 << true << 12;
    QTest::newRow("2.5 to even 2") << 2.5 << true << 2;
    QTest::newRow("3.5 to even 4") << 3.5 << true << 4;
    QTest::newRow("-2.5 to even -2") << -2.5 << true << -2;
    QTest::newRow("-3.5 to even -4") << -3.5 << true << -4;
    QTest::newRow("0.5 to 0") << 0.5 << true << 0;
    QTest::newRow("largest") << 32767.0 << true << 32767;
    // Rounding comes before the range check. 32767.5 lies between 32767 and 32768, goes to the
    // even 32768 and no longer fits; -32768.5 goes to the even -32768 and still does.
    QTest::newRow("32767.5 rounds out of range") << 32767.5 << false << 0;
    QTest::newRow("32768") << 32768.0 << false << 0;
    QTest::newRow("smallest") << -32768.0 << true << -32768;
    QTest::newRow("-32768.5 stays at the even -32768") << -32768.5 << true << -32768;
    QTest::newRow("-32769") << -32769.0 << false << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 0;
}

void TestNumbers::toInt16()
{
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(int, rounded);
    const std::optional<qint16> result = core::toInt16(value);
    QCOMPARE(result.has_value(), fits);
    if (fits)
        QCOMPARE(int(*result), rounded);
}

void TestNumbers::toInt32OutOfRange()
{
    // 40000 is beyond 16 bits but fits 32. The next value, 2147483648, is 2 to the power of 31,
    // one more than the largest qint32.
    QCOMPARE(core::toInt32(40000.0), std::optional<qint32>(40000));
    QCOMPARE(core::toInt32(2147483648.0), std::nullopt);
}

// The outcome is that of leadingNumber() followed by toInt16(): "12.6" is read as 12.6 and sent as
// 13. Letters and an empty text are accepted as 0, so only a number out of range is refused.
void TestNumbers::int16Entry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("sent");
    QTest::newRow("12.6 sent as 13") << u"12.6"_s << true << 13;
    QTest::newRow("2.5 sent as 2") << u"2.5"_s << true << 2;
    QTest::newRow("3.5 sent as 4") << u"3.5"_s << true << 4;
    QTest::newRow("letters sent as 0") << u"abc"_s << true << 0;
    QTest::newRow("empty sent as 0") << QString() << true << 0;
    QTest::newRow("too large refused") << u"40000"_s << false << 0;
    QTest::newRow("too small refused") << u"-40000"_s << false << 0;
}

void TestNumbers::int16Entry()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(int, sent);
    const std::optional<qint16> entry = core::int16Entry(typed);
    QCOMPARE(entry.has_value(), accepted);
    if (accepted)
        QCOMPARE(int(*entry), sent);
    // The message has to name the field it is about. It does not depend on the typed text, so the
    // check holds for every row.
    QVERIFY(core::int16RangeMessage(u"Резервуар"_s).contains(u"Резервуар"_s));
}

// The first character is the place of the sign: a blank for zero and above, a minus below. A zero
// before the decimal point is dropped, so 0.25 gives " .25" and -0.25 gives "-.25". The trimmed
// form differs only in lacking that blank.
void TestNumbers::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("whole") << 93500.0 << u" 93500"_s << u"93500"_s;
    QTest::newRow("fraction") << 72.6 << u" 72.6"_s << u"72.6"_s;
    QTest::newRow("below one") << 0.25 << u" .25"_s << u".25"_s;
    QTest::newRow("zero") << 0.0 << u" 0"_s << u"0"_s;
    QTest::newRow("negative") << -23700.5 << u"-23700.5"_s << u"-23700.5"_s;
    QTest::newRow("negative below one") << -0.25 << u"-.25"_s << u"-.25"_s;
    QTest::newRow("no thousands separator") << 1234567.0 << u" 1234567"_s << u"1234567"_s;
    QTest::newRow("sum of two measures") << 23700.5 + 69800.25 << u" 93500.75"_s << u"93500.75"_s;
    // Common formatting would switch to an exponent for numbers this small, and for the 23-digit
    // one below. The text must spell out the digits, since leadingNumber() would stop at the "e".
    QTest::newRow("small, no exponent") << 0.00001 << u" .00001"_s << u".00001"_s;
    QTest::newRow("small negative, no exponent") << -0.00000015 << u"-.00000015"_s << u"-.00000015"_s;
    // The number has 15 significant digits; the eight places after them are filled with zeros.
    QTest::newRow("23 digits, no exponent")
        << 1.23456789012346e22 << u" 12345678901234600000000"_s << u"12345678901234600000000"_s;
    QTest::newRow("15 significant digits") << 123456789.012345 << u" 123456789.012345"_s << u"123456789.012345"_s;
}

// Significant digits run from the first to the last that is not zero, so "0072.600" has three and
// zeros around a number cost nothing. The limit is 15 because a double keeps any decimal number of
// that length through a conversion and back.
void TestNumbers::exactMeasure_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exact");
    QTest::newRow("whole") << u"23700"_s << true;
    QTest::newRow("fraction with zeros around") << u"0072.600"_s << true;
    QTest::newRow("small") << u"0.00001"_s << true;
    QTest::newRow("15 significant digits and zeros") << u"123456789012345000000"_s << true;
    QTest::newRow("15 significant digits in a fraction") << u".000123456789012345"_s << true;
    QTest::newRow("empty") << QString() << true;
    // Texts without a number pass, as they read as 0 and that is exact.
    QTest::newRow("not a number") << u"abc"_s << true;
    QTest::newRow("16 significant digits") << u"1234567890123456"_s << false;
    QTest::newRow("23 digits") << u"12345678901234567890123"_s << false;
    // The final 1 makes all the zeros before it significant, which takes the number past 15
    // digits.
    QTest::newRow("a long fraction") << u"72.60000000000000001"_s << false;
    // It has one significant digit but is far above the largest double, about 1.8e308, so counting
    // digits alone would not refuse it.
    QTest::newRow("too large for a number") << u"1"_s + QString(400, u'0') << false;
}

void TestNumbers::exactMeasure()
{
    QFETCH(QString, typed);
    QFETCH(bool, exact);
    const QString problem = core::exactMeasureProblem(typed, u"Вес тары [кг]"_s);
    QCOMPARE(problem.isEmpty(), exact);
    if (!exact) {
        QCOMPARE(problem,
            u"Число в поле «Вес тары [кг]» нельзя сохранить точно так, как оно введено: введите не более 15 значащих цифр!"_s);
    } else {
        // What the dialog would show saves back as the same number.
        const double value = core::leadingNumber(typed);
        // For example, "0072.600" reads as 72.6, is shown as "72.6" and reads as 72.6 again.
        QCOMPARE(core::leadingNumber(core::trimmedNumberText(value)), value);
    }
}

void TestNumbers::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(core::numberText(value), text);
    QCOMPARE(core::trimmedNumberText(value), trimmed);
    // The text goes in with its leading blank, which leadingNumber() skips.
    QCOMPARE(core::leadingNumber(text), value);
}

// Only the plain space is removed, and only at the ends. QString::trimmed() would take the tabs as
// well.
void TestNumbers::trimSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("both ends") << u"  АБВ 12  "_s << u"АБВ 12"_s;
    QTest::newRow("inner spaces stay") << u" a  b "_s << u"a  b"_s;
    QTest::newRow("tab stays") << u"\tx\t"_s << u"\tx\t"_s;
    // QString compares a null string equal to an empty one, so either result passes.
    QTest::newRow("only spaces") << u"   "_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestNumbers::trimSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(core::trimSpaces(text), trimmed);
}

// The typed text must be the beginning of the row's key, with letter case counting. Blanks are
// treated differently at each end: those typed in front must match, those at the end are dropped,
// so "AB  " finds "AB1".
void TestNumbers::keyPrefix_data()
{
    QTest::addColumn<QString>("rowKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << u"15-869"_s << u"15-869"_s << true;
    QTest::newRow("prefix") << u"15-869"_s << u"15-"_s << true;
    QTest::newRow("empty matches any row") << u"15-869"_s << QString() << true;
    QTest::newRow("letter case counts") << u"ABC"_s << u"abc"_s << false;
    QTest::newRow("row key shorter") << u"15"_s << u"15-8"_s << false;
    QTest::newRow("typed leading spaces do not match") << u"AB"_s << u"  AB"_s << false;
    QTest::newRow("typed trailing spaces ignored") << u"AB1"_s << u"AB  "_s << true;
}

void TestNumbers::keyPrefix()
{
    QFETCH(QString, rowKey);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QCOMPARE(core::keyPrefixMatches(rowKey, typed), matches);
}

void TestNumbers::groupedDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("grouped");
    // Taken from the function because a no-break space cannot be told from a blank when reading
    // the source; groupedDigits() checks which character it is.
    const QString g = core::groupSeparator();
    QTest::newRow("the summary's total") << u"1297863"_s << u"1"_s + g + u"297"_s + g + u"863"_s;
    QTest::newRow("three digits stay") << u"999"_s << u"999"_s;
    QTest::newRow("four") << u"1000"_s << u"1"_s + g + u"000"_s;
    QTest::newRow("six") << u"123456"_s << u"123"_s + g + u"456"_s;
    // Only the whole part is grouped, from its right end: 72750,125 becomes 72, the separator,
    // then 750,125. The sign, a leading blank and a unit after the number stay where they are.
    QTest::newRow("decimal comma") << u"72750,125"_s << u"72"_s + g + u"750,125"_s;
    QTest::newRow("decimal point") << u"61967.5"_s << u"61"_s + g + u"967.5"_s;
    QTest::newRow("negative") << u"-1020"_s << u"-1"_s + g + u"020"_s;
    QTest::newRow("signed, with a unit") << u"+1020.5 кг"_s << u"+1"_s + g + u"020.5 кг"_s;
    QTest::newRow("leading blank") << u" 61369"_s << u" 61"_s + g + u"369"_s;
    QTest::newRow("fraction only") << u".25"_s << u".25"_s;
    QTest::newRow("exponent") << u"1.5e+20"_s << u"1.5e+20"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("text") << u"нет"_s << u"нет"_s;
}

void TestNumbers::groupedDigits()
{
    QFETCH(QString, text);
    QFETCH(QString, grouped);
    QCOMPARE(core::groupedDigits(text), grouped);
    // With Plain the text must come back unchanged, whatever it holds.
    QCOMPARE(core::withDigits(text, core::Digits::Plain), text);
    // A no-break space: a figure never breaks across two lines.
    QCOMPARE(core::groupSeparator(), QChar(0x00a0));
}

// Runs without an application object, so the functions tested here must not come to depend on one.
QTEST_APPLESS_MAIN(TestNumbers)
#include "test_numbers.moc"
