/*
 * Turns a list of operations into the rectangles of a scheme, and reads that result back as words
 * and as keyboard steps; nothing is drawn or remembered between calls. layOut sorts the cars, asks
 * spotOf where each belongs, sizes the routes by their fullest post and then fills a
 * SchemeGeometry track by track. summaryText and stepFrom work on that geometry, so they depend on
 * the order in which layOut appended the cars and on which waiting cars it left undrawn.
 */
#include "scheme_layout.h"

#include "core/load_state.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace scheme {

namespace {

using core::LoadState;

// The room between cars, lanes and tracks, in lines.
constexpr double gapLines = 0.35;
// A car is at most this much wider than high, however wide its post.
constexpr double widestCar = 2.6;

// Must hold before postIndex is called for a car. Tracks and routes count from 1, so the default 0
// of a SchemeCar is off the scheme.
bool onScheme(const SchemeCar& car)
{
    return car.track >= 1 && car.track <= trackCount && car.route >= 1 && car.route <= routeCount;
}

int postIndex(int track, int route)
{
    // Track by track, then by route: track 2, route 3 gives 1 * 4 + 2 = 6, within 0 to 7.
    return (track - 1) * routeCount + (route - 1);
}

// The lanes from the top: track 1 waiting, track 1 posts, track 2 ...
int laneOf(const PlacedCar& car)
{
    // Even lanes are waiting lanes, odd ones post lanes: a car at a post of track 2 is in lane 1 *
    // 2 + 1 = 3, the lowest. stepFrom needs neighbouring lanes to differ by exactly one.
    return (car.track - 1) * 2 + (car.waiting ? 0 : 1);
}

// A car in the middle of its cell, at most one slot wide and as wide as
// `widestCar` times its height, so that every car has the same shape.
QRectF carIn(const QRectF& cell, double slotWidth, double gap)
{
    // Half a gap comes off each side, so two cells that touch leave a whole gap between their
    // cars.
    const QRectF inner = cell.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
    // The tightest of three limits wins. With a gap of 5.6, a cell of 400 by 105.6 and slots of
    // 200, they are 394.4, 194.4 and 100 * 2.6 = 260, so the car is 194.4 wide and centred in the
    // cell.
    const double width = std::min({ inner.width(), slotWidth - gap, inner.height() * widestCar });
    return { inner.center().x() - width / 2, inner.top(), width, inner.height() };
}

} // namespace

Spot spotOf(const SchemeCar& car)
{
    // The position is checked only for states that belong on the scheme, so a closed car with an
    // impossible track is None and not Outside. A state number that matches no case ends as None
    // too.
    switch (LoadState(car.state)) {
    case LoadState::ReadyForLoading:
        return onScheme(car) ? Spot::Waiting : Spot::Outside;
    case LoadState::Shipping:
    case LoadState::Suspended:
    case LoadState::Overfill:
    case LoadState::SelectedForLoading:
        return onScheme(car) ? Spot::AtPost : Spot::Outside;
    case LoadState::Closed:
        break;
    }
    return Spot::None;
}

int SchemeGeometry::indexOf(qint64 id) const
{
    // Waiting cars beyond `waitingShown` and cars outside the scheme also give -1, since neither
    // are in `cars`.
    for (int i = 0; i < cars.size(); ++i) {
        if (cars.at(i).id == id)
            return i;
    }
    return -1;
}

const PostBox* SchemeGeometry::post(int track, int route) const
{
    // The pointer leads into `posts` and holds only as long as that list is left unchanged;
    // nullptr for a track or route without a box.
    for (const PostBox& box : posts) {
        if (box.track == track && box.route == route)
            return &box;
    }
    return nullptr;
}

