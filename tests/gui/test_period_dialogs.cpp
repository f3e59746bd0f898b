/*
 * Exercises the period dialog of the operations list: openDialog opens the list, switches it to
 * closed operations and presses the period button, and the tests then edit the bounds and accept,
 * cancel or reopen. A result is read in three places that must agree: the listed numbers, the
 * bounds in the shared state and the caption of the list. The default bounds follow the fixture's
 * clock, so init sets it before a list opens. Accepting starts a reload, which has to finish
 * before the numbers are read.
 */
#include "module1/module1.h"
#include "operations/form_opers.h"
#include "operations/form_period_oper.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The period dialogs of the period lists, here through the operations list.
class TestPeriodDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTheListsBounds();
    void keyFilter();
    void accepting_data();
    void accepting();
    void cancelChangesNothing();
    void unsendableBoundChangesNothing();
    void reopenedListHasItsDefaults();

private:
    // The operations list showing its closed operations, and its period dialog.
    Form_PERIOD_OPER* openDialog();
    QStringList listedNumbers();

    WindowFixture m_fx { u"period_dialogs"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s } };
    // Not owned here. openDialog assigns it anew, so a value from an earlier test, or from before
    // the list was closed, must not be used.
    Form_OPERS* m_list = nullptr;
};

void TestPeriodDialogs::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestPeriodDialogs::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The default period runs from the start of the day before to the end of the clock's day, here
    // 2024-03-14 00:00:00 to 2024-03-15 23:59:59. The time of day does not enter the bounds.
    m_fx.test().clock.set(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
}

void TestPeriodDialogs::cleanup()
{
    m_fx.finishTest();
}

// Gives null when the list does not open or does not finish loading. On success the list shows
// closed operations, and m_list points to it for listedNumbers.
Form_PERIOD_OPER* TestPeriodDialogs::openDialog()
{
    m_list = m_fx.open<Form_OPERS>(ui::WindowKind::Operations);
    if (!m_list)
        return nullptr;
    auto* states = child<QComboBox>(m_list, u"Combo_StatusRec"_s);
    states->setCurrentIndex(3);
    // Setting the index in code does not send activated, which Qt keeps for a user's choice, so
    // the signal is sent by hand.
    emit states->activated(3);
    if (!waitLoaded(m_list))
        return nullptr;
    return m_fx.openDialog<Form_PERIOD_OPER>(m_list, u"Comm_PERIOD"_s);
}

QStringList TestPeriodDialogs::listedNumbers()
{
    // Column 0 holds the operation numbers. They come in row order, so the comparisons check the
    // sorting as well as the content.
    return columnTexts(child<QTableView>(m_list, u"DataGrid_Opers"_s), 0);
}

void TestPeriodDialogs::opensOnTheListsBounds()
{
    Form_PERIOD_OPER* dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Укажите период"_s);
    QCOMPARE(textOf(dialog, u"Txt_Start_Time"_s), u"2024-03-14 00:00:00"_s);
    QCOMPARE(textOf(dialog, u"Txt_End_Time"_s), u"2024-03-15 23:59:59"_s);
    QCOMPARE(textOf(dialog, u"Label1"_s), u"Укажите дату и время начала периода"_s);
    QCOMPARE(textOf(dialog, u"Label2"_s), u"Укажите дату и время окончания периода"_s);
    QCOMPARE(textOf(dialog, u"Label3"_s), u"ГГГГ-ММ-ДД ЧЧ:ММ:СС"_s);
    QCOMPARE(textOf(dialog, u"Label4"_s), u"ГГГГ-ММ-ДД ЧЧ:ММ:СС"_s);
    QCOMPARE(textOf(dialog, u"Comm_Save"_s), u"Принять"_s);
    QCOMPARE(textOf(dialog, u"Comm_Exit"_s), u"Отмена"_s);
    // The start stands left of the end.
    QVERIFY(child<QWidget>(dialog, u"Txt_Start_Time"_s)->x() < child<QWidget>(dialog, u"Txt_End_Time"_s)->x());

    // Pressed again, the open dialog comes forward.
    QCOMPARE(m_fx.openDialog<Form_PERIOD_OPER>(m_list, u"Comm_PERIOD"_s), dialog);
}

void TestPeriodDialogs::keyFilter()
{
    Form_PERIOD_OPER* dialog = openDialog();
    auto* start = child<QLineEdit>(dialog, u"Txt_Start_Time"_s);
    start->clear();
    // Typed key by key so that the filter sees it. The dot, the slash and both letters are dropped
    // while digits, blanks and colons stay, which leaves "20240314 00:00:00".
    typeInto(start, u"2024.03/1a4 00:0б0:00"_s);
    QCOMPARE(start->text(), u"20240314 00:00:00"_s);
    QTest::keyClick(start, Qt::Key_Minus);
    QTest::keyClick(start, Qt::Key_Colon);
    QCOMPARE(start->text(), u"20240314 00:00:00-:"_s);
    // Return is swallowed too: it must not press a button, so the dialog is still open afterwards.
    QTest::keyClick(start, Qt::Key_Return);
    QCOMPARE(openWindow<Form_PERIOD_OPER>(), dialog);
}

