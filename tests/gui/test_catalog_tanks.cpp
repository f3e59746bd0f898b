/*
 * Drives the tank list window and its create and edit dialog through their widgets, then checks
 * the outcome in the grid, the shared state, the recorded messages and the TANKS table. Each test
 * opens the list, which sets the current tank in the shared state, and then opens the dialog from
 * one of the list's buttons. A save is followed by a wait for the list to load, since the checks
 * after it depend on finished work. Two tests take their input and expected results from data
 * functions.
 */
#include "catalogs/tanks/form_ins_upd_tanks.h"
#include "catalogs/tanks/form_tanks.h"
#include "module1/module1.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// What the tank catalog does beyond the catalog pattern. Its use as a picker
// is tried with the charge dialog (test_catalog_charges).
class TestCatalogTanks : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls these three by name: the first once before all tests, the other two around
    // every test and every data row. Helpers stay out of the slots section, or they would be run
    // as tests.
    void initTestCase();
    void init();
    void cleanup();

    void listAndRecord();
    void saveShowsTheFirstRow_data();
    void saveShowsTheFirstRow();
    void numberBoxTakesOnlyDigits();
    void numberAsSent_data();
    void numberAsSent();

private:
    Form_Tanks* openList();
    QTableView* grid(Form_Tanks* list) { return child<QTableView>(list, u"DataGrid_Tanks"_s); }
    QString tanks();

    // The expected values below, tanks 5, 6 and 12 among them, depend on the data that these
    // scripts load.
    WindowFixture m_fx { u"catalog_tanks"_s, { u"users.sql"_s, u"tanks_products.sql"_s } };
};

void TestCatalogTanks::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogTanks::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogTanks::cleanup()
{
    m_fx.finishTest();
}

Form_Tanks* TestCatalogTanks::openList()
{
    return m_fx.open<Form_Tanks>(ui::WindowKind::Tanks);
}

// Puts the whole table into one string, ordered by number, so one comparison catches a wrong,
// missing or extra row. Tank 9 with code Р-9 and name Новый reads "9=Р-9=Новый".
QString TestCatalogTanks::tanks()
{
    return m_fx.db().scalar(
        u"SELECT string_agg(T_NOMER || '=' || T_CODE || '=' || T_NAME, ';' ORDER BY T_NOMER) FROM dbo.TANKS"_s);
}

void TestCatalogTanks::listAndRecord()
{
    Form_Tanks* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Список резервуаров"_s);
    QTableView* view = grid(list);
    // The fourth column has no caption and must be hidden, so the loop expects an empty header for
    // it.
    const QStringList captions { u"Номер"_s, u"Код"_s, u"Название"_s, QString() };
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(view->model()->headerData(i, Qt::Horizontal).toString(), captions.at(i));
    QVERIFY(view->isColumnHidden(3));
    QCOMPARE(view->model()->rowCount(), 3);

    view->setCurrentIndex(view->model()->index(2, 0));
    // A reference to the shared record, which selecting the third row has just filled with tank
    // 12.
    const TankRecord& record = m_fx.state().CurrentTank;
    QCOMPARE(record.T_NOMER, qint16(12));
    QCOMPARE(record.T_CODE, u"Р-12"_s);
    QCOMPARE(record.T_NAME, u"Резервуар обогреваемый для битума"_s);
    QCOMPARE(QString::number(record.T_ID), m_fx.db().scalar(u"SELECT T_ID FROM dbo.TANKS WHERE T_NOMER = 12"_s));
    for (const QString& button : { u"Comm_Ins"_s, u"Comm_Upd"_s, u"Comm_Del"_s })
        QVERIFY2(isEnabled(list, button), qPrintable(button));

    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Tanks>(list, u"Comm_Upd"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Изменение резервуара"_s);
    QCOMPARE(textOf(dialog, u"Txt_T_Nomer"_s), u"12"_s);
    QCOMPARE(textOf(dialog, u"Txt_T_CODE"_s), u"Р-12"_s);
    QCOMPARE(textOf(dialog, u"Txt_T_NAME"_s), u"Резервуар обогреваемый для битума"_s);
}

void TestCatalogTanks::saveShowsTheFirstRow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("stored");
    QTest::newRow("create")
        << u"Comm_Ins"_s
        << u"5=Р-5=Резервуар РВС-5000 № 5;6=Р-6=Резервуар РВС-5000 № 6;9=Р-9=Новый;12=Р-12=Резервуар обогреваемый для битума"_s;
    // Tank 12 is the one edited, so it becomes tank 9 and three rows remain, while creating leaves
    // four.
    QTest::newRow("edit") << u"Comm_Upd"_s
                          << u"5=Р-5=Резервуар РВС-5000 № 5;6=Р-6=Резервуар РВС-5000 № 6;9=Р-9=Новый"_s;
}

