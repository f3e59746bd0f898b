#pragma once

#include "ui/column_table.h"

// The 23 columns of the lists of operations (the operations list and the
// archive), in the order every reader addresses them.
namespace operation_views::list {

enum Column {
    Number,
    WagonNumber,
    ProductName,
    OrderNumber,
    PresetMass,
    Tare,
    ShippedMass,
    GrossMass,
    EndTime,
    ChargeNumber,
    Track,
    Route,
    DispoDate,
    Id,
    WagonId,
    ChargeId,
    OrderId,
    SealTypeId,
    DispoUserId,
    LoadUserId,
    LoadState,
    WagonSize,
    IsActive
};

QList<ui::ListColumn> columns();

} // namespace operation_views::list
