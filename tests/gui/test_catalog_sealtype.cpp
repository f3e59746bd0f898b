/*
 * Exercises the shared list-and-dialog behaviour on the seal types: layout, rights, create, edit,
 * delete, picking, and what happens when the database refuses, blocks or disappears. The tests
 * click and type in the real windows, wait for the list to reload, then compare messages, current
 * row, application state and table contents. The fixture's own database connection plays the other
 * workstation, changing or cutting things behind the window. Answers to questions, pick modes and
 * pick targets must be set before the action that uses them. Expected rows rest on three starting
 * types: ЗПУ-1, ЗПУ-2 and СПР-3.
 */
#include "catalogs/sealtype/form_ins_upd_sealtype.h"
#include "catalogs/sealtype/form_sealtype.h"
#include "db/query.h"
#include "module1/module1.h"
#include "operation_dialog_stub.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// The catalog pattern, on the seal types.
class TestCatalogSealType : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listShowsTheViewWithItsLayout();
    void rowChangeFollowsTheGrid();
    void guestChangesNothing();
    void emptyCatalog();
    void createPositionsOnTheNewRow();
    void createWithLeadingSpacesLeavesNoCurrentRow();
    void editKeepsItsRecord();
    void missingFieldsKeepTheDialog_data();
    void missingFieldsKeepTheDialog();
    void refusedSaveIsShownAndTheDialogCloses();
    void cancelSendsNothing();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void refusedDeleteIsShown();
    void lostConnectionIsOpenedAnewForTheSave();
    void saveWaitingOnALockRepaintsAndIsRefusedInTime();
    void controlCharacterIsRefusedBeforeSending();
    void noConnectionNoWindow();
    void pick_data();
    void pick();
    void dialogClosesWithItsList();

private:
    Form_SealType* openList();
    Form_Ins_Upd_SealType* openDialog(Form_SealType* list, const QString& button);
    QTableView* grid(Form_SealType* list) { return child<QTableView>(list, u"DataGrid_SealType"_s); }
    // Returns the whole table as "code=name" entries ordered by code and parted by semicolons, so
    // one comparison shows both a wanted change and an unwanted one.
    QString codes();

    // Several tests empty or change the table, and the next ones expect the three starting types
    // again, so each relies on the fixture's work between tests.
    WindowFixture m_fx { u"catalog_sealtype"_s, { u"users.sql"_s, u"sealtypes.sql"_s } };
};

void TestCatalogSealType::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogSealType::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCatalogSealType::cleanup()
{
    m_fx.finishTest();
}

Form_SealType* TestCatalogSealType::openList()
{
    return m_fx.open<Form_SealType>(ui::WindowKind::SealTypes);
}

// Presses the given button and returns the dialog that is open afterwards. That can be one opened
// earlier, as editKeepsItsRecord() shows.
Form_Ins_Upd_SealType* TestCatalogSealType::openDialog(Form_SealType* list, const QString& button)
{
    return m_fx.openDialog<Form_Ins_Upd_SealType>(list, button);
}

QString TestCatalogSealType::codes()
{
    return m_fx.db().scalar(u"SELECT string_agg(ST_CODE || '=' || ST_NAME, ';' ORDER BY ST_CODE) FROM dbo.SEALTYPE"_s);
}

