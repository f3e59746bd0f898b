#include "catalogs/sealtype/form_ins_upd_sealtype.h"
#include "catalogs/sealtype/form_sealtype.h"
#include "catalogs/wagontype/form_wagontype.h"
#include "window_fixture.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

// What every list window and its dialog do, whatever the catalog: found when
// the lists were tried as a new user would.
class TestListPattern : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsKeepTheirSize();
    void listsFitACommonScreen_data();
    void listsFitACommonScreen();
    void captionsShowWhole_data();
    void captionsShowWhole();
    void dialogCaptionsShowWhole_data();
    void dialogCaptionsShowWhole();
    void cutCellShowsItsWholeText();
    void searchMessageKeepsTheControlsInPlace();
    void tooLongTextIsRefusedByName();
    void unexpectedColumnsAreReported();

private:
    // Why a button or label of the window does not read whole; empty when all do.
    static QString cutCaption(const QWidget* window);

    WindowFixture m_fx { u"list_pattern"_s,
        { u"users.sql"_s, u"sealtypes.sql"_s, u"wagons.sql"_s, u"operations.sql"_s, u"archive.sql"_s } };
};

void TestListPattern::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestListPattern::init()
{
    const QString error = m_fx.startTest();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestListPattern::cleanup()
{
    m_fx.finishTest();
}

// A resize in either direction must have no effect, for the list as well as for its dialog.
void TestListPattern::windowsKeepTheirSize()
{
    auto* list = m_fx.open<Form_SealType>(ui::WindowKind::SealTypes);
    QVERIFY(list);
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_SealType>(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    // The casts give both pointers one type, which the braced list needs for the loop.
    for (QWidget* window : { static_cast<QWidget*>(list), static_cast<QWidget*>(dialog) }) {
        const QSize before = window->size();
        window->resize(before + QSize(200, 150));
        QCOMPARE(window->size(), before);
        window->resize(before - QSize(100, 80));
        QCOMPARE(window->size(), before);
    }
}

void TestListPattern::listsFitACommonScreen_data()
{
    QTest::addColumn<ui::WindowKind>("kind");
    QTest::newRow("operations") << ui::WindowKind::Operations;
    QTest::newRow("archive") << ui::WindowKind::Archive;
    QTest::newRow("journal") << ui::WindowKind::Journal;
    QTest::newRow("wagons") << ui::WindowKind::Wagons;
    QTest::newRow("charges") << ui::WindowKind::Charges;
}

// A workstation's screen 1280 pixels wide shows the whole window, its close
// box and the right end of its controls included; the grid scrolls what its
// columns need beyond it.
void TestListPattern::listsFitACommonScreen()
{
    QFETCH(ui::WindowKind, kind);
    // Opened as the common base class, so that one test body serves the different kinds of list.
    auto* list = m_fx.open<ui::ListWindow>(kind);
    QVERIFY(list);
    // The frame is measured and not just the contents, because the close box and the borders take
    // up screen space too.
    QVERIFY2(list->frameGeometry().width() <= 1280, qPrintable(QString::number(list->frameGeometry().width())));
}

void TestListPattern::captionsShowWhole_data()
{
    QTest::addColumn<ui::WindowKind>("kind");
    QTest::newRow("seal types") << ui::WindowKind::SealTypes;
    QTest::newRow("tanks") << ui::WindowKind::Tanks;
    QTest::newRow("products") << ui::WindowKind::Products;
    QTest::newRow("wagon types") << ui::WindowKind::WagonTypes;
    QTest::newRow("wagons") << ui::WindowKind::Wagons;
    QTest::newRow("charges") << ui::WindowKind::Charges;
    QTest::newRow("orders") << ui::WindowKind::Orders;
    QTest::newRow("users") << ui::WindowKind::Users;
    QTest::newRow("operations") << ui::WindowKind::Operations;
    QTest::newRow("archive") << ui::WindowKind::Archive;
    QTest::newRow("journal") << ui::WindowKind::Journal;
    QTest::newRow("seals") << ui::WindowKind::Seals;
}

// The buttons and labels above a list read whole, however many buttons the
// list has: the window is as wide as they need, and its search boxes as
// wide as a number.
void TestListPattern::captionsShowWhole()
{
    QFETCH(ui::WindowKind, kind);
    auto* list = m_fx.open<ui::ListWindow>(kind);
    QVERIFY(list);
    QVERIFY(waitLoaded(list));
    const QString cut = cutCaption(list);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // A search box shows the ten digits of the longest number searched for.
    for (QLineEdit* box : list->findChildren<QLineEdit*>()) {
        if (box->isVisibleTo(list))
            QVERIFY2(box->width() > box->fontMetrics().horizontalAdvance(u"0000000000"_s),
                qPrintable(u"%1: %2 pixels"_s.arg(box->objectName()).arg(box->width())));
    }
}

QString TestListPattern::cutCaption(const QWidget* window)
{
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || !(qobject_cast<QPushButton*>(control) || qobject_cast<QLabel*>(control)))
            continue;
        if (control->width() < control->sizeHint().width())
            return u"%1 «%2»: %3 of %4 pixels"_s.arg(control->objectName(), control->property("text").toString())
                .arg(control->width())
                .arg(control->sizeHint().width());
    }
    return {};
}

