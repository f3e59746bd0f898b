/*
 * Checks how text typed for an access level becomes a number, how a number becomes text again, and
 * when two typed passwords count as equal. Qt Test runs the slot ending in _data first, then calls
 * its partner once per row, and the partner fetches the columns by name. A column renamed or
 * retyped in one slot must therefore change in the other too.
 */
#include "core/user_entry.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestUserEntry : public QObject
{
    Q_OBJECT
private slots:
    void levelFromText_data();
    void levelFromText();
    void textFromLevel_data();
    void textFromLevel();
    void levelToSave_data();
    void levelToSave();
    void passwords_data();
    void passwords();
};

// Pins three outcomes: a full name gives 1 to 3, blank text gives 1, and other text gives 0.
// Spaces around a name are ignored, while letter case and missing letters are not.
void TestUserEntry::levelFromText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("level");
    QTest::newRow("guest") << u"Гость"_s << 1;
    QTest::newRow("operator") << u"Оператор"_s << 2;
    QTest::newRow("administrator") << u"Администратор"_s << 3;
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("only spaces") << u"   "_s << 1;
    QTest::newRow("name with surrounding spaces") << u" Оператор  "_s << 2;
    QTest::newRow("other text") << u"Директор"_s << 0;
    QTest::newRow("other letter case") << u"оператор"_s << 0;
    QTest::newRow("a prefix of a name") << u"Опер"_s << 0;
    QTest::newRow("the level as digits") << u"3"_s << 0;
    QTest::newRow("the database's name of level 4") << u"Гл. администратор"_s << 0;
}

void TestUserEntry::levelFromText()
{
    QFETCH(QString, typed);
    QFETCH(int, level);
    // The rows hold int because a plain literal must match its column's type exactly; the cast
    // narrows it for the comparison.
    QCOMPARE(core::accessLevelFromText(typed), qint16(level));
}

// Not the inverse of levelFromText: 0 is shown as guest and would read back as 1, and 4 is shown
// as empty text, which would also read back as 1.
void TestUserEntry::textFromLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    QTest::newRow("3") << 3 << u"Администратор"_s;
    QTest::newRow("2") << 2 << u"Оператор"_s;
    QTest::newRow("1") << 1 << u"Гость"_s;
    QTest::newRow("0") << 0 << u"Гость"_s;
    QTest::newRow("-1") << -1 << u"Гость"_s;
    QTest::newRow("4") << 4 << QString();
    QTest::newRow("7") << 7 << QString();
}

void TestUserEntry::textFromLevel()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    QCOMPARE(core::accessTextFromLevel(qint16(level)), text);
}

// Blank text keeps a held level of 4 or 7, which textFromLevel shows as blank, so saving an
// untouched entry does not turn 4 into 1. With 0 or 2 held, blank text means guest. Text that is
// not blank decides alone, whatever was held.
void TestUserEntry::levelToSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("sent");
    QTest::newRow("level 4 left empty stays 4") << QString() << 4 << 4;
    QTest::newRow("level 7 left empty stays 7") << u" "_s << 7 << 7;
    QTest::newRow("level 4 given a type") << u"Оператор"_s << 4 << 2;
    QTest::newRow("level 4 given another text") << u"Главный"_s << 4 << 0;
    QTest::newRow("operator emptied becomes guest") << QString() << 2 << 1;
    QTest::newRow("level 0 emptied becomes guest") << QString() << 0 << 1;
    QTest::newRow("guest made administrator") << u"Администратор"_s << 1 << 3;
}

void TestUserEntry::levelToSave()
{
    QFETCH(QString, typed);
    QFETCH(int, held);
    QFETCH(int, sent);
    QCOMPARE(core::accessLevelToSave(typed, qint16(held)), qint16(sent));
}

void TestUserEntry::passwords_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("match");
    QTest::newRow("equal") << u"секрет"_s << u"секрет"_s << true;
    QTest::newRow("surrounding spaces") << u"  секрет"_s << u"секрет   "_s << true;
    // Two blank entries match, so a match does not prove that a password was typed.
    QTest::newRow("both empty") << QString() << u"  "_s << true;
    QTest::newRow("inner space") << u"сек рет"_s << u"секрет"_s << false;
    QTest::newRow("letter case") << u"Секрет"_s << u"секрет"_s << false;
    QTest::newRow("a tab is no space") << u"секрет\t"_s << u"секрет"_s << false;
    QTest::newRow("one empty") << u"секрет"_s << QString() << false;
}

void TestUserEntry::passwords()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, match);
    QCOMPARE(core::passwordsMatch(first, second), match);
}

QTEST_APPLESS_MAIN(TestUserEntry)
#include "test_user_entry.moc"
