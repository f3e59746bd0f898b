/*
 * Writes single cells and one whole line through core::csvLine() and compares the exact bytes,
 * line ending included. Text cells and cells flagged as numbers are checked apart, because a
 * leading minus is allowed in a number but has to be guarded in a text. The guard, an apostrophe
 * in front, must also come off again without loss.
 */
#include "core/sheet_text.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What the CSV files hold, and texts that a spreadsheet must not take for
// formulas.
class TestSheetText : public QObject
{
    Q_OBJECT
private slots:
    void textCell_data();
    void textCell();
    void numberCell_data();
    void numberCell();
    void quoting();
};

void TestSheetText::textCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    // Two steps act here: the apostrophe goes before the equals sign, then the quotes inside are
    // doubled and the field is enclosed in quotes.
    QTest::newRow("equals") << u"=HYPERLINK(\"http://x\",\"Мазут\")"_s
                            << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"Мазут\"\")\"");
    QTest::newRow("plus") << u"+7 912"_s << QByteArray("'+7 912");
    QTest::newRow("minus") << u"-2+3"_s << QByteArray("'-2+3");
    QTest::newRow("at") << u"@SUM(A1)"_s << QByteArray("'@SUM(A1)");
    QTest::newRow("tab") << u"\t=1"_s << QByteArray("'\t=1");
    QTest::newRow("carriage return") << u"\r=1"_s << QByteArray("\"'\r=1\"");
    // A text that already looks guarded gets a second apostrophe; otherwise taking one off would
    // turn '=1 into =1. An apostrophe before a letter needs none.
    QTest::newRow("guarded already") << u"'=1"_s << QByteArray("''=1");
    QTest::newRow("plain") << u"М-100"_s << u"М-100"_s.toUtf8();
    QTest::newRow("apostrophe before a letter") << u"'abc"_s << QByteArray("'abc");
    QTest::newRow("formula sign inside") << u"a=b"_s << QByteArray("a=b");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestSheetText::textCell()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QCOMPARE(core::csvLine({ { text } }), written + "\r\n");
    // What was guarded reads back as it was.
    QCOMPARE(core::unguardedCellText(core::guardedCellText(text)), text);
}

void TestSheetText::numberCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("negative") << u"-12,5"_s << QByteArray("-12,5");
    QTest::newRow("whole") << u"61000"_s << QByteArray("61000");
    QTest::newRow("point") << u"-0.25"_s << QByteArray("-0.25");
    // A text that only claims to be a number is still a text.
    QTest::newRow("formula") << u"-1+2"_s << QByteArray("'-1+2");
    QTest::newRow("sign alone") << u"-"_s << QByteArray("'-");
}

void TestSheetText::numberCell()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    // The flag marks the cell as a number, which spares it the guard if the text really reads as
    // one.
    QCOMPARE(core::csvLine({ { text, true } }), written + "\r\n");
}

void TestSheetText::quoting()
{
    // Semicolon, quote and line break each force quotes. The comma in 12,5 does not, since the
    // semicolon separates the fields.
    const QByteArray line
        = core::csvLine({ { u"a;b"_s }, { u"say \"no\""_s }, { u"two\nlines"_s }, { u"12,5"_s, true } });
    QCOMPARE(line, QByteArray("\"a;b\";\"say \"\"no\"\"\";\"two\nlines\";12,5\r\n"));
    QCOMPARE(core::csvByteOrderMark(), QByteArray("\xEF\xBB\xBF"));
}

QTEST_APPLESS_MAIN(TestSheetText)
#include "test_sheet_text.moc"