void TestCatalogSealType::listShowsTheViewWithItsLayout()
{
    Form_SealType* list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Список типов ЗПУ"_s);
    QTableView* view = grid(list);
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(view->model()->columnCount(), 3);
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), u"Код типа ЗПУ"_s);
    QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), u"Название типа ЗПУ"_s);
    QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(), QString());
    // The widths are given in 1/1440 inch and scaled by the screen's dots per inch. At 96 dpi,
    // 1300 gives 86.67, rounded to 87 pixels, and 7000 gives 467.
    QCOMPARE(view->columnWidth(0), qRound(1300 * view->logicalDpiX() / 1440.0));
    QCOMPARE(view->columnWidth(1), qRound(7000 * view->logicalDpiX() / 1440.0));
    QVERIFY(view->isColumnHidden(2));
    // The mask leaves only the horizontal part of the alignment, so a vertical flag in the model's
    // value does not disturb the comparison.
    QCOMPARE(view->model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
        Qt::AlignHCenter);
    // The grid is for display only; changes have to go through the dialog.
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The first row is current and its record is loaded.
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(m_fx.state().CurrentSealType.ST_CODE, u"ЗПУ-1"_s);
    QCOMPARE(m_fx.state().CurrentSealType.ST_NAME, u"Замок-пломба «Клещ-60»"_s);
    QCOMPARE(QString::number(m_fx.state().CurrentSealType.ST_ID),
        m_fx.db().scalar(u"SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-1'"_s));
    QVERIFY(isEnabled(list, u"BTN_Insert"_s));
    QVERIFY(isEnabled(list, u"BTN_Update"_s));
    QVERIFY(isEnabled(list, u"BTN_Delete"_s));

    // Opening it again brings the same window forward.
    QCOMPARE(openList(), list);
}

void TestCatalogSealType::rowChangeFollowsTheGrid()
{
    Form_SealType* list = openList();
    QTableView* view = grid(list);
    // The view is given the focus before the arrow keys are sent. Two steps down from row 0 must
    // end in row 2 with its record loaded.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), 2);
    QCOMPARE(m_fx.state().CurrentSealType.ST_CODE, u"СПР-3"_s);
    QCOMPARE(m_fx.state().CurrentSealType.ST_NAME, u"Стержневое пломбировочное устройство"_s);
}

void TestCatalogSealType::guestChangesNothing()
{
    // The login comes before the list opens, and an empty text means it succeeded.
    QVERIFY(m_fx.logIn(u"guest"_s).isEmpty());
    Form_SealType* list = openList();
    QVERIFY(list);
    // A guest may still read: all three rows are listed, only the buttons are off.
    QCOMPARE(grid(list)->model()->rowCount(), 3);
    for (const QString& button : { u"BTN_Insert"_s, u"BTN_Update"_s, u"BTN_Delete"_s })
        QVERIFY2(!isEnabled(list, button), qPrintable(button));
    // Moving to another row does not enable them either.
    grid(list)->setCurrentIndex(grid(list)->model()->index(1, 0));
    QVERIFY(!isEnabled(list, u"BTN_Update"_s));
}

void TestCatalogSealType::emptyCatalog()
{
    QVERIFY(m_fx.db().execute(u"DELETE FROM dbo.SEALTYPE"_s));
    // The pick mode is set and a visible target registered, so the double-click below would
    // deliver something if the empty list had a row to give.
    m_fx.state().SealTypeMode = Module1::OperationPick::CreateDialog;
    OperationDialogStub target;
    m_fx.test().pickTargets.setTarget(ui::PickTarget::CreateOperation, &target);
    target.show();

    Form_SealType* list = openList();
    QVERIFY(list);
    QCOMPARE(grid(list)->model()->rowCount(), 0);
    QVERIFY(isEnabled(list, u"BTN_Insert"_s));
    QVERIFY(!isEnabled(list, u"BTN_Update"_s));
    QVERIFY(!isEnabled(list, u"BTN_Delete"_s));
    // An empty list leaves a blank record with id 0 in the state, so no earlier seal type remains
    // current.
    QCOMPARE(m_fx.state().CurrentSealType.ST_ID, 0);
    QVERIFY(m_fx.state().CurrentSealType.ST_CODE.isEmpty());

    // Item views receive mouse events on their viewport, so the click goes there and not to the
    // table widget. With no position given it lands in the middle, where there is no row.
    QTest::mouseDClick(grid(list)->viewport(), Qt::LeftButton);
    QVERIFY(target.sealTypes.isEmpty());
    QVERIFY(list->isVisible());
}

