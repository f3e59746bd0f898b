#pragma once

#include "ui/column_table.h"

// The columns of an operation's details, as the edit dialog reads them from
// dbo.V_Upd_OPER and the archived-operation view from dbo.V_OPER_ARCHIV.
namespace operation_views::details {

enum Column {
    Id,
    WagonId,
    ChargeId,
    OrderId,
    Number,
    Track,
    Route,
    PresetMass,
    EmptyReal,
    TemperSet,
    DensitySet,
    DispoDate,
    DispoUserId,
    IsActive,
    LoadState,
    Error,
    StartTime,
    EndTime,
    TemperLoad,
    DensityLoad,
    MassaShip,
    VolumShip,
    MassaDelta,
    VolumDelta,
    SealTypeId,
    SealNumber,
    SealNumber2,
    LevelPos,
    WagonNumber,
    WagonTypeCode,
    WagonEmpty,
    WagonLoadVolume,
    WagonLoadMass,
    ChargeNumber,
    ProductName,
    OrderNumber,
    SealTypeName,
    UserDispo,
    UserLoad,
    Density15,
    TankNumber
};

// What the query selects and how each column is read; a result of other
// columns is reported instead of being misread.
QList<ui::ListColumn> columns();

} // namespace operation_views::details
