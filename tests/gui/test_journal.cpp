#include "archive/form_journal.h"
#include "archive/form_period_journal.h"
#include "module1/module1.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The journal of the rack's control system and its period dialog.
class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTheLastMonthNewestFirst();
    void acceptedPeriod();
    void quickSearchFromTheNewest();

private:
    // Opens through the fixture and may return null, so the first test checks the result before
    // using it.
    Form_Journal* openList();
    QTableView* grid(Form_Journal* list) { return child<QTableView>(list, u"DataGrid_Journal"_s); }
    QStringList listedTimes(Form_Journal* list);

    // One database for the run, filled by the two scripts; startTest() and finishTest() enclose
    // each test function.
    WindowFixture m_fx { u"journal"_s, { u"users.sql"_s, u"journal.sql"_s } };
};

void TestJournal::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestJournal::init()
{
    // Level 3: the journal's button is for administrators.
    const QString error = m_fx.startTest(u"admin"_s);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The default period is counted back from the current day, so the clock is fixed. On another
    // day the expected times would not match.
    m_fx.test().clock.set(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
}

void TestJournal::cleanup()
{
    m_fx.finishTest();
}

Form_Journal* TestJournal::openList()
{
    return m_fx.open<Form_Journal>(ui::WindowKind::Journal);
}

QStringList TestJournal::listedTimes(Form_Journal* list)
{
    return columnTexts(grid(list), 0);
}

// 31 March of a leap year: from 29 February to 31 March. Only 19 characters
// are compared, so the event half a second after 23:59:59 of the last day is
// in, and the one at 23:59:59.9 of the day before the start is out.
void TestJournal::opensOnTheLastMonthNewestFirst()
{
    Form_Journal* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Журнал обращений WinCC к SQL при отгрузках"_s);
    QCOMPARE(m_fx.state().JournalPeriodStart, u"2024-02-29 00:00:00"_s);
    QCOMPARE(m_fx.state().JournalPeriodEnd, u"2024-03-31 23:59:59"_s);
    QCOMPARE(textOf(list, u"Txt_Period"_s), u"Записи за период с 2024-02-29 00:00:00 по 2024-03-31 23:59:59"_s);
    QCOMPARE(listedTimes(list),
        (QStringList {
            u"31.03.2024 23:59:59"_s, u"20.03.2024 10:00:00"_s, u"15.03.2024 10:00:00"_s, u"29.02.2024 00:00:00"_s }));

    QTableView* view = grid(list);
    QCOMPARE(view->model()->columnCount(), 10);
    const QStringList captions { u"Время события"_s, u"Цистерна"_s, u"Номер отгрузки"_s, u"Статус"_s, u"Пользователь"_s,
        u"Масса, кг"_s, u"Объем, л"_s, u"Температура, гр.С"_s, u"Плотность, кг/куб.м"_s };
    for (int column = 0; column < captions.size(); ++column)
        QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), captions.at(column));
    QVERIFY(view->isColumnHidden(9));
    // An event without figures or user shows empty cells.
    QCOMPARE(cellText(view, 0, 1), u"73014565"_s);
    QCOMPARE(cellText(view, 0, 3), u"Выбран для налива"_s);
    QCOMPARE(cellText(view, 0, 4), u"Операторова Анна"_s);
    QVERIFY(cellText(view, 0, 5).isEmpty());
    QVERIFY(cellText(view, 3, 4).isEmpty());
    // Thousands apart by a no-break space.
    QCOMPARE(cellText(view, 3, 5), u"30\u00a0500"_s);

    QCOMPARE(textOf(list, u"Comm_PERIOD"_s), u"Период"_s);
    QCOMPARE(child<QWidget>(list, u"Comm_PERIOD"_s)->toolTip(), u"Увазать период времени"_s);
    QCOMPARE(textOf(list, u"Label1"_s), u"№ цистерны:"_s);
    QCOMPARE(child<QWidget>(list, u"Txt_NOMER_SEEK"_s)->toolTip(), u"Быстрый посик номера цистерны"_s);
}

// Follows a changed period from the dialog to the state, the caption and the rows, and then checks
// that it does not outlast the list window.
void TestJournal::acceptedPeriod()
{
    Form_Journal* list = openList();
    auto* dialog = m_fx.openDialog<Form_PERIOD_Journal>(list, u"Comm_PERIOD"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Укажите период"_s);
    QCOMPARE(textOf(dialog, u"Txt_Start_Time"_s), u"2024-02-29 00:00:00"_s);
    QCOMPARE(textOf(dialog, u"Txt_End_Time"_s), u"2024-03-31 23:59:59"_s);
    // Both limits are inclusive. The event at 23:59:59.9 on 28 February equals the start in its
    // first 19 characters and is now in, and the one at 10:00:00 on 15 March equals the end; the
    // two later events drop out.
    setTextOf(dialog, u"Txt_Start_Time"_s, u"2024-02-28 23:59:59"_s);
    setTextOf(dialog, u"Txt_End_Time"_s, u"2024-03-15 10:00:00"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(!openWindow<Form_PERIOD_Journal>());
    QVERIFY(waitLoaded(list));
    QCOMPARE(listedTimes(list),
        (QStringList { u"15.03.2024 10:00:00"_s, u"29.02.2024 00:00:00"_s, u"28.02.2024 23:59:59"_s }));
    QCOMPARE(m_fx.state().JournalPeriodEnd, u"2024-03-15 10:00:00"_s);
    QCOMPARE(textOf(list, u"Txt_Period"_s), u"Записи за период с 2024-02-28 23:59:59 по 2024-03-15 10:00:00"_s);

    list->close();
    QVERIFY(!openWindow<Form_PERIOD_Journal>());
    // Carries out the pending deletions, so that openList() does not meet remains of the closed
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    list = openList();
    // A newly opened list starts from the default month again, with the four events of the first
    // test.
    QCOMPARE(m_fx.state().JournalPeriodEnd, u"2024-03-31 23:59:59"_s);
    QCOMPARE(listedTimes(list).size(), 4);
}

// A car's newest event in the period is found; an empty period finds none.
void TestJournal::quickSearchFromTheNewest()
{
    Form_Journal* list = openList();
    auto* seek = child<QLineEdit>(list, u"Txt_NOMER_SEEK"_s);
    typeInto(seek, u"5001x2343"_s);
    // The field takes digits only: the x is dropped while typing, and the number is searched
    // without it.
    QCOMPARE(seek->text(), u"50012343"_s);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));
    // The search makes the found row current. Of this car's events it must stop at the newest one,
    // which comes first in the list.
    QCOMPARE(cellText(grid(list), grid(list)->currentIndex().row(), 0), u"20.03.2024 10:00:00"_s);
    QVERIFY(m_fx.test().messages.messages().isEmpty());

    auto* dialog = m_fx.openDialog<Form_PERIOD_Journal>(list, u"Comm_PERIOD"_s);
    QVERIFY(dialog);
    // An empty end is accepted by the dialog and yields an empty list.
    setTextOf(dialog, u"Txt_End_Time"_s, QString());
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QCOMPARE(grid(list)->model()->rowCount(), 0);
    // Loading with another period also clears the search field, so the number has to be typed
    // again.
    QVERIFY(seek->text().isEmpty());
    typeInto(seek, u"50012343"_s);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Поиск"_s);
    QCOMPARE(shown.at(0).text, u"Указанный номер вагона не найден!"_s);
    // The grid must be visible again once the message about the missing car has been dealt with.
    QVERIFY(!isHidden(list, u"DataGrid_Journal"_s));
}

QTEST_MAIN(TestJournal)
#include "test_journal.moc"