void TestCatalogSealType::createPositionsOnTheNewRow()
{
    Form_SealType* list = openList();
    Form_Ins_Upd_SealType* dialog = openDialog(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Создание типа ЗПУ"_s);
    QVERIFY(textOf(dialog, u"Txt_ST_CODE"_s).isEmpty());
    QVERIFY(textOf(dialog, u"Txt_ST_NAME"_s).isEmpty());

    // The code is typed with a blank at its end and the name with blanks around and two inside.
    // The outer ones are removed, while the double blank within the name must survive.
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_CODE"_s), u"ЗПУ-15 "_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_NAME"_s), u"  Пломба  «Гарант» "_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    QVERIFY(m_fx.test().messages.messages().isEmpty());
    QVERIFY(!openWindow<Form_Ins_Upd_SealType>());
    QCOMPARE(m_fx.db().scalar(u"SELECT ST_NAME FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-15'"_s), u"Пломба  «Гарант»"_s);
    QCOMPARE(grid(list)->model()->rowCount(), 4);
    QCOMPARE(m_fx.state().CurrentSealType.ST_CODE, u"ЗПУ-15"_s);
    // The new row's position is not assumed; the cell is read from whichever row is current.
    QCOMPARE(cellText(grid(list), grid(list)->currentIndex().row(), 0), u"ЗПУ-15"_s);
}

void TestCatalogSealType::createWithLeadingSpacesLeavesNoCurrentRow()
{
    Form_SealType* list = openList();
    Form_Ins_Upd_SealType* dialog = openDialog(list, u"BTN_Insert"_s);
    // Leading blanks are the counterpart of the trailing one in the previous test. The type is
    // stored trimmed, as ЗПУ-7, but the reloaded list stands on no row: the index is -1, the
    // record is blank, and edit and delete are off.
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_CODE"_s), u"  ЗПУ-7"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_NAME"_s), u"Пломба"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-7'"_s), u"1"_s);
    QCOMPARE(grid(list)->model()->rowCount(), 4);
    QCOMPARE(grid(list)->currentIndex().row(), -1);
    QVERIFY(m_fx.state().CurrentSealType.ST_CODE.isEmpty());
    QCOMPARE(m_fx.state().CurrentSealType.ST_ID, 0);
    QVERIFY(!isEnabled(list, u"BTN_Update"_s));
    QVERIFY(!isEnabled(list, u"BTN_Delete"_s));
}

void TestCatalogSealType::editKeepsItsRecord()
{
    Form_SealType* list = openList();
    // Row 1 is ЗПУ-2, the record this edit must still belong to when it is saved.
    grid(list)->setCurrentIndex(grid(list)->model()->index(1, 0));
    Form_Ins_Upd_SealType* dialog = openDialog(list, u"BTN_Update"_s);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"Изменение типа ЗПУ"_s);
    auto* code = child<QLineEdit>(dialog, u"Txt_ST_CODE"_s);
    auto* name = child<QLineEdit>(dialog, u"Txt_ST_NAME"_s);
    QCOMPARE(code->text(), u"ЗПУ-2"_s);
    QCOMPARE(name->text(), u"Замок-пломба «Спрут-777»"_s);

    // The list moves and "Создать" is pressed meanwhile: the dialog stays an
    // edit of the record it was opened for.
    grid(list)->setCurrentIndex(grid(list)->model()->index(2, 0));
    QCOMPARE(openDialog(list, u"BTN_Insert"_s), dialog);
    // The shared mode has changed to Create while the open dialog has not. It must therefore save
    // by what it was opened with and not by the state at the time of saving.
    QCOMPARE(m_fx.state().EditMode, Module1::DialogMode::Create);
    code->setText(u"ЗПУ-2М"_s);
    name->setText(u"Спрут"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    QVERIFY(m_fx.test().messages.messages().isEmpty());
    // Still three entries, with ЗПУ-2 replaced: an insert would have given a fourth, and an edit
    // of the row now current would have changed СПР-3.
    QCOMPARE(codes(), u"ЗПУ-1=Замок-пломба «Клещ-60»;ЗПУ-2М=Спрут;СПР-3=Стержневое пломбировочное устройство"_s);
    // The list was last on СПР-3; after the save it has to stand on the edited record under its
    // new code.
    QCOMPARE(m_fx.state().CurrentSealType.ST_CODE, u"ЗПУ-2М"_s);
}