SchemeGeometry layOut(const QList<SchemeCar>& cars, const QSizeF& size, const LayoutMetrics& metrics)
{
    // The cars of each post by number, which is the order they came in.
    QList<SchemeCar> ordered = cars;
    // The id settles equal numbers, because std::sort does not keep the incoming order of equals.
    // Without it two such cars could swap places from one layout to the next.
    std::sort(ordered.begin(), ordered.end(), [](const SchemeCar& a, const SchemeCar& b) {
        return a.number != b.number ? a.number < b.number : a.id < b.id;
    });
    // Both arrays are indexed by postIndex and filled in sorted order, so each list is in number
    // order without sorting again.
    std::array<QList<qint64>, trackCount * routeCount> atPost;
    std::array<QList<qint64>, trackCount * routeCount> waiting;
    SchemeGeometry geometry;
    for (const SchemeCar& car : ordered) {
        switch (spotOf(car)) {
        case Spot::AtPost:
            atPost[postIndex(car.track, car.route)].append(car.id);
            break;
        case Spot::Waiting:
            waiting[postIndex(car.track, car.route)].append(car.id);
            break;
        case Spot::Outside:
            geometry.outside.append(car.id);
            break;
        case Spot::None:
            break;
        }
    }

    // A route is as wide as the most cars side by side on it, on either track.
    std::array<int, routeCount> routeSlots {};
    for (int route = 1; route <= routeCount; ++route) {
        // Starting from one keeps a slot for a route without cars, so its column does not vanish.
        int most = 1;
        for (int track = 1; track <= trackCount; ++track) {
            const int post = postIndex(track, route);
            // Only drawn waiting cars count. Three cars at the post on track 1 and five waiting on
            // track 2 give 3 slots: the five count as 2.
            most = std::max(
                { most, int(atPost[post].size()), int(std::min(waiting[post].size(), qsizetype(waitingShown))) });
        }
        routeSlots[route - 1] = most;
    }
    int allSlots = 0;
    for (const int count : routeSlots)
        allSlots += count;

    const double line = metrics.lineHeight;
    const double gap = line * gapLines;
    const double titleHeight = line * 1.5;
    const double left = metrics.captionWidth + gap;
    const double width = std::max(0.0, size.width() - left - gap);
    // For a width of 1000, lines of 16 and captions of 80, the gap is 5.6, the lanes start at 85.6
    // and are 908.8 wide. Routes of 1, 1, 2 and 1 slots then make five slots of 181.76 each.
    const double slotWidth = allSlots > 0 ? width / allSlots : 0;
    // Gaps lie above, between and below the bands, one more than there are tracks. A height of 640
    // with gaps of 5.6 leaves (640 - 16.8) / 2 = 311.6 a band; an area too small for them gives
    // zero instead of a negative height.
    const double bandHeight = std::max(0.0, (size.height() - gap * (trackCount + 1)) / trackCount);
    const double laneHeight = std::max(0.0, (bandHeight - titleHeight) / 2);

    // One entry more than there are routes, so that the right edge of the last route can be read
    // like that of the others. Both tracks share these edges, which keeps the posts of a route one
    // above the other.
    std::array<double, routeCount + 1> routeLeft {};
    routeLeft[0] = left;
    for (int route = 1; route <= routeCount; ++route)
        routeLeft[route] = routeLeft[route - 1] + routeSlots[route - 1] * slotWidth;

    QList<PlacedCar> waitingCars;
    QList<PlacedCar> postCars;
    for (int track = 1; track <= trackCount; ++track) {
        TrackBox box;
        box.track = track;
        box.band = QRectF(0, gap + (track - 1) * (bandHeight + gap), size.width(), bandHeight);
        box.title = QRectF(box.band.left(), box.band.top(), box.band.width(), titleHeight);
        box.waitingLane = QRectF(left, box.title.bottom(), width, laneHeight);
        box.railLane = QRectF(left, box.waitingLane.bottom(), width, laneHeight);
        box.railTop = box.railLane.bottom() - gap;
        // This is the lower edge of the waiting cars: their cells end a line above the lane's
        // bottom, and carIn takes off another half gap. The line left free below holds
        // hiddenLabel.
        box.sidingTop = box.waitingLane.bottom() - line - gap / 2;
        geometry.tracks.append(box);

        for (int route = 1; route <= routeCount; ++route) {
            const int index = postIndex(track, route);
            PostBox post;
            post.track = track;
            post.route = route;
            const double x = routeLeft[route - 1];
            const double w = routeLeft[route] - x;
            post.column = QRectF(x, box.waitingLane.top(), w, laneHeight * 2);
            post.railColumn = QRectF(x, box.railLane.top(), w, laneHeight);
            post.label = QRectF(x, box.title.top(), w, titleHeight);
            post.atPost = atPost[index];
            post.conflict = atPost[index].size() > 1;
            // Empty when no more than `waitingShown` cars wait. Of four, the first two by number
            // are drawn and the last two are listed here.
            post.hiddenWaiting = waiting[index].mid(waitingShown);
            // Side by side across the post's width: a car of its own each.
            const auto place
                = [&](const QList<qint64>& ids, const QRectF& lane, bool isWaiting, QList<PlacedCar>& into) {
                      if (ids.isEmpty())
                          return;
                      // A share of the whole column, which can be wider than a slot when the other
                      // track's post is the fuller one; carIn then limits the car to a slot. Empty
                      // lists have returned before this division.
                      const double each = w / ids.size();
                      for (int k = 0; k < ids.size(); ++k) {
                          const QRectF cell(x + k * each, lane.top(), each, lane.height());
                          into.append({ ids.at(k), track, route, isWaiting, carIn(cell, slotWidth, gap) });
                      }
                  };
            // Cars of one height in both lanes, those at the posts on the rails.
            const double carCell = laneHeight - line;
            const QList<qint64> shown = waiting[index].mid(0, waitingShown);
            place(shown, QRectF(x, box.waitingLane.top(), w, carCell), true, waitingCars);
            // The cell reaches half a gap below railTop, which carIn takes off again, so the
            // wheels end exactly on the rail.
            place(post.atPost, QRectF(x, box.railTop + gap / 2 - carCell, w, carCell), false, postCars);
            if (!post.hiddenWaiting.isEmpty())
                post.hiddenLabel = QRectF(x, box.waitingLane.bottom() - line, w, line);
            geometry.posts.append(post);
        }
        // The route loop fills both lanes at once, so they are gathered apart and joined here,
        // waiting lane first. Next and Previous in stepFrom are plain index steps and rely on this
        // order.
        geometry.cars.append(waitingCars);
        geometry.cars.append(postCars);
        waitingCars.clear();
        postCars.clear();
    }
    return geometry;
}

