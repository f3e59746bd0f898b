#include "core/digit_grouping.h"
#include "operations/form_upd_oper.h"
#include "scheme/form_scheme.h"
#include "scheme/scheme_legend.h"
#include "scheme/scheme_view.h"
#include "window_fixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

// The scheme of the rack: every active operation at the rack as a tank car
// at its track and route, following what the rack's control system reports
// from another process, and the way from a car to its edit dialog.
class TestRackScheme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void carsPlacedByTrackAndRoute_data();
    void carsPlacedByTrackAndRoute();
    void conflictMarked();
    void followsTheRack();
    void failedReadKeepsTheRack();
    void carOpens_data();
    void carOpens();
    void textsWholeAtBothScreens_data();
    void textsWholeAtBothScreens();

private:
    Form_SCHEME* openScheme();
    scheme::SchemeView* view(Form_SCHEME* window) { return child<scheme::SchemeView>(window, u"Scheme_Rack"_s); }
    qint64 idOf(int number)
    {
        return m_fx.db().scalar(u"SELECT OP_ID FROM dbo.OPERS WHERE OP_NOMER = %1"_s.arg(number)).toLongLong();
    }
    // The car as drawn; a car not drawn fails the test.
    scheme::PlacedCar placed(Form_SCHEME* window, int number);
    [[nodiscard]] bool asRack(const QString& sql);

    WindowFixture m_fx { u"rack_scheme"_s,
        { u"users.sql"_s, u"wagons.sql"_s, u"sealtypes.sql"_s, u"operations.sql"_s, u"scheme.sql"_s } };
};