// A code made only of spaces counts as missing, just like an empty box.
void TestCatalogSealType::missingFieldsKeepTheDialog_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("code of spaces") << u"   "_s << u"Пломба"_s;
    QTest::newRow("no name") << u"ЗПУ-9"_s << QString();
    QTest::newRow("nothing") << QString() << QString();
}

void TestCatalogSealType::missingFieldsKeepTheDialog()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    const QString before = codes();
    Form_SealType* list = openList();
    Form_Ins_Upd_SealType* dialog = openDialog(list, u"BTN_Insert"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_CODE"_s), code);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_NAME"_s), name);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Не все реквизиты указаны!"_s);
    QCOMPARE(openWindow<Form_Ins_Upd_SealType>(), dialog);
    // The boxes keep the raw input, so the three spaces are still there and were not trimmed by
    // the refused save.
    QCOMPARE(textOf(dialog, u"Txt_ST_CODE"_s), code);
    QCOMPARE(textOf(dialog, u"Txt_ST_NAME"_s), name);
    QCOMPARE(codes(), before);
}

// Input that is complete but refused by the database ends differently from missing fields: the
// message is shown, the dialog closes, and nothing is added.
void TestCatalogSealType::refusedSaveIsShownAndTheDialogCloses()
{
    Form_SealType* list = openList();
    Form_Ins_Upd_SealType* dialog = openDialog(list, u"BTN_Insert"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_CODE"_s), u"ЗПУ-2"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_NAME"_s), u"Дубликат"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Тип ЗПУ с кодом «ЗПУ-2» уже существует!"_s);
    QVERIFY(!openWindow<Form_Ins_Upd_SealType>());
    QCOMPARE(grid(list)->model()->rowCount(), 3);
    // After the refusal the list stands on the existing ЗПУ-2 with its old name, not on the first
    // row where it was.
    QCOMPARE(m_fx.state().CurrentSealType.ST_NAME, u"Замок-пломба «Спрут-777»"_s);
}

void TestCatalogSealType::cancelSendsNothing()
{
    const QString before = codes();
    Form_SealType* list = openList();
    Form_Ins_Upd_SealType* dialog = openDialog(list, u"BTN_Update"_s);
    // The text is changed before leaving, so an exit that saved would show up in the table. No
    // question about unsaved input is expected either.
    setTextOf(dialog, u"Txt_ST_NAME"_s, u"Другое"_s);
    QVERIFY(click(dialog, u"Comm_Exit"_s));
    QVERIFY(!openWindow<Form_Ins_Upd_SealType>());
    QCOMPARE(codes(), before);
    QVERIFY(m_fx.test().messages.messages().isEmpty());
}

void TestCatalogSealType::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("left");
    QTest::newRow("yes") << true << u"ЗПУ-1=Замок-пломба «Клещ-60»;СПР-3=Стержневое пломбировочное устройство"_s;
    QTest::newRow("no")
        << false
        << u"ЗПУ-1=Замок-пломба «Клещ-60»;ЗПУ-2=Замок-пломба «Спрут-777»;СПР-3=Стержневое пломбировочное устройство"_s;
}

// Checks both answers with the same steps: the question is asked once, and the table changes only
// after a yes.
void TestCatalogSealType::deleteAsksFirst()
{
    QFETCH(bool, yes);
    QFETCH(QString, left);
    Form_SealType* list = openList();
    grid(list)->setCurrentIndex(grid(list)->model()->index(1, 0));
    // The answer is queued before the click because the question comes up while the click is being
    // handled.
    m_fx.test().messages.answerNext(yes);
    QVERIFY(click(list, u"BTN_Delete"_s));
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.at(0).question);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Вы хотите удалить запись?"_s);
    QCOMPARE(codes(), left);
    // After a yes the deleted row 1 is gone and the list goes to row 0; after a no it stays on row
    // 1.
    QCOMPARE(grid(list)->currentIndex().row(), yes ? 0 : 1);
    QCOMPARE(m_fx.state().CurrentSealType.ST_CODE, yes ? u"ЗПУ-1"_s : u"ЗПУ-2"_s);
}

