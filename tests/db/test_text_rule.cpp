/*
 * Builds two lists of refused character codes, one from core::boundTextProblem and one from
 * dbo.plain_text, and compares them as comma-joined decimal numbers in ascending order.
 */
#include "core/bound_text.h"
#include "test_database.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The program and the database refuse the same characters in a text: every
// character of the Basic Multilingual Plane is put to both.
class TestTextRule : public QObject
{
    Q_OBJECT
private slots:
    void programAndDatabaseRefuseTheSameCharacters();

private:
    TestDatabase m_db { u"text_rule"_s };
};

void TestTextRule::programAndDatabaseRefuseTheSameCharacters()
{
    QVERIFY2(m_db.isReady(), qPrintable(m_db.error()));
    QStringList program;
    // Zero is left out because a PostgreSQL text cannot hold it, and the surrogates, 55296 to
    // 57343 in the query, because they are no characters alone.
    for (char16_t c = 1; c < 0xD800; ++c) {
        if (!core::boundTextProblem(u"a"_s + QChar(c) + u"b"_s).isEmpty())
            program.append(QString::number(c));
    }
    // A 16-bit counter would wrap from 0xFFFF to 0 and never end the loop.
    for (char32_t c = 0xE000; c <= 0xFFFF; ++c) {
        if (!core::boundTextProblem(u"a"_s + QChar(char16_t(c)) + u"b"_s).isEmpty())
            program.append(QString::number(c));
    }
    const QString database
        = m_db.scalar(u"SELECT string_agg(c::text, ',' ORDER BY c) FROM generate_series(1, 65535) AS c "
                      "WHERE c NOT BETWEEN 55296 AND 57343 AND NOT dbo.plain_text('a' || chr(c) || 'b')"_s);
    // Guards against agreement reached because hardly anything was refused.
    QVERIFY(program.size() > 64);
    QCOMPARE(database, program.join(u','));
}

QTEST_GUILESS_MAIN(TestTextRule)
#include "test_text_rule.moc"