QString summaryText(const SchemeGeometry& geometry, const QList<SchemeCar>& cars)
{
    // The pointers lead into `cars`, which must hold every id that the geometry names: the lookups
    // below are dereferenced directly.
    QHash<qint64, const SchemeCar*> byId;
    for (const SchemeCar& car : cars)
        byId.insert(car.id, &car);
    const auto numbers = [&byId](const QList<qint64>& ids) {
        QStringList texts;
        for (const qint64 id : ids)
            texts.append(u"№ %1"_s.arg(byId.value(id)->number));
        return texts.join(u", "_s);
    };
    int atPost = 0;
    int waiting = 0;
    QStringList conflicts;
    for (const PostBox& post : geometry.posts) {
        atPost += int(post.atPost.size());
        // Only the undrawn waiting cars are counted here, the drawn ones in the loop over
        // `geometry.cars`. With four waiting, two come from each.
        waiting += int(post.hiddenWaiting.size());
        if (post.conflict)
            conflicts.append(u"путь %1, маршрут %2 (%3)"_s.arg(post.track).arg(post.route).arg(numbers(post.atPost)));
    }
    QStringList overfills;
    for (const PlacedCar& placed : geometry.cars) {
        const SchemeCar& car = *byId.value(placed.id);
        if (placed.waiting)
            ++waiting;
        // An overfilled car outside the scheme is not in `geometry.cars`, so it is named once,
        // under the outside cars with its state.
        if (LoadState(car.state) == LoadState::Overfill)
            overfills.append(u"№ %1, цистерна %2 (путь %3, маршрут %4)"_s.arg(car.number)
                                 .arg(car.wagon)
                                 .arg(car.track)
                                 .arg(car.route));
    }
    QStringList outside;
    for (const qint64 id : geometry.outside) {
        const SchemeCar& car = *byId.value(id);
        outside.append(u"№ %1, цистерна %2 (путь %3, маршрут %4, %5)"_s.arg(car.number)
                           .arg(car.wagon)
                           .arg(car.track)
                           .arg(car.route)
                           .arg(core::loadStateName(car.state)));
    }
    QStringList lines { u"На постах: %1, ожидают: %2."_s.arg(atPost).arg(waiting) };
    if (!conflicts.isEmpty())
        lines.append(u"Конфликт: "_s + conflicts.join(u"; "_s) + u'.');
    if (!overfills.isEmpty())
        lines.append(u"Перелив: "_s + overfills.join(u"; "_s) + u'.');
    if (!outside.isEmpty())
        lines.append(u"Вне схемы: "_s + outside.join(u"; "_s) + u'.');
    return lines.join(u'\n');
}