void TestCatalogSealType::refusedDeleteIsShown()
{
    // The list is opened while ЗПУ-1 still exists, so its first row is out of date once the row is
    // deleted directly.
    Form_SealType* list = openList();
    // Another workstation deletes the row first.
    QVERIFY(m_fx.db().execute(u"DELETE FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-1'"_s));
    m_fx.test().messages.answerNext(true);
    QVERIFY(click(list, u"BTN_Delete"_s));
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    // The first message is the question and the second the refusal, hence at(1) below. Its wording
    // is left open; it just must not be empty.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).title, u"Внимание!"_s);
    QVERIFY(!shown.at(1).text.isEmpty());
    // The list shows the database's state again.
    QCOMPARE(grid(list)->model()->rowCount(), 2);
    // With ЗПУ-1 gone, ЗПУ-2 has moved up and is the current record.
    QCOMPARE(m_fx.state().CurrentSealType.ST_CODE, u"ЗПУ-2"_s);
}

// The dialog is filled before the connections are cut, so the save is the first use of the dead
// one. The command leaves out its own backend, which keeps the fixture's connection alive for the
// checks that follow, and it is limited to the current database.
void TestCatalogSealType::lostConnectionIsOpenedAnewForTheSave()
{
    Form_SealType* list = openList();
    Form_Ins_Upd_SealType* dialog = openDialog(list, u"BTN_Insert"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_CODE"_s), u"ЗПУ-9"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_NAME"_s), u"Пломба"_s);
    // As a server restart or a network blip does to every connection.
    QVERIFY(m_fx.db().execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                              "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s));
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    // The notice may arrive after the list has loaded, so it is awaited up to eventLimit and not
    // read at once.
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.test().messages.messages().size(), 1, eventLimit);

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Связь с базой данных потеряна и восстановлена"_s);
    // The new connection presented the session again: the save was accepted, once.
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-9'"_s), u"1"_s);
    QVERIFY(!openWindow<Form_Ins_Upd_SealType>());
    QCOMPARE(m_fx.state().CurrentSealType.ST_CODE, u"ЗПУ-9"_s);
}

// Counts the paint events a widget gets.
class PaintCounter final : public QObject
{
public:
    // Starts at 0 and only grows; it is read after the filter has been removed.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event is counted and passed on: the base class returns false, so the widget still
        // gets it and paints as usual.
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Blocks the table from a second session, saves, and watches the window's thread from a timer
// while the save waits. The order matters: the lock must be granted before the click, the timer
// must run before it, and the lock must be gone before the table is read at the end.
void TestCatalogSealType::saveWaitingOnALockRepaintsAndIsRefusedInTime()
{
    Form_SealType* list = openList();
    Form_Ins_Upd_SealType* dialog = openDialog(list, u"BTN_Insert"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_CODE"_s), u"ЗПУ-9"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_NAME"_s), u"Пломба"_s);

