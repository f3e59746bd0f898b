/*
 * Feeds row texts to db::appendRowText and compares the cells that land in a db::RowStore with the
 * expected ones. Qt Test runs split() once for each row of split_data(), and an empty list of
 * expected cells doubles as the sign that the text must be refused.
 */
#include "db/row_text.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Rows that PostgreSQL writes as one text each, split into their cells: what
// the server quotes and escapes, NULL apart from the empty text, and texts
// that are not a row of the columns, which are refused whole.
class TestRowText : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
};

void TestRowText::split_data()
{
    QTest::addColumn<QByteArray>("rowText");
    QTest::addColumn<QStringList>("cells"); // a null QString is NULL; empty when refused
    const QString null;
    // The Real column turns 12.50 into 12.5, and the column flagged true turns t into 1 and, in
    // the next case, f into 0. Other texts in the flagged column pass unchanged.
    QTest::newRow("plain cells in their canonical texts")
        << "(ЗПУ-1,12.50,t)"_ba << QStringList { u"ЗПУ-1"_s, u"12.5"_s, u"1"_s };
    QTest::newRow("unquoted empty is NULL, quoted empty is empty")
        << "(\"\",,f)"_ba << QStringList { u""_s, null, u"0"_s };
    QTest::newRow("NULL as a text") << "(NULL,1,)"_ba << QStringList { u"NULL"_s, u"1"_s, null };
    QTest::newRow("commas and parentheses in quotes")
        << "(\"a,(b)\",1,\")\")"_ba << QStringList { u"a,(b)"_s, u"1"_s, u")"_s };
    // The last cell is four quotes in the row text: one opens, two stand for a single quote, one
    // closes.
    QTest::newRow("doubled quotes") << "(\"say \"\"hi\"\"\",1,\"\"\"\")"_ba
                                    << QStringList { u"say \"hi\""_s, u"1"_s, u"\""_s };
    // A backslash makes the next character literal, so the unquoted x\,y stays one cell.
    QTest::newRow("backslashes, in quotes and out")
        << "(\"a\\\\b\\\"\",1,x\\,y)"_ba << QStringList { u"a\\b\""_s, u"1"_s, u"x,y"_s };
    QTest::newRow("blanks and line breaks kept")
        << "(\"  a \n b  \",1,\" \")"_ba << QStringList { u"  a \n b  "_s, u"1"_s, u" "_s };
    QTest::newRow("too few cells") << "(a,1)"_ba << QStringList {};
    QTest::newRow("too many cells") << "(a,1,t,x)"_ba << QStringList {};
    QTest::newRow("quote left open") << "(\"a,1,t)"_ba << QStringList {};
    // The backslash takes the closing parenthesis as cell text, which leaves the row without its
    // end.
    QTest::newRow("backslash at the end") << "(a,1,t\\)"_ba << QStringList {};
    QTest::newRow("text after the row") << "(a,1,t)x"_ba << QStringList {};
    QTest::newRow("not a row") << "a,1,t"_ba << QStringList {};
    QTest::newRow("nothing") << ""_ba << QStringList {};
}

void TestRowText::split()
{
    QFETCH(QByteArray, rowText);
    QFETCH(QStringList, cells);
    const std::vector<db::RowTextColumn> columns { { db::CellKind::Text, false }, { db::CellKind::Real, false },
        { db::CellKind::Text, true } };
    db::RowStore rows(
        { { u"T"_s, db::CellKind::Text }, { u"R"_s, db::CellKind::Real }, { u"F"_s, db::CellKind::Text } });
    const bool split = db::appendRowText(rowText, columns, rows);
    QCOMPARE(split, !cells.isEmpty());
    if (!split)
        return;
    QCOMPARE(rows.rowCount(), 1);
    QStringList got;
    for (int column = 0; column < rows.columnCount(); ++column)
        got.append(rows.isNull(0, column) ? QString() : rows.text(0, column));
    QCOMPARE(got, cells);
    // QString compares a null and an empty text as equal, so the list comparison above can't tell
    // NULL from "".
    for (int column = 0; column < rows.columnCount(); ++column)
        QCOMPARE(rows.isNull(0, column), cells.at(column).isNull());
}

QTEST_APPLESS_MAIN(TestRowText)
#include "test_row_text.moc"