void TestPeriodDialogs::accepting_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("numbers");
    // One second before the default start brings in operation 7, which the default period leaves
    // out. The blanks around the start must be trimmed before it is compared and stored.
    QTest::newRow("a second earlier") << u"  2024-03-13 23:59:59 "_s << u"2024-03-15 23:59:59"_s
                                      << QStringList { u"4"_s, u"5"_s, u"7"_s };
    // Operation 4 appears here and also in the next row, whose end is 2024-03-14 00:00:00. It
    // therefore lies exactly on this start, which shows that the start counts as inside.
    QTest::newRow("one day, both ends included")
        << u"2024-03-14 00:00:00"_s << u"2024-03-14 23:59:59"_s << QStringList { u"4"_s };
    QTest::newRow("an empty start is open") << QString() << u"2024-03-14 00:00:00"_s << QStringList { u"4"_s, u"7"_s };
    QTest::newRow("an empty end lists nothing") << u"2024-03-14 00:00:00"_s << QString() << QStringList {};
    // A reversed period is accepted as it stands, neither swapped nor refused: nothing is both
    // from 16 March on and up to 14 March.
    QTest::newRow("a start after the end lists nothing")
        << u"2024-03-16 00:00:00"_s << u"2024-03-14 00:00:00"_s << QStringList {};
    // Compared as text: "2024-3" comes after every month of 2024 written with
    // two digits.
    QTest::newRow("no leading zeros") << u"2024-3-5 00:00:00"_s << u"2025-01-01 00:00:00"_s << QStringList {};
}

void TestPeriodDialogs::accepting()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, numbers);
    Form_PERIOD_OPER* dialog = openDialog();
    setTextOf(dialog, u"Txt_Start_Time"_s, start);
    setTextOf(dialog, u"Txt_End_Time"_s, end);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(!openWindow<Form_PERIOD_OPER>());
    // Accepting closes the dialog and reloads the list, so the numbers are valid only after this
    // wait.
    QVERIFY(waitLoaded(m_list));
    QCOMPARE(listedNumbers(), numbers);
    // State and caption hold the trimmed text but keep its form: "2024-3-5 00:00:00" stays without
    // leading zeros.
    QCOMPARE(m_fx.state().OperPeriodStart, start.trimmed());
    QCOMPARE(m_fx.state().OperPeriodEnd, end.trimmed());
    QCOMPARE(textOf(m_list, u"Txt_Period"_s), u"Записи за период с "_s + start.trimmed() + u" по "_s + end.trimmed());
    // Reversed, empty and unpadded bounds are all taken without a warning;
    // unsendableBoundChangesNothing shows a bound that is refused.
    QVERIFY(m_fx.test().messages.messages().isEmpty());
}

void TestPeriodDialogs::cancelChangesNothing()
{
    Form_PERIOD_OPER* dialog = openDialog();
    setTextOf(dialog, u"Txt_Start_Time"_s, u"2020-01-01 00:00:00"_s);
    QVERIFY(click(dialog, u"Comm_Exit"_s));
    QVERIFY(!openWindow<Form_PERIOD_OPER>());
    // Checked straight after the click: no reload has begun, so the numbers can be read without
    // waiting.
    QVERIFY(!m_list->isLoading());
    QCOMPARE(listedNumbers(), (QStringList { u"4"_s, u"5"_s }));
    // The edited start of 2020 is dropped with the dialog, since the fields reach the state only
    // on accepting.
    QCOMPARE(m_fx.state().OperPeriodStart, u"2024-03-14 00:00:00"_s);
    QCOMPARE(textOf(m_list, u"Txt_Period"_s), u"Записи за период с 2024-03-14 00:00:00 по 2024-03-15 23:59:59"_s);
}

void TestPeriodDialogs::unsendableBoundChangesNothing()
{
    Form_PERIOD_OPER* dialog = openDialog();
    // Pasted, so the key filter does not see it.
    setTextOf(dialog, u"Txt_End_Time"_s, u"2024-03-15"_s + QChar(1) + u"23:59:59"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    // A refused bound leaves the dialog open for correction. State and list keep their values,
    // because the refusal comes before either is touched.
    QCOMPARE(openWindow<Form_PERIOD_OPER>(), dialog);
    QVERIFY(!m_list->isLoading());
    QCOMPARE(m_fx.state().OperPeriodEnd, u"2024-03-15 23:59:59"_s);
    QCOMPARE(listedNumbers(), (QStringList { u"4"_s, u"5"_s }));
}

void TestPeriodDialogs::reopenedListHasItsDefaults()
{
    Form_PERIOD_OPER* dialog = openDialog();
    // A start far from the default, so that a bound surviving the close would show in the second
    // dialog.
    setTextOf(dialog, u"Txt_Start_Time"_s, u"2020-01-01 00:00:00"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(m_list));
    // A window deleted on closing goes only when its deferred deletion is handled. Sending those
    // events at once keeps the old list from being found again by the second openDialog.
    m_list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The day before 1 March 2024 is 29 February, so the default start has to cross a month's end
    // in a leap year.
    m_fx.test().clock.set(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(textOf(dialog, u"Txt_Start_Time"_s), u"2024-02-29 00:00:00"_s);
    QCOMPARE(textOf(dialog, u"Txt_End_Time"_s), u"2024-03-01 23:59:59"_s);
    QCOMPARE(textOf(m_list, u"Combo_StatusRec"_s), u"Закрыт"_s);
}

QTEST_MAIN(TestPeriodDialogs)
#include "test_period_dialogs.moc"
