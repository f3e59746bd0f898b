/*
 * Lays out small, hand-made lists of cars on two tracks with four routes and checks where each car
 * lands, what is reported as outside, how a conflict or a surplus of waiting cars is shown, and
 * what the summary says. Most tests share the list from rack() and the same size and metrics, so
 * the ids in their expected values all refer to that list. The layout result is the common ground:
 * the summary text is made from it together with the cars, and the keyboard steps walk its placed
 * cars by index. The suggested window size is checked on its own.
 */
#include "scheme/scheme_layout.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace scheme;

// Data tables hold their cells as QVariant, so both enums have to be known to the meta-type system
// before addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(scheme::Spot)
Q_DECLARE_METATYPE(scheme::Step)

namespace {

// The id also feeds the order number and the last digit of the wagon number: id 5 gives number 5
// and wagon 50012345. Ids ten apart get the same wagon number, so tests tell cars apart by id.
SchemeCar car(qint64 id, qint16 track, qint16 route, qint16 state)
{
    SchemeCar made;
    made.id = id;
    made.number = qint32(id);
    made.wagon = u"5001234%1"_s.arg(id % 10);
    made.track = track;
    made.route = route;
    made.state = state;
    return made;
}

const QSizeF schemeSize(1200, 700);
const LayoutMetrics metrics { 16, 80 };

// The ready (1) and the loading states (2, 4, 5, 6), one post each, and a
// conflict of two at track 2, route 2.
const QList<SchemeCar>& rack()
{
    // The ids must run from 1 in list order, because carsStandAtTheirPosts() finds the source of a
    // placed car at position id - 1. Car 7 has state 3, which takes no place; cars 8 (track 3) and
    // 9 (route 5) lie off the scheme. A change here shifts the expected ids and counts of the
    // layout, conflict, summary and step tests.
    static const QList<SchemeCar> cars { car(1, 1, 1, 1), car(2, 1, 1, 2), car(3, 1, 3, 6), car(4, 2, 2, 4),
        car(5, 2, 2, 5), car(6, 2, 4, 1), car(7, 1, 2, 3), car(8, 3, 1, 2), car(9, 1, 5, 1) };
    return cars;
}

} // namespace

class TestSchemeLayout : public QObject
{
    Q_OBJECT
private slots:
    void spot_data();
    void spot();
    void carsStandAtTheirPosts();
    void conflictSideBySideOnAWiderRoute();
    void waitingBeyondTheShownAreCounted();
    void summary();
    void steps_data();
    void steps();
    void openingSize_data();
    void openingSize();
};

void TestSchemeLayout::spot_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("state");
    QTest::addColumn<Spot>("spot");

    // On a known post, state 1 waits, states 2, 4, 5 and 6 stand at the post, and 3 and 0 give no
    // place.
    QTest::newRow("ready waits") << 1 << 4 << 1 << Spot::Waiting;
    QTest::newRow("shipping") << 2 << 1 << 2 << Spot::AtPost;
    QTest::newRow("suspended") << 1 << 2 << 4 << Spot::AtPost;
    QTest::newRow("overfill") << 2 << 4 << 5 << Spot::AtPost;
    QTest::newRow("selected") << 1 << 3 << 6 << Spot::AtPost;
    QTest::newRow("closed leaves") << 1 << 1 << 3 << Spot::None;
    QTest::newRow("no such state") << 1 << 1 << 0 << Spot::None;
    // The state here is one that would stand at a post, so the result comes from the track alone.
    // Both ends are covered: track 3 is past the last and track 0 before the first.
    QTest::newRow("third track") << 3 << 1 << 2 << Spot::Outside;
    QTest::newRow("fifth route, ready") << 1 << 5 << 1 << Spot::Outside;
    QTest::newRow("no track") << 0 << 1 << 6 << Spot::Outside;
}

void TestSchemeLayout::spot()
{
    QFETCH(int, track);
    QFETCH(int, route);
    QFETCH(int, state);
    QFETCH(Spot, spot);
    QCOMPARE(spotOf(car(1, qint16(track), qint16(route), qint16(state))), spot);
}

