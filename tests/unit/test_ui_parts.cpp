/*
 * Exercises the key filters on a real line edit with simulated keys, and the grid's model and row
 * store with small blocks of rows built in memory. Rows go from block() into a db::RowStore, which
 * is read directly or appended to a ui::ListModel, so no database is involved. The remaining
 * checks cover how stored values are displayed, how a typed prefix finds a row, how very long rows
 * are kept, and whether a result's columns fit the declared ones.
 */
#include "db/row.h"
#include "gui_helpers.h"
#include "ui/key_filter.h"
#include "ui/list_model.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The shared pieces of the windows: key filters and the grid model.
class TestUiParts : public QObject
{
    Q_OBJECT
private slots:
    void keyFilters_data();
    void keyFilters();
    void pastedTextIsNotFiltered();
    void listModel();
    void displayText_data();
    void displayText();
    void findKeyPrefix_data();
    void findKeyPrefix();
    void longRows();
    void columnMismatch_data();
    void columnMismatch();
};

namespace {

enum class Filter { Digits, DigitsAndEnter, Measure, Period };

// Turns a value of the data table into the matching KeyFilter call, so that one test body serves
// all four filters. A new enumerator needs its case here, or the box stays unfiltered.
void install(QLineEdit* box, Filter filter)
{
    switch (filter) {
    case Filter::Digits:
        ui::KeyFilter::digits(box);
        break;
    case Filter::DigitsAndEnter:
        ui::KeyFilter::digitsAndEnter(box);
        break;
    case Filter::Measure:
        ui::KeyFilter::measure(box);
        break;
    case Filter::Period:
        ui::KeyFilter::periodText(box);
        break;
    }
}

} // namespace

void TestUiParts::keyFilters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("enterPasses");
    // Of the typed text the digits 5, 0, 0, 1 and 2 remain; letters, comma, point, blank and minus
    // are dropped.
    QTest::newRow("digits") << int(Filter::Digits) << u"5a0,0.1 -2б"_s << u"50012"_s << false;
    QTest::newRow("digits and Enter") << int(Filter::DigitsAndEnter) << u"5a0,0.1 -2б"_s << u"50012"_s << true;
    // Digits and points pass, the comma does not, and the filter does not limit how many points
    // there are. It judges single keys, not whether the result is a number.
    QTest::newRow("measure") << int(Filter::Measure) << u"72,6.5 кг-1."_s << u"726.51."_s << true;
    // Digits, hyphen, colon and blank pass; the point, the letter and the slash at the end are
    // dropped.
    QTest::newRow("period") << int(Filter::Period) << u"2026-12-20 23:59:59.x/"_s << u"2026-12-20 23:59:59"_s << false;
}

void TestUiParts::keyFilters()
{
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, enterPasses);
    QLineEdit box;
    install(&box, Filter(filter));
    typeInto(&box, typed);
    QCOMPARE(box.text(), kept);

    // Editing keys are not typing: Backspace still deletes.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), kept.chopped(1));

    // The spy is attached after the typing, so it counts just the Return key sent next. A filter
    // that holds Enter back keeps returnPressed from being emitted.
    QSignalSpy enter(&box, &QLineEdit::returnPressed);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(enter.count(), enterPasses ? 1 : 0);
}

void TestUiParts::pastedTextIsNotFiltered()
{
    QLineEdit box;
    ui::KeyFilter::measure(&box);
    // insert() changes the text without any key event, and so passes by a filter that watches
    // keys.
    box.insert(u"12,5 т"_s);
    QCOMPARE(box.text(), u"12,5 т"_s);
}

namespace {

// A block of rows of the given kinds, each row's cells as texts (a null
// QString is NULL).
db::RowStore block(const QList<db::ResultColumn>& columns, const QList<QStringList>& rows)
{
    db::RowStore store(columns);
    // Cells are appended one after another with nothing to mark the end of a row, so each inner
    // list needs as many texts as there are columns.
    for (const QStringList& row : rows) {
        for (const QString& cell : row) {
            // A null QString becomes NULL, while an empty but non-null one is stored as an empty
            // cell.
            if (cell.isNull())
                store.appendNull();
            else
                store.appendCell(cell.toUtf8());
        }
    }
    return store;
}

// The order must match the columns declared in listModel(); tests also address these columns by
// position, 2 being ST_ID.
const QList<db::ResultColumn> codeMassId {
    { u"ST_CODE"_s, db::CellKind::Text },
    { u"MASSA"_s, db::CellKind::Real },
    { u"ST_ID"_s, db::CellKind::Integer },
};

} // namespace