void TestCatalogTanks::saveShowsTheFirstRow()
{
    QFETCH(QString, button);
    QFETCH(QString, stored);
    Form_Tanks* list = openList();
    grid(list)->setCurrentIndex(grid(list)->model()->index(2, 0));
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Tanks>(list, button);
    QVERIFY(dialog);
    setTextOf(dialog, u"Txt_T_Nomer"_s, u"9"_s);
    // The spaces must be gone from the stored code: the expected string has "=Р-9=".
    setTextOf(dialog, u"Txt_T_CODE"_s, u" Р-9 "_s);
    setTextOf(dialog, u"Txt_T_NAME"_s, u"Новый"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    // The row and the current tank checked below are those of the reloaded list, so loading has to
    // end first.
    QVERIFY(waitLoaded(list));

    // With no messages, value(0) gives a default one, whereas at(0) would be out of range.
    QVERIFY2(m_fx.test().messages.messages().isEmpty(), qPrintable(m_fx.test().messages.messages().value(0).text));
    QVERIFY(!openWindow<Form_Ins_Upd_Tanks>());
    QCOMPARE(tanks(), stored);
    // No positioning on the saved tank.
    QCOMPARE(grid(list)->currentIndex().row(), 0);
    QCOMPARE(m_fx.state().CurrentTank.T_NOMER, qint16(5));
}

void TestCatalogTanks::numberBoxTakesOnlyDigits()
{
    Form_Tanks* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Tanks>(list, u"Comm_Ins"_s);
    QVERIFY(dialog);
    auto* number = child<QLineEdit>(dialog, u"Txt_T_Nomer"_s);
    typeInto(number, u"1a.б 2-"_s);
    QCOMPARE(number->text(), u"12"_s);
}

void TestCatalogTanks::numberAsSent_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedNumber");
    QTest::addColumn<bool>("dialogStays");
    // A half goes to the even neighbour, so 20.5 becomes 20 but 21.5 becomes 22. Both rows are
    // needed to tell this from cutting off the fraction or always rounding up.
    QTest::newRow("20.5 is sent as 20") << u"20.5"_s << QString() << u"20"_s << false;
    QTest::newRow("21.5 is sent as 22") << u"21.5"_s << QString() << u"22"_s << false;
    // Not checked by the dialog: the database refuses, and the input stays
    // to be corrected.
    QTest::newRow("empty, sent as 0") << QString() << u"Номер резервуара должен быть больше нуля!"_s << QString()
                                      << true;
    QTest::newRow("letters, sent as 0") << u"№7"_s << u"Номер резервуара должен быть больше нуля!"_s << QString()
                                        << true;
    QTest::newRow("beyond 16 bits")
        << u"40000"_s << u"Значение поля «Номер резервуара» должно быть целым числом от -32768 до 32767!"_s << QString()
        << true;
}

void TestCatalogTanks::numberAsSent()
{
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    QFETCH(QString, storedNumber);
    QFETCH(bool, dialogStays);
    Form_Tanks* list = openList();
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_Tanks>(list, u"Comm_Ins"_s);
    QVERIFY(dialog);
    // Sets the text without the filter that typing goes through, so "20.5" and "№7" reach the save
    // as they stand.
    setTextOf(dialog, u"Txt_T_Nomer"_s, pasted);
    setTextOf(dialog, u"Txt_T_CODE"_s, u"Р-20"_s);
    setTextOf(dialog, u"Txt_T_NAME"_s, u"Резервуар 20"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(shown.at(0).title, u"Внимание!"_s);
        QCOMPARE(shown.at(0).text, message);
    }
    // After a refusal no row has this code, and the result compares equal to the empty expected
    // number.
    QCOMPARE(m_fx.db().scalar(u"SELECT T_NOMER FROM dbo.TANKS WHERE T_CODE = 'Р-20'"_s), storedNumber);
    // The pointer is only compared here, not followed, because after a successful save the dialog
    // is no longer open. Its boxes are read only when it stays.
    QCOMPARE(openWindow<Form_Ins_Upd_Tanks>() == dialog, dialogStays);
    if (dialogStays) {
        QCOMPARE(textOf(dialog, u"Txt_T_Nomer"_s), pasted);
        QCOMPARE(textOf(dialog, u"Txt_T_NAME"_s), u"Резервуар 20"_s);
    }
}

// The moc include below is needed because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestCatalogTanks)
#include "test_catalog_tanks.moc"
