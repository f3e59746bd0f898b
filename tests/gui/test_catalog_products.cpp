/*
 * Checks the product list and its create/edit dialog: what the grid shows, what a row puts into
 * the application state, which input is refused, and what a save stores. The tests work on the
 * widgets and confirm the result with SQL through the shared fixture. The list and the dialog
 * order their fields differently, so the dialog tests go through fieldNames, and their text lists
 * must keep that order. A save has to be followed by waitLoaded() before the grid or
 * CurrentProduct is read.
 */
#include "catalogs/products/form_ins_upd_products.h"
#include "catalogs/products/form_products.h"
#include "module1/module1.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What the product catalog does beyond the catalog pattern. Its use as a
// picker is tried with the charge dialog (test_catalog_charges).
class TestCatalogProducts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listAndRecord();
    void save_data();
    void save();
    void densityBoxTakesDigitsAndPoint();

private:
    Form_Products* openList();
    QTableView* grid(Form_Products* list) { return child<QTableView>(list, u"DataGrid_Products"_s); }

    // The tests share this fixture and its database; save() adds product 7 while its cases expect
    // to start without it, so the data must be fresh for each data row.
    WindowFixture m_fx { u"catalog_products"_s, { u"users.sql"_s, u"tanks_products.sql"_s } };
};

namespace {

// The dialog's boxes in the order of the `fields` column.
const QStringList fieldNames { u"Txt_P_Nomer"_s, u"Txt_P_CODE"_s, u"Txt_P_NAME"_s, u"Txt_P_Density"_s,
    u"Txt_P_Pipe_Nomer"_s, u"Txt_P_Sort_Nomer"_s };

} // namespace

void TestCatalogProducts::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogProducts::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogProducts::cleanup()
{
    m_fx.finishTest();
}

Form_Products* TestCatalogProducts::openList()
{
    return m_fx.open<Form_Products>(ui::WindowKind::Products);
}

void TestCatalogProducts::listAndRecord()
{
    Form_Products* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Список продуктов"_s);
    QTableView* view = grid(list);
    // The grid begins with the name, whereas the dialog begins with the number, so these positions
    // cannot be used as indexes into fieldNames. The last column is hidden and has no caption.
    const QStringList captions { u"Название"_s, u"Номер"_s, u"Код"_s, u"Плотность [кг/м3]"_s, u"Маршрут"_s,
        u"Номер сорта"_s, QString() };
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(view->model()->headerData(i, Qt::Horizontal).toString(), captions.at(i));
    QVERIFY(view->isColumnHidden(6));
    // The density is shown with a decimal point, the form the dialog's box also uses.
    QCOMPARE(cellText(view, 0, 3), u"955.5"_s);

    // Row 2 is used because the first row could already be current from opening; the record must
    // follow the move.
    view->setCurrentIndex(view->model()->index(2, 0));
    const ProductRecord& record = m_fx.state().CurrentProduct;
    QCOMPARE(record.P_NOMER, qint16(120));
    QCOMPARE(record.P_CODE, u"БНД"_s);
    QCOMPARE(record.P_NAME, u"Битум нефтяной БНД 60/90"_s);
    // QCOMPARE compares doubles with a relative tolerance, so this does not demand bit equality.
    QCOMPARE(record.P_DENSITY, 1020.0);
    QCOMPARE(record.P_PIPE_NOMER, qint16(2));
    QCOMPARE(record.P_SORT_NOMER, qint16(3));
    QCOMPARE(QString::number(record.P_ID), m_fx.db().scalar(u"SELECT P_ID FROM dbo.PRODUCTS WHERE P_NOMER = 120"_s));

    // Back to row 0 before the dialog opens: the dialog is filled from the current row, so it must
    // show product 5 and not 120.
    view->setCurrentIndex(view->model()->index(0, 0));
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Products>(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Изменение продукта"_s);
    const QStringList shown { u"5"_s, u"М40"_s, u"Мазут топочный М-40"_s, u"955.5"_s, u"1"_s, u"1"_s };
    for (int i = 0; i < fieldNames.size(); ++i)
        QCOMPARE(textOf(dialog, fieldNames.at(i)), shown.at(i));
}

// Each case gives the six box texts, the expected message, the stored row as text and the row
// current afterwards. In the saving case route 2.5 becomes 2 and grade 3.5 becomes 4, as halves go
// to the even neighbour. Product 7 is expected in row 1, after product 5 in row 0. The refused
// cases carry -1, which is never compared because save() returns earlier.
void TestCatalogProducts::save_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("currentRow");

    const QString missing = u"Не все реквизиты указаны!"_s;
    // The parameters come in the order the cases vary them, and the list is built in the order of
    // fieldNames. The name always has a blank at both ends, so the saving case also shows that
    // blanks are trimmed.
    const auto fields = [](const QString& number, const QString& density, const QString& route, const QString& grade,
                            const QString& code = u"ТКП"_s) {
        return QStringList { number, code, u" Топливо печное "_s, density, route, grade };
    };
    // Saved: the list stands on the new number, not on the name (column 0).
    QTest::newRow("saved, figures rounded halves to even")
        << fields(u"7"_s, u"865.5"_s, u"2.5"_s, u"3.5"_s) << QString() << u"7|ТКП|Топливо печное|865.5|2|4"_s << 1;
    QTest::newRow("density 0") << fields(u"7"_s, u"0"_s, u"1"_s, u"1"_s) << missing << QString() << -1;
    QTest::newRow("density empty") << fields(u"7"_s, QString(), u"1"_s, u"1"_s) << missing << QString() << -1;
    QTest::newRow("route 0") << fields(u"7"_s, u"865.5"_s, u"0"_s, u"1"_s) << missing << QString() << -1;
    // Rounding comes before the test for zero: .5 lies halfway between 0 and 1, goes to the even
    // 0, and is then treated as a missing value.
    QTest::newRow("route rounds to 0") << fields(u"7"_s, u"865.5"_s, u".5"_s, u"1"_s) << missing << QString() << -1;
    QTest::newRow("grade 0") << fields(u"7"_s, u"865.5"_s, u"1"_s, u"0"_s) << missing << QString() << -1;
    QTest::newRow("code of blanks") << fields(u"7"_s, u"865.5"_s, u"1"_s, u"1"_s, u"  "_s) << missing << QString()
                                    << -1;
    // 70000 is above 32767, the largest 16-bit value. The message names the field and its range
    // instead of reporting missing input.
    QTest::newRow("grade beyond 16 bits")
        << fields(u"7"_s, u"865.5"_s, u"1"_s, u"70000"_s)
        << u"Значение поля «Номер сорта» должно быть целым числом от -32768 до 32767!"_s << QString() << -1;
    // The number is left to the database; the input stays to be corrected.
    QTest::newRow("empty number reaches the database")
        << fields(QString(), u"865.5"_s, u"1"_s, u"1"_s) << u"Номер продукта должен быть больше нуля!"_s << QString()
        << -1;
}