void TestRackScheme::initTestCase()
{
    const QString error = m_fx.setUp();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestRackScheme::init()
{
    const bool guest = QByteArray(QTest::currentDataTag()).startsWith("guest");
    const QString error = m_fx.startTest(guest ? u"guest"_s : u"oper"_s);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestRackScheme::cleanup()
{
    m_fx.finishTest();
}

Form_SCHEME* TestRackScheme::openScheme()
{
    auto* window = qobject_cast<Form_SCHEME*>(m_fx.test().openers.open(ui::WindowKind::Scheme));
    if (!window) {
        QTest::qFail("the scheme did not open", __FILE__, __LINE__);
        return nullptr;
    }
    if (!QTest::qWaitFor([window] { return !window->isLoading(); }, eventLimit)) {
        QTest::qFail("the cars never came", __FILE__, __LINE__);
        return nullptr;
    }
    // A view of other columns than the window declares is said, not misread.
    if (const auto messages = m_fx.test().messages.messages(); !messages.isEmpty()) {
        QTest::qFail(qPrintable(messages.first().text), __FILE__, __LINE__);
        return nullptr;
    }
    return window;
}

scheme::PlacedCar TestRackScheme::placed(Form_SCHEME* window, int number)
{
    const scheme::SchemeGeometry& geometry = view(window)->geometry();
    const int index = geometry.indexOf(idOf(number));
    if (index < 0) {
        QTest::qFail(qPrintable(u"car %1 is not drawn"_s.arg(number)), __FILE__, __LINE__);
        return {};
    }
    return geometry.cars.at(index);
}

bool TestRackScheme::asRack(const QString& sql)
{
    const bool ok = m_fx.db().executeAsRack(sql);
    if (!ok)
        qWarning("%s", qPrintable(m_fx.db().error()));
    return ok;
}

void TestRackScheme::carsPlacedByTrackAndRoute_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("track"); // 0: not drawn
    QTest::addColumn<int>("route");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QString>("state");

    QTest::newRow("ready, waiting") << 1 << 1 << 1 << true << u"Готов к наливу"_s;
    QTest::newRow("ready elsewhere") << 2 << 2 << 3 << true << u"Готов к наливу"_s;
    QTest::newRow("shipping") << 9 << 1 << 2 << false << u"Отгрузка"_s;
    QTest::newRow("suspended") << 10 << 2 << 4 << false << u"Приостановлен"_s;
    QTest::newRow("overfill") << 11 << 2 << 2 << false << u"Перелив"_s;
    QTest::newRow("selected") << 12 << 2 << 1 << false << u"Выбран для налива"_s;
    QTest::newRow("inactive") << 3 << 0 << 0 << false << QString();
    QTest::newRow("shipping below the waiting") << 8 << 1 << 1 << false << u"Отгрузка"_s;
    QTest::newRow("closed") << 4 << 0 << 0 << false << QString();
    QTest::newRow("third track") << 14 << 0 << 0 << false << u"Отгрузка"_s;
}

// Each car at its track and route, in its lane, with its state by name in
// its whole row, which its tooltip gives.
void TestRackScheme::carsPlacedByTrackAndRoute()
{
    QFETCH(int, number);
    QFETCH(int, track);
    QFETCH(int, route);
    QFETCH(bool, waiting);
    QFETCH(QString, state);

    Form_SCHEME* window = openScheme();
    QVERIFY(window);
    scheme::SchemeView* scheme = view(window);
    const qint64 id = idOf(number);
    if (track == 0) {
        QCOMPARE(scheme->geometry().indexOf(id), -1);
        QCOMPARE(scheme->geometry().outside.contains(id), !state.isEmpty());
        if (!state.isEmpty()) {
            QVERIFY(textOf(window, u"Txt_Status"_s)
                        .contains(u"Вне схемы: № %1, цистерна 50012343 (путь 3, маршрут 1, Отгрузка)."_s.arg(number)));
        }
        return;
    }
    const scheme::PlacedCar car = placed(window, number);
    QCOMPARE(car.track, track);
    QCOMPARE(car.route, route);
    QCOMPARE(car.waiting, waiting);
    const scheme::PostBox* post = scheme->geometry().post(track, route);
    QVERIFY(post && post->column.contains(car.rect));
    const scheme::TrackBox& lanes = scheme->geometry().tracks.at(track - 1);
    QVERIFY((waiting ? lanes.waitingLane : lanes.railLane).contains(car.rect));
    QVERIFY(scheme->rect().contains(car.rect.toRect()));

    const QString tip = scheme->toolTipAt(car.rect.center());
    QCOMPARE(tip, scheme->car(id)->wholeRow);
    QVERIFY2(tip.contains(u"№: %1\n"_s.arg(number)), qPrintable(tip));
    QVERIFY2(tip.contains(u"Состояние: "_s + state + u'\n'), qPrintable(tip));
    QVERIFY2(tip.contains(u"Путь: %1\nМаршрут: %2\n"_s.arg(track).arg(route)), qPrintable(tip));
    // The masses as the lists show them, their thousands apart.
    const QString preset = core::groupedDigits(QString::number(scheme->car(id)->preset));
    QVERIFY(preset.contains(core::groupSeparator()));
    QVERIFY2(tip.contains(u"Задание, кг: "_s + preset + u'\n'), qPrintable(tip));
}

// Two cars at one post stand side by side and the post says so, in words
// under the scheme too.
void TestRackScheme::conflictMarked()
{
    Form_SCHEME* window = openScheme();
    QVERIFY(window);
    const scheme::SchemeGeometry& geometry = view(window)->geometry();
    for (const scheme::PostBox& post : geometry.posts)
        QCOMPARE(post.conflict, post.track == 2 && post.route == 1);
    const QRectF selected = placed(window, 12).rect;
    const QRectF shipping = placed(window, 13).rect;
    QCOMPARE(selected.top(), shipping.top());
    QVERIFY(selected.right() < shipping.left());
    QVERIFY(geometry.post(2, 1)->railColumn.contains(selected.united(shipping)));
    QCOMPARE(textOf(window, u"Txt_Status"_s).split(u'\n').value(1), u"Конфликт: путь 2, маршрут 1 (№ 12, № 13)."_s);
    QVERIFY(view(window)->toolTipAt(geometry.post(2, 1)->label.center()).startsWith(u"Конфликт: "_s));
}

// The rack, in a process of its own, selects the waiting car 1, starts it,
// reports its progress and ends it overfilled; then it closes car 9. The
// scheme follows each step without reading every car anew.
void TestRackScheme::followsTheRack()
{
    Form_SCHEME* window = openScheme();
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([window] { return window->isLive(); }, eventLimit));
    scheme::SchemeView* scheme = view(window);
    QSignalSpy reads(window, &Form_SCHEME::carsRead);
    const qint64 id = idOf(1);
    const QString user = m_fx.db().scalar(u"SELECT U_ID FROM dbo.USERS WHERE U_LOGIN = 'oper'"_s);
    const auto stateOf = [scheme, id] { return scheme->car(id) ? scheme->car(id)->state : 0; };

    QVERIFY(placed(window, 1).waiting);
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_select_for_loading(1, %1)"_s.arg(user)));
    QVERIFY(QTest::qWaitFor([&] { return stateOf() == 6; }, eventLimit));
    scheme::PlacedCar car = placed(window, 1);
    QVERIFY(!car.waiting);
    QCOMPARE(car.track, 1);
    QCOMPARE(car.route, 1);
    QCOMPARE(car.rect.bottom(), scheme->geometry().tracks.at(0).railTop);

    QVERIFY(asRack(u"SELECT * FROM dbo.rack_start_loading(1, %1, 0); "
                   "SELECT * FROM dbo.rack_loading_progress(1, 25000, 29.5, 50.2, 845.3)"_s.arg(user)));
    QVERIFY(QTest::qWaitFor([&] { return scheme->car(id)->shipped == 25000; }, eventLimit));
    QCOMPARE(stateOf(), qint16(2));
    QCOMPARE(scheme->car(id)->preset, 61369.0);

    // Beyond the car's permitted volume: an overfill, named under the scheme.
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_end_loading(1, 61000, 73.4, 50, 845.3, 240)"_s));
    QVERIFY(QTest::qWaitFor([&] { return stateOf() == 5; }, eventLimit));
    QCOMPARE(scheme->car(id)->shipped, 61000.0);
    QVERIFY(textOf(window, u"Txt_Status"_s).contains(u"Перелив: № 1, цистерна 50012343 (путь 1, маршрут 1)"_s));

    // A closed car leaves its post.
    const qint64 closing = idOf(9);
    QVERIFY(scheme->geometry().indexOf(closing) >= 0);
    QVERIFY(asRack(u"SELECT * FROM dbo.rack_end_loading(9, 60800, 64.8, 140, 938.5, 230)"_s));
    QVERIFY(QTest::qWaitFor([&] { return !scheme->car(closing); }, eventLimit));
    QCOMPARE(scheme->geometry().indexOf(closing), -1);
    QVERIFY(scheme->geometry().post(1, 2)->atPost.isEmpty());
    QCOMPARE(reads.count(), 0);
}

