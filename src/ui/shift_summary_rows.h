#pragma once

#include "core/shift_summary.h"
#include "db/row_store.h"

#include <QList>
#include <QString>

namespace ui {

// "SELECT <the summary's columns> FROM <source>": dbo.V_SHIFT_SUMMARY for
// the window, dbo.V_REPORT_SUMMARY for its printout.
QString shipmentsSelect(const QString& source);

// The column of the operation's identifier in that select.
constexpr int shipmentIdColumn = 0;

// The shipments of rows of that select.
QList<core::Shipment> shipmentsOf(const db::RowStore& rows);
core::Shipment shipmentOf(const db::RowStore& rows, int row);

} // namespace ui