// Each car within its post's part of its track, in its lane; those at the
// posts on the rails; the posts of one route above each other; nothing
// outside the scheme's area.
void TestSchemeLayout::carsStandAtTheirPosts()
{
    const SchemeGeometry geometry = layOut(rack(), schemeSize, metrics);
    // Of the nine cars, 8 and 9 go to the outside list and 7 to neither list, which leaves six.
    QCOMPARE(geometry.cars.size(), 6);
    QCOMPARE(geometry.outside, (QList<qint64> { 8, 9 }));
    QCOMPARE(geometry.indexOf(7), -1);
    const QRectF area(QPointF(0, 0), schemeSize);
    for (const PlacedCar& placed : geometry.cars) {
        // Ids and track numbers count from 1 and list positions from 0, hence the - 1 here and for
        // the track below.
        const SchemeCar& source = rack().at(placed.id - 1);
        QCOMPARE(placed.track, int(source.track));
        QCOMPARE(placed.route, int(source.route));
        QCOMPARE(placed.waiting, source.state == 1);
        const PostBox* post = geometry.post(placed.track, placed.route);
        // A failed QVERIFY returns from the test, so the pointer is not dereferenced when there is
        // no such post.
        QVERIFY(post);
        const TrackBox& track = geometry.tracks.at(placed.track - 1);
        QVERIFY2(post->column.contains(placed.rect), qPrintable(QString::number(placed.id)));
        QVERIFY(area.contains(placed.rect));
        // A waiting car may lie anywhere inside its lane, but one at a post must touch the rails
        // exactly with its lower edge.
        if (placed.waiting)
            QVERIFY(track.waitingLane.contains(placed.rect));
        else
            QCOMPARE(placed.rect.bottom(), track.railTop);
    }
    for (int route = 1; route <= routeCount; ++route) {
        QCOMPARE(geometry.post(1, route)->column.left(), geometry.post(2, route)->column.left());
        QCOMPARE(geometry.post(1, route)->column.width(), geometry.post(2, route)->column.width());
    }
    // Track by track, the waiting lane first, each lane from the left.
    QList<qint64> order;
    for (const PlacedCar& placed : geometry.cars)
        order.append(placed.id);
    // Track 1 gives waiting car 1, then 2 and 3 at the posts; track 2 gives waiting car 6, then 4
    // and 5. The steps test relies on this order for Next, Previous, First and Last.
    QCOMPARE(order, (QList<qint64> { 1, 2, 3, 6, 4, 5 }));
}

void TestSchemeLayout::conflictSideBySideOnAWiderRoute()
{
    const SchemeGeometry geometry = layOut(rack(), schemeSize, metrics);
    const PostBox* conflict = geometry.post(2, 2);
    QVERIFY(conflict->conflict);
    QCOMPARE(conflict->atPost, (QList<qint64> { 4, 5 }));
    // Addresses are compared, so this also requires post() to point into geometry.posts rather
    // than at a copy. Exactly the post at track 2, route 2 may be marked.
    for (const PostBox& post : geometry.posts)
        QCOMPARE(post.conflict, &post == conflict);
    const QRectF first = geometry.cars.at(geometry.indexOf(4)).rect;
    const QRectF second = geometry.cars.at(geometry.indexOf(5)).rect;
    QVERIFY(!first.intersects(second));
    QCOMPARE(first.top(), second.top());
    QCOMPARE(first.size(), second.size());
    QVERIFY(first.right() < second.left());
    // Every car has one size; the route in conflict is as much wider.
    QCOMPARE(geometry.cars.at(geometry.indexOf(3)).rect.size(), first.size());
    // Two cars stand side by side here, so the column is twice that of route 1, which has at most
    // one car at each of its posts. Both tracks share a route's width, so the post above is
    // widened too.
    QCOMPARE(conflict->column.width(), 2 * geometry.post(2, 1)->column.width());
}

void TestSchemeLayout::waitingBeyondTheShownAreCounted()
{
    QList<SchemeCar> cars;
    // The ids are given out of order, so the checks below show that the waiting cars are sorted by
    // id: 11 and 12 are drawn, 13 and 14 are left for the label.
    for (const qint64 id : { 14, 11, 13, 12 })
        cars.append(car(id, 2, 3, 1));
    const SchemeGeometry geometry = layOut(cars, schemeSize, metrics);
    const PostBox* post = geometry.post(2, 3);
    QCOMPARE(geometry.cars.size(), waitingShown);
    QCOMPARE(geometry.cars.at(0).id, 11);
    QCOMPARE(geometry.cars.at(1).id, 12);
    QCOMPARE(post->hiddenWaiting, (QList<qint64> { 13, 14 }));
    // Several cars waiting for one post are no conflict; two standing at it are.
    QVERIFY(!post->conflict);
    QVERIFY(post->column.contains(post->hiddenLabel));
    for (const PlacedCar& placed : geometry.cars)
        QVERIFY(!placed.rect.intersects(post->hiddenLabel));
    // The count takes in the hidden cars: two drawn and two behind the label make 4.
    QVERIFY(summaryText(geometry, cars).startsWith(u"На постах: 0, ожидают: 4."_s));
}