int stepFrom(const QList<PlacedCar>& cars, int current, Step step)
{
    if (cars.isEmpty())
        return -1;
    if (current < 0 || current >= cars.size()) {
        // Without a valid current car, Last and Previous enter at the end and the other steps at
        // the start.
        if (step == Step::Last || step == Step::Previous)
            return int(cars.size()) - 1;
        return 0;
    }
    const PlacedCar& from = cars.at(current);
    const double x = from.rect.center().x();
    switch (step) {
    case Step::First:
        return 0;
    case Step::Last:
        return int(cars.size()) - 1;
    case Step::Next:
        return current + 1 < cars.size() ? current + 1 : -1;
    case Step::Previous:
        // From the first car this is -1 by itself, the same sign of leaving the list that Next
        // gives after the last.
        return current - 1;
    case Step::Left:
    case Step::Right: {
        // The nearest car of the same lane in that direction.
        int best = current;
        // As long as `best` equals `current`, no car has been found, and this distance is not
        // compared.
        double bestDistance = 0;
        for (int i = 0; i < cars.size(); ++i) {
            const PlacedCar& car = cars.at(i);
            if (i == current || laneOf(car) != laneOf(from))
                continue;
            // The sign makes the wanted direction positive: going left from 300, a car at 100 has
            // distance 200 and one at 500 has -200, which the test below drops.
            const double distance = (car.rect.center().x() - x) * (step == Step::Right ? 1 : -1);
            if (distance > 0 && (best == current || distance < bestDistance)) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }
    case Step::Up:
    case Step::Down: {
        // The nearest lane in that direction that has cars, and its car
        // nearest across.
        const int direction = step == Step::Down ? 1 : -1;
        // Empty lanes are passed over: Down from lane 1 with nothing in lane 2 lands in lane 3.
        // From the top lane Up starts at -1, so the loop does not run and the current car stays.
        for (int lane = laneOf(from) + direction; lane >= 0 && lane < trackCount * 2; lane += direction) {
            int best = -1;
            double bestDistance = 0;
            for (int i = 0; i < cars.size(); ++i) {
                if (laneOf(cars.at(i)) != lane)
                    continue;
                const double distance = std::abs(cars.at(i).rect.center().x() - x);
                // Strictly less, so of two cars equally far the one earlier in the list wins,
                // which is the left one.
                if (best < 0 || distance < bestDistance) {
                    best = i;
                    bestDistance = distance;
                }
            }
            if (best >= 0)
                return best;
        }
        return current;
    }
    }
    return current;
}

QSize minimumWindowSize()
{
    return { 960, 640 };
}

QSize openingSize(const QSize& available)
{
    // Room for the window system's frame and title around it.
    const QSize wanted(std::min(available.width() - 16, 1600), std::min(available.height() - 48, 1100));
    // The minimum wins over the room on the screen: 900 by 700 first gives 884 by 652, then 960 by
    // 652.
    return wanted.expandedTo(minimumWindowSize());
}

} // namespace scheme