    // Another connection holds the seal types and does not finish.
    QProcess holder;
    // The -c commands share one psql session, so the lock taken after BEGIN stays in the open
    // transaction while the last command sleeps for 600 seconds. -X skips the user's psql startup
    // file, which could alter the session.
    holder.start(u"psql"_s,
        { u"-X"_s, u"-q"_s, u"-d"_s, m_fx.db().name(), u"-c"_s, u"BEGIN"_s, u"-c"_s,
            u"LOCK TABLE dbo.SEALTYPE IN ACCESS EXCLUSIVE MODE"_s, u"-c"_s, u"SELECT pg_sleep(600)"_s });
    // Starting the process does not mean the lock is held yet; without this wait the save could
    // get through first. The query reads pg_locks and not the locked table, so it does not block
    // itself.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_fx.db().scalar(u"SELECT EXISTS (SELECT 1 FROM pg_locks WHERE relation = "
                         "'dbo.sealtype'::regclass AND granted AND mode = 'AccessExclusiveLock')"_s),
        u"t"_s, eventLimit);

    // While the save waits, the window's thread keeps its timers and paints.
    PaintCounter counter;
    dialog->installEventFilter(&counter);
    // These locals are captured by reference in the timer's lambda, so the timer has to be stopped
    // before the function lets them go; that happens right after the click.
    int ticks = 0;
    bool busyCursorShown = false;
    // Whatever else the window's thread does meanwhile cannot use the waiting connection.
    QString meanwhile;
    QTimer tick;
    connect(&tick, &QTimer::timeout, dialog, [&] {
        // Only the first tick tries a query on the list's connection. The counter is raised before
        // the call, so a tick arriving meanwhile would not try it again.
        if (++ticks == 1)
            meanwhile = db::runQuery(list->connection(), u"SELECT 1"_s).error;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        // Once the wait cursor has been seen the flag stays true, even if later ticks find it
        // already restored.
        busyCursorShown = busyCursorShown || (cursor && cursor->shape() == Qt::WaitCursor);
        // Asks for a repaint on every tick; the paint events are delivered only if the thread
        // keeps processing events during the wait.
        dialog->update();
    });
    // The timer has to be running before the click, since the save and its wait take place inside
    // that call.
    tick.start(50);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    tick.stop();
    // The filter goes before the counter is read, so later repaints do not count.
    dialog->removeEventFilter(&counter);
    // Ends the sleeping backend on the server, found by the text of its last command. Killing the
    // psql client alone need not end the sleep at once, and the lock would then still block the
    // count of seal types below.
    m_fx.db().scalar(u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                     "WHERE datname = current_database() AND query = 'SELECT pg_sleep(600)'"_s);
    holder.kill();
    holder.waitForFinished();

    QVERIFY2(ticks > 0, "the window's thread stood still while the save waited");
    QVERIFY(counter.paints > 0);
    QVERIFY(busyCursorShown);
    // The query tried during the wait was turned away with the busy text, not mixed into the
    // running save.
    QCOMPARE(meanwhile, db::busyDatabaseText());
    // The wait cursor has to be taken off again after a refused save too.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    // The save that gave up on the lock reports the same busy text, and the count after it proves
    // that nothing was stored late.
    QCOMPARE(shown.at(0).text, db::busyDatabaseText());
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.SEALTYPE WHERE ST_CODE = 'ЗПУ-9'"_s), u"0"_s);
}

void TestCatalogSealType::controlCharacterIsRefusedBeforeSending()
{
    Form_SealType* list = openList();
    Form_Ins_Upd_SealType* dialog = openDialog(list, u"BTN_Insert"_s);
    typeInto(child<QLineEdit>(dialog, u"Txt_ST_CODE"_s), u"ЗПУ-9"_s);
    // The zero character is put in the middle of the name by setting the text directly. The whole
    // save must be refused; the name must not be cut to "NUL" and stored.
    setTextOf(dialog, u"Txt_ST_NAME"_s, u"NUL"_s + QChar(0) + u"TAIL"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text,
        u"Текст содержит недопустимые символы (управляющие, скрытые или неполные символы Юникода)!"_s);
    // The dialog stays open as with missing fields, unlike after a refusal by the database.
    QCOMPARE(openWindow<Form_Ins_Upd_SealType>(), dialog);
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.SEALTYPE"_s), u"3"_s);
}