// A reading that fails leaves the last whole one in sight, rather than a
// rack with posts that look free, and says so.
void TestRackScheme::failedReadKeepsTheRack()
{
    Form_SCHEME* window = openScheme();
    QVERIFY(window);
    const QList<qint64> shown = window->cars().keys();
    QCOMPARE(shown.size(), 9);
    QVERIFY(m_fx.db().execute(u"REVOKE SELECT ON dbo.V_RACK_SCHEME FROM veks_user"_s));
    QSignalSpy reads(window, &Form_SCHEME::carsRead);
    QVERIFY(click(window, u"Comm_Refresh"_s));
    QVERIFY(reads.wait(eventLimit));
    const QList<ui::MessageRecorder::Message> messages = m_fx.test().messages.take();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().title, u"Внимание!"_s);
    QCOMPARE(window->cars().keys(), shown);
    QCOMPARE(view(window)->geometry().cars.size(), 8);
    QVERIFY(textOf(window, u"Txt_Status"_s).endsWith(u"Схема не прочитана заново: показано прочитанное прежде."_s));
}

void TestRackScheme::carOpens_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<bool>("edits");

    QTest::newRow("keyboard") << true << true;
    QTest::newRow("double-click") << false << true;
    QTest::newRow("guest, keyboard") << true << false;
}