void TestListPattern::dialogCaptionsShowWhole_data()
{
    QTest::addColumn<ui::WindowKind>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::newRow("seal type") << ui::WindowKind::SealTypes << u"BTN_Insert"_s << u"Создание типа ЗПУ"_s;
    QTest::newRow("tank") << ui::WindowKind::Tanks << u"Comm_Ins"_s << u"Создание резервуара"_s;
    QTest::newRow("product") << ui::WindowKind::Products << u"BTN_Insert"_s << u"Создание продукта"_s;
    QTest::newRow("wagon type") << ui::WindowKind::WagonTypes << u"BTN_Insert"_s << u"Создание типа цистерны"_s;
    QTest::newRow("wagon") << ui::WindowKind::Wagons << u"BTN_Update"_s << u"Изменение цистерны"_s;
    QTest::newRow("charge") << ui::WindowKind::Charges << u"BTN_Update"_s << u"Изменение загрузки"_s;
    QTest::newRow("order") << ui::WindowKind::Orders << u"BTN_Update"_s << u"Изменение приказа"_s;
    QTest::newRow("new user") << ui::WindowKind::Users << u"BTN_Insert"_s << u"Создание пользователя"_s;
    QTest::newRow("user") << ui::WindowKind::Users << u"BTN_Update"_s << u"Изменение пользователя"_s;
    QTest::newRow("password") << ui::WindowKind::Users << u"BTN_PSW"_s << u"Изменение пароля"_s;
    QTest::newRow("new operation") << ui::WindowKind::Operations << u"BTN_Insert"_s << u"Создание нового заказа"_s;
    QTest::newRow("operation") << ui::WindowKind::Operations << u"BTN_Update"_s << u"Редактирование заказа"_s;
    QTest::newRow("registry") << ui::WindowKind::Operations << u"Comm_Registry"_s << u"Период времени"_s;
    QTest::newRow("summary") << ui::WindowKind::Operations << u"Comm_Svodka"_s << u"Сводка"_s;
    QTest::newRow("archive period") << ui::WindowKind::Archive << u"Comm_PERIOD"_s << u"Укажите период"_s;
    QTest::newRow("journal period") << ui::WindowKind::Journal << u"Comm_PERIOD"_s << u"Укажите период"_s;
}

// The dialogs' buttons and labels read whole too.
void TestListPattern::dialogCaptionsShowWhole()
{
    QFETCH(ui::WindowKind, kind);
    QFETCH(QString, button);
    QFETCH(QString, title);
    auto* list = m_fx.open<ui::ListWindow>(kind);
    QVERIFY(list);
    if (kind == ui::WindowKind::Users) {
        // The first user can only have its password changed.
        auto* grid = list->findChild<QTableView*>();
        QVERIFY(grid && grid->model()->rowCount() > 1);
        grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 0));
    }
    QVERIFY(click(list, button));
    QWidget* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = [&title]() -> QWidget* {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == title)
                return window;
        }
        return nullptr;
    }()),
        eventLimit);
    const QString cut = cutCaption(dialog);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