void TestUiParts::listModel()
{
    ui::ListModel model({ { u"ST_CODE"_s, u"Код"_s, 1300, Qt::AlignHCenter },
        { u"MASSA"_s, u"Масса"_s, 1000, Qt::AlignRight, ui::Reads::Number },
        { u"ST_ID"_s, {}, 0, Qt::AlignLeft, ui::Reads::Integer } });
    // The tester follows the model's signals, so it is attached before the first reset and also
    // checks the appends and the clear below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.reset(codeMassId);
    model.append(block(codeMassId, { { u"ЗПУ-1"_s, u"72.6"_s, u"5"_s } }));
    // A second block continues the row numbers of the first: its rows become 1 and 2.
    model.append(block(codeMassId, { { u"ЗПУ-2"_s, QString(), u"6"_s }, { u"ЗПУ-3"_s, u"1"_s, u"7"_s } }));

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Масса"_s);
    QCOMPARE(model.index(0, 1).data().toString(), u"72.6"_s);
    QCOMPARE(model.index(1, 1).data().toString(), QString());
    // The role may carry a vertical part too, so just the horizontal bits are compared.
    QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
        Qt::AlignRight);
    QCOMPARE(db::Row(model.store(), 2).int32(2), 7);
    // The NULL mass of row 1 reads as 0.0 here, although the grid shows an empty text for it; the
    // number alone does not tell NULL from zero.
    QCOMPARE(db::Row(model.store(), 1).number(1), 0.0);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestUiParts::displayText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("measure with a point") << int(db::CellKind::Real) << u"138.5"_s << u"138.5"_s;
    QTest::newRow("below one keeps its zero") << int(db::CellKind::Real) << u"0.25"_s << u"0.25"_s;
    QTest::newRow("whole measure") << int(db::CellKind::Real) << u"93500"_s << u"93500"_s;
    // The shown text is shorter than the stored one, so it is not fit for reading the exact value
    // back.
    QTest::newRow("full precision") << int(db::CellKind::Real) << u"0.30000000000000004"_s << u"0.3"_s;
    QTest::newRow("date and time") << int(db::CellKind::DateTime) << u"2007-03-05 09:05:47"_s
                                   << u"05.03.2007 09:05:47"_s;
    // The fraction is cut off, not rounded; rounding up would carry this time into the next year.
    QTest::newRow("fraction of a second")
        << int(db::CellKind::DateTime) << u"2008-12-31 23:59:59.5"_s << u"31.12.2008 23:59:59"_s;
    QTest::newRow("date") << int(db::CellKind::Date) << u"2008-12-31"_s << u"31.12.2008"_s;
    QTest::newRow("empty") << int(db::CellKind::Text) << QString() << QString();
    QTest::newRow("text") << int(db::CellKind::Text) << u"Да"_s << u"Да"_s;
}

void TestUiParts::displayText()
{
    QFETCH(int, kind);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const db::RowStore store = block({ { u"C"_s, db::CellKind(kind) } }, { { stored } });
    QCOMPARE(store.displayText(0, 0), shown);
}

void TestUiParts::findKeyPrefix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("found");
    // Rows 0 and 1 both begin with this text, and the lower one wins.
    QTest::newRow("first of two alike") << u"ЗПУ"_s << 0 << 0;
    QTest::newRow("Cyrillic prefix") << u"СПР"_s << 0 << 2;
    // Trailing blanks are dropped from what was typed, while leading ones stay part of the prefix,
    // as the next row shows.
    QTest::newRow("trailing blanks do not count") << u"СПР-3  "_s << 0 << 2;
    QTest::newRow("leading blanks do") << u"  ЗПУ"_s << 0 << -1;
    QTest::newRow("letter case counts") << u"зпу"_s << 0 << -1;
    QTest::newRow("longer than every key") << u"ЗПУ-10"_s << 0 << -1;
    QTest::newRow("empty matches the first") << QString() << 0 << 0;
    // Column 1 holds 7, 120 and 12. The text 12 is already a prefix of 120 in row 1, so that row
    // is found before the exact match in row 2.
    QTest::newRow("a number as its text") << u"12"_s << 1 << 1;
}