// From the first car (waiting, track 1, route 1) down to the car below it
// (8) and right to its neighbour at route 2 (9): Enter opens its edit
// dialog, or, for a level that may not edit, shows its whole row.
void TestRackScheme::carOpens()
{
    QFETCH(bool, byKeyboard);
    QFETCH(bool, edits);

    Form_SCHEME* window = openScheme();
    QVERIFY(window);
    scheme::SchemeView* scheme = view(window);
    const qint64 id = idOf(9);
    if (byKeyboard) {
        QApplication::setActiveWindow(window);
        scheme->setFocus();
        QTest::keyClick(scheme, Qt::Key_Home);
        QCOMPARE(scheme->currentCar(), idOf(1));
        QTest::keyClick(scheme, Qt::Key_Down);
        QCOMPARE(scheme->currentCar(), idOf(8));
        QTest::keyClick(scheme, Qt::Key_Right);
        QCOMPARE(scheme->currentCar(), id);
        QTest::keyClick(scheme, Qt::Key_Return);
    } else {
        QTest::mouseDClick(scheme, Qt::LeftButton, {}, placed(window, 9).rect.center().toPoint());
        QCOMPARE(scheme->currentCar(), id);
    }
    if (!edits) {
        QVERIFY(QTest::qWaitFor([] { return QToolTip::isVisible(); }, eventLimit));
        QCOMPARE(QToolTip::text(), scheme->car(id)->wholeRow);
        QVERIFY(!openWindow<Form_Upd_OPER>());
        return;
    }
    QVERIFY(QTest::qWaitFor([] { return openWindow<Form_Upd_OPER>() != nullptr; }, eventLimit));
    auto* dialog = openWindow<Form_Upd_OPER>();
    QCOMPARE(textOf(dialog, u"Txt_W_NOMER"_s), u"50012509"_s);
    QCOMPARE(textOf(dialog, u"Txt_MASSA_PRESET"_s), u"61000"_s);
    QCOMPARE(textOf(dialog, u"Combo_LSTATE"_s), u"Отгрузка"_s);
}

void TestRackScheme::textsWholeAtBothScreens_data()
{
    QTest::addColumn<QSize>("screen");

    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("1024x768") << QSize(1024, 768);
}

// At the size the window takes on either screen, every text of the scheme
// shows whole and readable, the legend's too, and every car lies within it.
void TestRackScheme::textsWholeAtBothScreens()
{
    QFETCH(QSize, screen);

    Form_SCHEME* window = openScheme();
    QVERIFY(window);
    window->resize(scheme::openingSize(screen));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->size(), scheme::openingSize(screen));
    scheme::SchemeView* scheme = view(window);
    scheme->grab();
    QCOMPARE(scheme->cutTexts(), 0);
    QVERIFY2(scheme->smallestTextPixels() >= 9, qPrintable(QString::number(scheme->smallestTextPixels())));
    for (const scheme::PlacedCar& car : scheme->geometry().cars)
        QVERIFY(scheme->rect().contains(car.rect.toRect()));
    auto* legend = child<scheme::SchemeLegend>(window, u"Legend_Scheme"_s);
    QVERIFY(legend->height() >= legend->heightForWidth(legend->width()));
    auto* status = child<QLabel>(window, u"Txt_Status"_s);
    QVERIFY(status->height() >= status->heightForWidth(status->width()));
}

QTEST_MAIN(TestRackScheme)

#include "test_rack_scheme.moc"
