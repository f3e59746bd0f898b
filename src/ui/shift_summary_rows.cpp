/*
 * Names the columns of the shift summary's select and turns its rows into shipments. The select,
 * the column enum and the row reader depend on one column order and must change together.
 */
#include "shift_summary_rows.h"

#include "db/row.h"

using namespace Qt::Literals::StringLiterals;

namespace ui {

namespace {

// Positions in the select's list, counted from 0: Number is 1 and so reads OP_NOMER.
enum Column { Id, Number, Wagon, Product, Order, Preset, Net, Volume, DeviationKg, DeviationPercent, Outside };

static_assert(Id == shipmentIdColumn);

} // namespace

QString shipmentsSelect(const QString& source)
{
    return u"SELECT OP_ID, OP_NOMER, W_NOMER, P_NAME, OD_ORDER_NOMER, OP_MASSA_PRESET, OP_MASSA_NETTO, "
           "OP_VOLUM_NETTO, OP_MASSA_DEVIATION, OP_MASSA_DEVIATION_PCT, OP_OUTSIDE FROM "_s
        + source;
}

core::Shipment shipmentOf(const db::RowStore& rows, int row)
{
    const db::Row r(rows, row);
    // Values follow the member order of core::Shipment; the identifier is left out, and any
    // nonzero Outside becomes true.
    return { r.int32(Number), r.text(Wagon), r.text(Product), r.text(Order), r.number(Preset), r.number(Net),
        r.number(Volume), r.number(DeviationKg), r.number(DeviationPercent), r.number(Outside) != 0 };
}

QList<core::Shipment> shipmentsOf(const db::RowStore& rows)
{
    QList<core::Shipment> shipments;
    for (int row = 0; row < rows.rowCount(); ++row)
        shipments.append(shipmentOf(rows, row));
    return shipments;
}

} // namespace ui
