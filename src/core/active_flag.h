#pragma once

#include <QtGlobal>

// The active/blocked flag of tank cars, charges and users in its three forms:
// stored (1 active, 0 blocked), held in a current-row record (-1 active,
// 0 blocked) and shown as a "blocked" check box (ticked when blocked).
namespace core {

constexpr qint16 storedActive = 1;
constexpr qint16 storedBlocked = 0;
constexpr qint16 heldActive = -1;
constexpr qint16 heldBlocked = 0;

// The stored value a "blocked" box sends.
constexpr qint16 storedFromBlockedBox(bool blockedTicked)
{
    return blockedTicked ? storedBlocked : storedActive;
}

// Whether the "blocked" box is ticked for a record's flag.
constexpr bool blockedBoxFromHeld(qint16 held)
{
    return held == heldBlocked;
}

// The record's form of a stored flag: anything but 0 is active.
constexpr qint16 heldFromStored(double stored)
{
    return stored != 0 ? heldActive : heldBlocked;
}

} // namespace core