void TestSchemeLayout::summary()
{
    QList<SchemeCar> cars = rack();
    // Cars 1, 10 and 11 now wait at one post, so one of them is hidden yet still counted. With car
    // 6 that makes 4 waiting, and cars 2, 3, 4 and 5 make 4 at the posts. Cars 8 and 9 enter
    // neither count and are listed as outside.
    cars.append(car(10, 1, 1, 1));
    cars.append(car(11, 1, 1, 1));
    QCOMPARE(summaryText(layOut(cars, schemeSize, metrics), cars),
        u"На постах: 4, ожидают: 4.\n"
        "Конфликт: путь 2, маршрут 2 (№ 4, № 5).\n"
        "Перелив: № 5, цистерна 50012345 (путь 2, маршрут 2).\n"
        "Вне схемы: № 8, цистерна 50012348 (путь 3, маршрут 1, Отгрузка); "
        "№ 9, цистерна 50012349 (путь 1, маршрут 5, Готов к наливу)."_s);
    // Without cars just the line of counts remains, with no line break after it.
    QCOMPARE(summaryText(layOut({}, schemeSize, metrics), {}), u"На постах: 0, ожидают: 0."_s);
}

// Over the cars of rack(): waiting 1 (track 1, route 1) and 6 (track 2,
// route 4), at the posts 2 (1/1), 3 (1/3), 4 and 5 (2/2).
void TestSchemeLayout::steps_data()
{
    QTest::addColumn<qint64>("from"); // 0: no car current
    QTest::addColumn<Step>("step");
    QTest::addColumn<qint64>("to"); // 0: none

    QTest::newRow("right along the posts") << qint64(2) << Step::Right << qint64(3);
    QTest::newRow("right at the end stays") << qint64(3) << Step::Right << qint64(3);
    QTest::newRow("left in the conflict") << qint64(5) << Step::Left << qint64(4);
    QTest::newRow("left of the first stays") << qint64(1) << Step::Left << qint64(1);
    QTest::newRow("up to the waiting") << qint64(2) << Step::Up << qint64(1);
    QTest::newRow("down to the posts") << qint64(1) << Step::Down << qint64(2);
    // Below the posts of track 1 comes the waiting lane of track 2, where car 6 is the sole car.
    QTest::newRow("down to the next lane") << qint64(3) << Step::Down << qint64(6);
    // Car 6 stands at route 4 and both cars below it at route 2; car 5 is the right-hand one of
    // the two and so the nearer.
    QTest::newRow("down to the nearest across") << qint64(6) << Step::Down << qint64(5);
    QTest::newRow("up to the nearest across") << qint64(6) << Step::Up << qint64(3);
    QTest::newRow("down from the last lane stays") << qint64(4) << Step::Down << qint64(4);
    QTest::newRow("next in reading order") << qint64(3) << Step::Next << qint64(6);
    // Next and Previous run off the ends to no car, whereas Right and Left stay where they are.
    QTest::newRow("next after the last") << qint64(5) << Step::Next << qint64(0);
    QTest::newRow("previous before the first") << qint64(1) << Step::Previous << qint64(0);
    QTest::newRow("first") << qint64(4) << Step::First << qint64(1);
    QTest::newRow("last") << qint64(1) << Step::Last << qint64(5);
    // With no car current, Right starts at the first car and Previous at the last.
    QTest::newRow("none current, right") << qint64(0) << Step::Right << qint64(1);
    QTest::newRow("none current, previous") << qint64(0) << Step::Previous << qint64(5);
}

void TestSchemeLayout::steps()
{
    QFETCH(qint64, from);
    QFETCH(Step, step);
    QFETCH(qint64, to);
    const SchemeGeometry geometry = layOut(rack(), schemeSize, metrics);
    // The table speaks in ids and stepFrom() in list indexes, so id 0 becomes index -1 on the way
    // in, and a negative index becomes 0 again below.
    const int index = stepFrom(geometry.cars, from ? geometry.indexOf(from) : -1, step);
    QCOMPARE(index >= 0 ? geometry.cars.at(index).id : 0, to);
}

void TestSchemeLayout::openingSize_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("size");

    // The window gets the available area less 16 in width and 48 in height: 1280 - 16 = 1264 and
    // 1024 - 48 = 976.
    QTest::newRow("1280x1024") << QSize(1280, 1024) << QSize(1264, 976);
    QTest::newRow("1024x768") << QSize(1024, 768) << QSize(1008, 720);
    QTest::newRow("smaller than the scheme needs") << QSize(800, 600) << minimumWindowSize();
    // The same deduction would give 2544 by 1392 here, so an upper limit of 1600 by 1100 takes
    // over.
    QTest::newRow("a wide screen") << QSize(2560, 1440) << QSize(1600, 1100);
}

void TestSchemeLayout::openingSize()
{
    QFETCH(QSize, available);
    QFETCH(QSize, size);
    // The qualification is needed: inside this class the plain name finds the test method of the
    // same name.
    QCOMPARE(scheme::openingSize(available), size);
}

QTEST_APPLESS_MAIN(TestSchemeLayout)

#include "test_scheme_layout.moc"
