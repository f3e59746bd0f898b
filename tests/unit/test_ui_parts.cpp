#include "gui_helpers.h"
#include "ui/grid.h"
#include "ui/key_filter.h"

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
    void rowSetModel();
    void displayText_data();
    void displayText();
};

namespace {

enum class Filter { Digits, DigitsAndEnter, Measure, Period };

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
    QTest::newRow("digits") << int(Filter::Digits) << u"5a0,0.1 -2б"_s << u"50012"_s << false;
    QTest::newRow("digits and Enter") << int(Filter::DigitsAndEnter) << u"5a0,0.1 -2б"_s << u"50012"_s << true;
    QTest::newRow("measure") << int(Filter::Measure) << u"72,6.5 кг-1."_s << u"726.51."_s << true;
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

    QSignalSpy enter(&box, &QLineEdit::returnPressed);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(enter.count(), enterPasses ? 1 : 0);
}

void TestUiParts::pastedTextIsNotFiltered()
{
    QLineEdit box;
    ui::KeyFilter::measure(&box);
    box.insert(u"12,5 т"_s);
    QCOMPARE(box.text(), u"12,5 т"_s);
}

void TestUiParts::rowSetModel()
{
    db::RowSet rows;
    rows.columns = { u"code"_s, u"mass"_s, u"id"_s };
    rows.rows = { { u"ЗПУ-1"_s, 72.6, 5 }, { u"ЗПУ-2"_s, QVariant(), 6 } };
    ui::RowSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rows, { { u"Код"_s, 1300, Qt::AlignHCenter }, { u"Масса"_s, 1000, Qt::AlignRight }, {} });

    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Масса"_s);
    QCOMPARE(model.index(0, 1).data().toString(), u"72.6"_s);
    QCOMPARE(model.index(1, 1).data().toString(), QString());
    QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
        Qt::AlignRight);
    QCOMPARE(model.value(1, 2), QVariant(6));
    QCOMPARE(model.value(2, 0), QVariant());
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

    model.setRows({}, {});
    QCOMPARE(model.rowCount(), 0);
}

void TestUiParts::displayText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("measure with a point") << QVariant(138.5) << u"138.5"_s;
    QTest::newRow("below one keeps its zero") << QVariant(0.25) << u"0.25"_s;
    QTest::newRow("whole measure") << QVariant(93500.0) << u"93500"_s;
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2007, 3, 5), QTime(9, 5, 47)))
                                   << u"05.03.2007 09:05:47"_s;
    QTest::newRow("date") << QVariant(QDate(2008, 12, 31)) << u"31.12.2008"_s;
    QTest::newRow("empty") << QVariant() << QString();
    QTest::newRow("text") << QVariant(u"Да"_s) << u"Да"_s;
}

void TestUiParts::displayText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(ui::RowSetModel::displayText(value), shown);
}

QTEST_MAIN(TestUiParts)
#include "test_ui_parts.moc"