void TestListPattern::cutCellShowsItsWholeText()
{
    auto* list = m_fx.open<Form_SealType>(ui::WindowKind::SealTypes);
    QVERIFY(list);
    auto* grid = child<QTableView>(list, u"DataGrid_SealType"_s);
    QVERIFY(grid);
    const QString name = u"Стержневое пломбировочное устройство"_s;
    QCOMPARE(cellText(grid, 2, 1), name);

    // Sends the event that a resting mouse would cause, aimed at the middle of the cell. An older
    // tooltip is hidden first so that it cannot be taken for the answer; an empty string means
    // that none appeared.
    auto tooltipOf = [grid](int row, int column) {
        QToolTip::hideText();
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        QHelpEvent event(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Wide enough: no tooltip; cut: the whole text.
    QCOMPARE(tooltipOf(2, 1), QString());
    // At 40 pixels the name no longer fits its column, so the same cell must now offer the text.
    grid->setColumnWidth(1, 40);
    QCOMPARE(tooltipOf(2, 1), name);
}

// While the "not found" message is up, the grid is hidden, but the button and the search field
// must not move into the free space.
void TestListPattern::searchMessageKeepsTheControlsInPlace()
{
    auto* list = m_fx.open<Form_WagonType>(ui::WindowKind::WagonTypes);
    QVERIFY(list);
    auto* insert = child<QPushButton>(list, u"BTN_Insert"_s);
    auto* seek = child<QLineEdit>(list, u"Txt_CODE_SEEK"_s);
    QVERIFY(insert && seek);
    const QPoint insertAt = insert->pos();
    const QPoint seekAt = seek->pos();

    bool gridHidden = false;
    QPoint insertDuring;
    QPoint seekDuring;
    // Called at the moment a message is shown. The positions are taken here, because after the
    // search the grid may be back and a shift could no longer be seen.
    m_fx.test().messages.onMessage = [&](const ui::MessageRecorder::Message&) {
        gridHidden = isHidden(list, u"DataGrid_WagonType"_s);
        insertDuring = insert->pos();
        seekDuring = seek->pos();
    };
    typeInto(seek, u"99"_s);
    QTest::keyClick(seek, Qt::Key_Return);
    QVERIFY(waitLoaded(list));

    QCOMPARE(m_fx.test().messages.messages().size(), 1);
    QVERIFY(gridHidden);
    QCOMPARE(insertDuring, insertAt);
    QCOMPARE(seekDuring, seekAt);
}

// A text that is too long is refused with the caption of its field and the limit; nothing is
// stored, and the dialog stays open for correction.
void TestListPattern::tooLongTextIsRefusedByName()
{
    auto* list = m_fx.open<Form_SealType>(ui::WindowKind::SealTypes);
    auto* dialog = m_fx.openDialog<Form_Ins_Upd_SealType>(list, u"BTN_Insert"_s);
    QVERIFY(dialog);
    // Twenty characters fit the code, twenty-one do not.
    setTextOf(dialog, u"Txt_ST_CODE"_s, u"  "_s + QString(21, u'Ж') + u" "_s);
    setTextOf(dialog, u"Txt_ST_NAME"_s, u"Пломба"_s);
    QVERIFY(click(dialog, u"Comm_Save"_s));

    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    QCOMPARE(shown.at(0).text, u"Поле «Код типа ЗПУ» не может быть длиннее 20 символов!"_s);
    QCOMPARE(openWindow<Form_Ins_Upd_SealType>(), dialog);
    // Still the three rows from the script, so the refusal came before anything was written.
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.SEALTYPE"_s), u"3"_s);

    // The limit counts characters, not bytes: twenty of these letters take 40 bytes in UTF-8 and
    // are still accepted. The name typed before the refusal is used as it stands, and the count
    // goes from 3 to 4.
    setTextOf(dialog, u"Txt_ST_CODE"_s, QString(20, u'Ж'));
    QVERIFY(click(dialog, u"Comm_Save"_s));
    QVERIFY(waitLoaded(list));
    QVERIFY(m_fx.test().messages.messages().isEmpty());
    QCOMPARE(m_fx.db().scalar(u"SELECT count(*) FROM dbo.SEALTYPE"_s), u"4"_s);
}

// The view is replaced so that WT_SIZE carries the text of WT_CODE. Dropping a view also drops its
// rights, so they are granted again; otherwise the list would fail for lack of access and not
// because of the column type.
void TestListPattern::unexpectedColumnsAreReported()
{
    // A database whose view gives a text where the list reads a number: it
    // would be read as 0.
    QVERIFY(m_fx.db().execute(u"DROP VIEW dbo.V_WAGONTYPE; CREATE VIEW dbo.V_WAGONTYPE AS "
                              "SELECT WT_NAME, WT_CODE, WT_LOADVOL, WT_VOLUME, WT_EMPTY, WT_MAXW, WT_LOADW, "
                              "WT_CODE AS WT_SIZE, WT_ID FROM dbo.WAGONTYPE; "
                              "GRANT SELECT ON dbo.V_WAGONTYPE TO veks_user"_s));
    auto* list = m_fx.open<Form_WagonType>(ui::WindowKind::WagonTypes);
    QVERIFY(list);
    const QList<ui::MessageRecorder::Message> shown = m_fx.test().messages.take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, u"Внимание!"_s);
    // The message has to name the offending column, so that the fault can be found in the
    // database.
    QVERIFY2(shown.at(0).text.contains(u"WT_SIZE"_s), qPrintable(shown.at(0).text));
    // No row is shown when a column has the wrong type, as its figures could not be relied on.
    // With nothing to select, changing a record must be impossible too.
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(!isEnabled(list, u"BTN_Update"_s));
}

QTEST_MAIN(TestListPattern)
#include "test_list_pattern.moc"
