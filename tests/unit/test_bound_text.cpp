/*
 * Checks which characters a text may hold, through a table of accepted and refused examples. The
 * function under test gives an empty text for an accepted one and a message for a refused one, and
 * the test turns that into the yes or no of the table.
 */
#include "core/bound_text.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestBoundText : public QObject
{
    Q_OBJECT
private slots:
    void boundTextProblem_data();
    void boundTextProblem();
};

void TestBoundText::boundTextProblem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("Cyrillic and typographic quotes") << u"Спрут «777»"_s << false;
    QTest::newRow("empty") << QString() << false;
    // U+00A0 lies just above the C1 control characters, which end at U+009F, so it passes while
    // U+0085 below does not.
    QTest::newRow("no-break space") << u"1\u00A0000"_s << false;
    QTest::newRow("replacement character") << u"a\uFFFDb"_s << false;
    // U+1F600 is stored as the two units D83D and DE00; together they pass, while the rows below
    // use each alone and are refused.
    QTest::newRow("a pair of surrogates (emoji)") << u"ok \U0001F600"_s << false;
    // A QString goes on after a NUL, so the check has to look at the full length.
    QTest::newRow("NUL inside") << u"NUL"_s + QChar(0) + u"TAIL"_s << true;
    QTest::newRow("password, NUL and junk") << u"admin-pw"_s + QChar(0) + u"junk"_s << true;
    QTest::newRow("tab") << u"a\tb"_s << true;
    QTest::newRow("line feed") << u"a\nb"_s << true;
    QTest::newRow("escape") << u"\u001B[31m"_s << true;
    QTest::newRow("DEL") << u"a\u007F"_s << true;
    QTest::newRow("C1 next line") << u"a\u0085b"_s << true;
    QTest::newRow("lone high surrogate") << u"a"_s + QChar(0xD83D) + u"b"_s << true;
    QTest::newRow("high surrogate at the end") << u"a"_s + QChar(0xD83D) << true;
    QTest::newRow("lone low surrogate") << QChar(0xDE00) + u"b"_s << true;
    QTest::newRow("right-to-left override") << u"admin\u202Enimda"_s << true;
    QTest::newRow("byte order mark") << u"\uFEFFadmin"_s << true;
    QTest::newRow("zero-width space") << u"ad\u200Bmin"_s << true;
}

void TestBoundText::boundTextProblem()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    const QString problem = core::boundTextProblem(text);
    QCOMPARE(!problem.isEmpty(), refused);
    // The wording is the same whichever character caused the refusal.
    if (refused)
        QCOMPARE(
            problem, u"Текст содержит недопустимые символы (управляющие, скрытые или неполные символы Юникода)!"_s);
}

QTEST_APPLESS_MAIN(TestBoundText)
#include "test_bound_text.moc"