void TestUiParts::findKeyPrefix()
{
    QFETCH(QString, typed);
    QFETCH(int, column);
    QFETCH(int, found);
    const db::RowStore store = block({ { u"ST_CODE"_s, db::CellKind::Text }, { u"P_NOMER"_s, db::CellKind::Real } },
        { { u"ЗПУ-1"_s, u"7"_s }, { u"ЗПУ-2"_s, u"120"_s }, { u"СПР-3"_s, u"12"_s } });
    QCOMPARE(store.findKeyPrefix(column, typed), found);
}

// A block keeps a cell's end within its row in one byte, then two, then four
// as its rows grow longer than that: the rows before and after such a row
// read the same.
void TestUiParts::longRows()
{
    const QString longText(40000, u'Ж'); // 80,000 bytes
    QList<QStringList> rows;
    for (int i = 0; i < 50; ++i)
        rows.append({ u"ЗПУ-%1"_s.arg(i), i % 3 == 0 ? QString() : QString::number(i), QString::number(i) });
    rows[10][0] = QString(150, u'Щ'); // 300 bytes
    rows[20][0] = longText;
    // Here the long text comes last, after a NULL and a short cell, so the row's early cells end
    // near its start and its last one far beyond 65,535 bytes.
    rows[21] = { QString(), u"65535"_s, longText };
    db::RowStore store(codeMassId);
    // All the long rows fall into the first block; the second has short rows alone, so appending
    // it joins two blocks of quite different row lengths.
    store.appendBlock(block(codeMassId, rows.mid(0, 30)));
    store.appendBlock(block(codeMassId, rows.mid(30)));
    QCOMPARE(store.rowCount(), 50);
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < 3; ++column) {
            const QString& want = rows.at(row).at(column);
            // NULL and text are compared apart, because QCOMPARE treats a null and an empty
            // QString as equal.
            QCOMPARE(store.isNull(row, column), want.isNull());
            QCOMPARE(store.text(row, column), want.isNull() ? QString() : want);
        }
    }
    // The search begins at row 21, past the earlier match in row 2. The NULL key of row 21 must
    // not match, so row 22 with ЗПУ-22 is the first hit.
    QCOMPARE(store.findKeyPrefix(0, u"ЗПУ-2"_s, 21), 22);
    // The search has to pass row 21, whose cell in this column is the long text and no number.
    QCOMPARE(store.findInteger(2, 49), 49);
}

void TestUiParts::columnMismatch_data()
{
    QTest::addColumn<QString>("resultName");
    QTest::addColumn<int>("resultKind");
    QTest::addColumn<bool>("accepted");
    // Column names are compared without regard to letter case.
    QTest::newRow("the declared column") << u"massa"_s << int(db::CellKind::Real) << true;
    // A whole number can be read as a measure, so this kind is accepted where the declaration says
    // Number; text is not.
    QTest::newRow("a whole number for a measure") << u"MASSA"_s << int(db::CellKind::Integer) << true;
    QTest::newRow("another column") << u"VOLUME"_s << int(db::CellKind::Real) << false;
    QTest::newRow("text where a number is read") << u"MASSA"_s << int(db::CellKind::Text) << false;
}

void TestUiParts::columnMismatch()
{
    QFETCH(QString, resultName);
    QFETCH(int, resultKind);
    QFETCH(bool, accepted);
    const QList<ui::ListColumn> declared { { u"ST_CODE"_s, u"Код"_s, 1300 },
        { u"MASSA"_s, u"Масса"_s, 1000, Qt::AlignRight, ui::Reads::Number } };
    const QString mismatch = ui::columnMismatch(
        declared, { { u"ST_CODE"_s, db::CellKind::Text }, { resultName, db::CellKind(resultKind) } });
    QCOMPARE(mismatch.isEmpty(), accepted);
    // An empty text means that the columns fit, so a result with too few columns has to give a
    // message.
    QVERIFY(!ui::columnMismatch(declared, { { u"ST_CODE"_s, db::CellKind::Text } }).isEmpty());
}

// Unlike tests that need no application object, this one creates widgets, which require a running
// QApplication.
QTEST_MAIN(TestUiParts)
#include "test_ui_parts.moc"
