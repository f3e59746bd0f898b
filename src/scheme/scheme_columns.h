#pragma once

#include "db/row_store.h"
#include "operation_views/operation_list_columns.h"
#include "scheme/scheme_layout.h"
#include "ui/list_columns.h"

// The columns of dbo.V_RACK_SCHEME: those of the operation lists, then the
// set figures and what the rack reported so far.
namespace scheme::columns {

enum Column {
    TemperatureSet = operation_views::list::IsActive + 1,
    DensitySet,
    StartTime,
    LevelPos,
    Error,
};

QList<ui::ListColumn> columns();

// The scheme's car of a row of those columns.
SchemeCar carOf(const db::RowStore& rows, int row);

} // namespace scheme::columns