// Runs one case through the create dialog. Message and table are checked for each outcome; after
// that a refused case checks the kept input and returns, and the saved case checks the list.
void TestCatalogProducts::save()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(int, currentRow);
    Form_Products* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Products>(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Создание продукта"_s);
    for (int i = 0; i < fieldNames.size(); ++i)
        setTextOf(dialog, fieldNames.at(i), fields.at(i));
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(shown.at(0).title, u"Внимание!"_s);
        QCOMPARE(shown.at(0).text, message);
    }
    // The pattern has no leading blank, so a name stored untrimmed at the front would not be
    // found, and a trailing blank would show before the next bar. When nothing was stored the
    // result is empty, which equals the empty "stored" of the refused cases.
    QCOMPARE(m_fx.db().scalar(u"SELECT P_NOMER || '|' || P_CODE || '|' || P_NAME || '|' || P_DENSITY || '|' || "
                              "P_PIPE_NOMER || '|' || P_SORT_NOMER FROM dbo.PRODUCTS WHERE P_NAME LIKE 'Топливо%'"_s),
        stored);
    if (stored.isEmpty()) {
        // The same dialog object has to be open still, with its texts exactly as entered, blanks
        // included.
        QCOMPARE(openWindow<Form_Ins_Upd_Products>(), dialog);
        for (int i = 0; i < fieldNames.size(); ++i)
            QCOMPARE(textOf(dialog, fieldNames.at(i)), fields.at(i));
        return;
    }
    QVERIFY(!openWindow<Form_Ins_Upd_Products>());
    QCOMPARE(grid(list)->currentIndex().row(), currentRow);
    // The grid row and the record in the state are checked separately, as both must have moved to
    // the new product.
    QCOMPARE(m_fx.state().CurrentProduct.P_NOMER, qint16(7));
}

void TestCatalogProducts::densityBoxTakesDigitsAndPoint()
{
    Form_Products* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Products>(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    auto* density = child<QLineEdit>(dialog, u"Txt_P_Density"_s);
    // The letter and the comma are dropped as they are typed while the point passes: 86a5,5.5
    // leaves 8655.5.
    typeInto(density, u"86a5,5.5"_s);
    QCOMPARE(density->text(), u"8655.5"_s);
    auto* number = child<QLineEdit>(dialog, u"Txt_P_Nomer"_s);
    // The number box refuses the point as well, so 1.2 becomes 12.
    typeInto(number, u"1.2"_s);
    QCOMPARE(number->text(), u"12"_s);
}

QTEST_MAIN(TestCatalogProducts)
#include "test_catalog_products.moc"
