/*
 * Describes the fields of an operation's details in one compile-time table, which ties each Column
 * key to a database field name and to the way its value is read. columns() converts the table to
 * the list form that a query takes. Because the keys are also the positions, a reader can use an
 * enumerator directly as the column number of a result row.
 */
#include "operation_details.h"

namespace operation_views::details {

namespace {

using ui::Reads;

// The rows stand in the order of enum Column, so a new field needs its enumerator and its row at
// the same place in both. Captions are empty and widths 0 throughout; the rows differ only in key,
// field name and reading. Track and Route are read as Number here, while the operation lists read
// the same two fields as Integer.
constexpr ui::ColumnSpec columnTable[] = {
    { Id, u"OP_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { WagonId, u"OP_WAGON_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { ChargeId, u"OP_CHARGE_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { OrderId, u"OP_ORDER_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { Number, u"OP_NOMER", {}, 0, Qt::AlignLeft, Reads::Integer },
    { Track, u"OP_TRACK_NOMER", {}, 0, Qt::AlignLeft, Reads::Number },
    { Route, u"OP_RASCH_NOMER", {}, 0, Qt::AlignLeft, Reads::Number },
    { PresetMass, u"OP_MASSA_PRESET", {}, 0, Qt::AlignLeft, Reads::Number },
    { EmptyReal, u"OP_EMPTY_REAL", {}, 0, Qt::AlignLeft, Reads::Number },
    { TemperSet, u"OP_TEMPER_SET", {}, 0, Qt::AlignLeft, Reads::Number },
    { DensitySet, u"OP_DENSITY_SET", {}, 0, Qt::AlignLeft, Reads::Number },
    { DispoDate, u"OP_DISPO_DATE", {}, 0, Qt::AlignLeft, Reads::DateTime },
    { DispoUserId, u"OP_DISPO_USER_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { IsActive, u"OP_IS_ACTIVE", {}, 0, Qt::AlignLeft, Reads::Flag },
    { LoadState, u"OP_LSTATE", {}, 0, Qt::AlignLeft, Reads::Number },
    { Error, u"OP_ERROR", {}, 0, Qt::AlignLeft, Reads::Number },
    { StartTime, u"OP_START_TIME", {}, 0, Qt::AlignLeft, Reads::DateTime },
    { EndTime, u"OP_END_TIME", {}, 0, Qt::AlignLeft, Reads::DateTime },
    { TemperLoad, u"OP_TEMPER_LOAD", {}, 0, Qt::AlignLeft, Reads::Number },
    { DensityLoad, u"OP_DENSITY_LOAD", {}, 0, Qt::AlignLeft, Reads::Number },
    { MassaShip, u"OP_MASSA_SHIP", {}, 0, Qt::AlignLeft, Reads::Number },
    { VolumShip, u"OP_VOLUM_SHIP", {}, 0, Qt::AlignLeft, Reads::Number },
    { MassaDelta, u"OP_MASSA_DELTA", {}, 0, Qt::AlignLeft, Reads::Number },
    { VolumDelta, u"OP_VOLUM_DELTA", {}, 0, Qt::AlignLeft, Reads::Number },
    { SealTypeId, u"OP_SEALTYPE_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { SealNumber, u"OP_SEAL_NOMER", {}, 0, Qt::AlignLeft, Reads::Text },
    { SealNumber2, u"OP_SEAL_NOMER2", {}, 0, Qt::AlignLeft, Reads::Text },
    { LevelPos, u"OP_LEVEL_POS", {}, 0, Qt::AlignLeft, Reads::Number },
    { WagonNumber, u"W_NOMER", {}, 0, Qt::AlignLeft, Reads::Text },
    { WagonTypeCode, u"WT_CODE", {}, 0, Qt::AlignLeft, Reads::Text },
    { WagonEmpty, u"W_EMPTY_W", {}, 0, Qt::AlignLeft, Reads::Number },
    { WagonLoadVolume, u"W_LOAD_VOL", {}, 0, Qt::AlignLeft, Reads::Number },
    { WagonLoadMass, u"W_LOAD_W", {}, 0, Qt::AlignLeft, Reads::Number },
    { ChargeNumber, u"CH_NOMER", {}, 0, Qt::AlignLeft, Reads::Text },
    { ProductName, u"P_NAME", {}, 0, Qt::AlignLeft, Reads::Text },
    { OrderNumber, u"OD_ORDER_NOMER", {}, 0, Qt::AlignLeft, Reads::Text },
    { SealTypeName, u"ST_NAME", {}, 0, Qt::AlignLeft, Reads::Text },
    { UserDispo, u"USER_DS", {}, 0, Qt::AlignLeft, Reads::Text },
    { UserLoad, u"USER_LD", {}, 0, Qt::AlignLeft, Reads::Text },
    { Density15, u"CH_DENSITY15", {}, 0, Qt::AlignLeft, Reads::Number },
    { TankNumber, u"T_NOMER", {}, 0, Qt::AlignLeft, Reads::Number },
};
// Stops the build when a key and its row position disagree. Track is 5 and Route is 6, for
// example; with those two rows swapped, code asking for the track would receive the route.
static_assert(ui::keysAreIndices(columnTable));

} // namespace

// Both the edit dialog and the archive view read through this one list, so a field added to the
// table must exist in both of their database views.
QList<ui::ListColumn> columns()
{
    return ui::listColumns(columnTable);
}

} // namespace operation_views::details