void TestCatalogSealType::noConnectionNoWindow()
{
    // The name is replaced before the list is first opened, so connecting fails and openList()
    // returns null.
    m_fx.state().DbConnectionString = u"no_such_data_source"_s;
    QVERIFY(!openList());
    QVERIFY(!openWindow<Form_SealType>());
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Учет налива темных нефтепродуктов"_s);
    // Only the beginning of the message is compared; what follows the source name is left open.
    QVERIFY2(
        shown.at(0).text.startsWith(u"Нет соединения с базой данных SQL!\n\nИсточник данных: no_such_data_source\n"_s),
        qPrintable(shown.at(0).text));

    // Putting the right connection string back is enough for the next attempt to succeed; the
    // earlier failure must leave nothing behind.
    m_fx.state().DbConnectionString = m_fx.db().connectionString();
    QVERIFY(openList());
    QVERIFY(m_fx.test().messages.messages().isEmpty());
}

// The modes are the numbers of Module1::OperationPick. 2 and 3 deliver to the create and the edit
// dialog and close the list; 0 and 1 only browse, and the list stays. Double-click and Enter are
// spread over both kinds.
void TestCatalogSealType::pick_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enterKey");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<bool>("listCloses");
    QTest::newRow("create dialog, double-click") << 2 << false << true << true;
    QTest::newRow("edit dialog, Enter") << 3 << true << true << true;
    QTest::newRow("browse after the operations list closed") << 1 << false << false << false;
    QTest::newRow("browse before it first opened") << 0 << true << false << false;
}

void TestCatalogSealType::pick()
{
    QFETCH(int, mode);
    QFETCH(bool, enterKey);
    QFETCH(bool, delivered);
    QFETCH(bool, listCloses);

    OperationDialogStub create;
    OperationDialogStub edit;
    // Both stubs are registered and shown whatever the mode, so a delivery to the wrong dialog or
    // one made while browsing is caught.
    m_fx.test().pickTargets.setTarget(ui::PickTarget::CreateOperation, &create);
    m_fx.test().pickTargets.setTarget(ui::PickTarget::EditOperation, &edit);
    create.show();
    edit.show();
    // The mode is set before the list opens, so the list already works in it from the start.
    m_fx.state().SealTypeMode = static_cast<Module1::OperationPick>(mode);

    Form_SealType* list = openList();
    QTableView* view = grid(list);
    if (enterKey) {
        // Enter acts on the current row and needs the focus, so both are set first; the
        // double-click names its row itself.
        view->setCurrentIndex(view->model()->index(2, 0));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        doubleClickRow(view, 2);
    }

    // For the browsing modes this is the create stub, and the check after it covers the edit stub,
    // so nothing may arrive in either.
    const QList<ui::PickedSealType>& received = mode == 3 ? edit.sealTypes : create.sealTypes;
    QCOMPARE(received.size(), delivered ? 1 : 0);
    QCOMPARE((mode == 3 ? create.sealTypes : edit.sealTypes).size(), 0);
    if (delivered) {
        QCOMPARE(received.at(0).id, m_fx.db().scalar(u"SELECT ST_ID FROM dbo.SEALTYPE WHERE ST_CODE = 'СПР-3'"_s));
        QCOMPARE(received.at(0).name, u"Стержневое пломбировочное устройство"_s);
    }
    QCOMPARE(!openWindow<Form_SealType>(), listCloses);
}

void TestCatalogSealType::dialogClosesWithItsList()
{
    // A pick meant for a dialog that is not open writes nothing; the list
    // closes as after any choice.
    m_fx.state().SealTypeMode = Module1::OperationPick::CreateDialog;
    Form_SealType* list = openList();
    doubleClickRow(grid(list), 0);
    QVERIFY(!openWindow<Form_SealType>());
    // No event loop runs between the steps of a test, so deferred deletions are carried out here.
    // The closed list is then really gone before the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    list = openList();
    QVERIFY(openDialog(list, u"BTN_Update"_s));
    list->close();
    // The dialog may go only when its list is deleted, so the pending deletion is carried out
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!openWindow<Form_Ins_Upd_SealType>());
}

QTEST_MAIN(TestCatalogSealType)
#include "test_catalog_sealtype.moc"
