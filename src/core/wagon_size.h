#pragma once

// The size of a tank car or a tank-car type is stored as a code: 1 for a
// four-axle car, 3 (not 2) for an eight-axle one.
namespace core {

inline int wagonSizeCode(bool eightAxle)
{
    return eightAxle ? 3 : 1;
}

// A stored size opens an edit dialog as eight-axle from 2 on.
inline bool storedSizeIsEightAxle(double size)
{
    return size >= 2;
}

// A picked type's size selects four axles only when it is exactly 1.
inline bool pickedSizeIsEightAxle(double size)
{
    return size != 1;
}

} // namespace core
