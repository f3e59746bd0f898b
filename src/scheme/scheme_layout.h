#pragma once

#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

// Where the cars of the rack's scheme stand, without any widget: which post
// an operation's car is at or waits beside, and the rectangles of the tracks,
// posts and cars for a scheme of a given size.
namespace scheme {

// The rack: two loading tracks, each with four routes (posts) in order.
constexpr int trackCount = 2;
constexpr int routeCount = 4;
// Of the cars waiting beside one post, this many are drawn; the others are
// counted at the post.
constexpr int waitingShown = 2;

// One operation on the scheme, as its row reads.
struct SchemeCar
{
    qint64 id = 0;
    qint32 number = 0;
    QString wagon;
    QString product;
    qint16 track = 0;
    qint16 route = 0;
    qint16 state = 0;
    double preset = 0;
    double shipped = 0;
    double temperature = 0;
    double density = 0;
    // Every column of its row, caption and value, one a line.
    QString wholeRow;
};

// Where a car goes: at its post (selected, shipping, suspended, overfilled),
// waiting beside it (ready for loading), or, with a track or route the rack
// does not have, named apart; any other state is not on the scheme.
enum class Spot { AtPost, Waiting, Outside, None };
Spot spotOf(const SchemeCar& car);

struct PlacedCar
{
    qint64 id = 0;
    int track = 0;
    int route = 0;
    bool waiting = false;
    QRectF rect;
};

struct PostBox
{
    int track = 0;
    int route = 0;
    // The post's part of the track, both lanes, and its part of the posts' lane.
    QRectF column;
    QRectF railColumn;
    // Its part of the track's title row, for "Маршрут N".
    QRectF label;
    // More than one car at the post.
    bool conflict = false;
    // The cars at the post, in number order.
    QList<qint64> atPost;
    // The waiting cars not drawn, in number order, and where they are counted.
    QList<qint64> hiddenWaiting;
    QRectF hiddenLabel;
};

struct TrackBox
{
    int track = 0;
    QRectF band;
    QRectF title;
    QRectF waitingLane;
    QRectF railLane;
    // Where the wheels of the cars at the posts stand, and of those waiting.
    double railTop = 0;
    double sidingTop = 0;
};

struct SchemeGeometry
{
    QList<TrackBox> tracks;
    QList<PostBox> posts;
    // Track by track: the waiting lane, then the posts, each from the left:
    // the order the keyboard walks.
    QList<PlacedCar> cars;
    // The cars whose track or route the scheme lacks, in number order.
    QList<qint64> outside;

    // The car's position in `cars`; -1 when it is not drawn.
    int indexOf(qint64 id) const;
    const PostBox* post(int track, int route) const;
};

// What the scheme's texts need: the height of a line and the width of the
// lanes' captions at the left.
struct LayoutMetrics
{
    double lineHeight = 16;
    double captionWidth = 80;
};

// The scheme of these cars over an area of `size`. The posts of one route lie
// one above the other on both tracks; a route whose posts hold more cars side
// by side (a conflict, several waiting) is as much wider.
SchemeGeometry layOut(const QList<SchemeCar>& cars, const QSizeF& size, const LayoutMetrics& metrics);

// What the scheme says in words under it: how many cars are at the posts
// and waiting, each conflict, each overfill and each car outside the scheme.
QString summaryText(const SchemeGeometry& geometry, const QList<SchemeCar>& cars);

// Keyboard steps between the cars: along a lane, to the nearest car of the
// lane above or below, in reading order, to the first or last.
enum class Step { Left, Right, Up, Down, Next, Previous, First, Last };
// The car the step leads to from `current` (-1: none yet); `current` when
// there is none in that direction, -1 for Next and Previous beyond the ends.
int stepFrom(const QList<PlacedCar>& cars, int current, Step step);

// The window's size when it opens on a screen with this much room: nearly
// all of it, within what the scheme needs at least.
QSize openingSize(const QSize& available);
QSize minimumWindowSize();

} // namespace scheme
