/*
 * Binds each position of the lists' column enum to a database field, a caption, a width, an
 * alignment and a way of reading, and hands the result to the lists as their column set. The
 * entries up to DispoDate are the ones with captions and widths; from Id on the caption is empty
 * and the width 0, and the columns carry values the window reads by position.
 */
#include "operation_list_columns.h"

namespace operation_views::list {

namespace {

using ui::Reads;

// The one-word captions of the track and route columns and the date-times
// with their seconds need more room than the grid's usual widths give; the
// product takes what the grid has left.
constexpr ui::ColumnSpec columnTable[] = {
    { Number, u"OP_NOMER", u"№", 1000, Qt::AlignLeft, Reads::Integer },
    { WagonNumber, u"W_NOMER", u"Цистерна", 1200, Qt::AlignHCenter },
    { ProductName, u"P_NAME", u"Продукт", 2000 },
    { OrderNumber, u"OD_ORDER_NOMER", u"Приказ", 1300 },
    { PresetMass, u"OP_MASSA_PRESET", u"Задание, кг", 1400, Qt::AlignRight, Reads::Quantity },
    { Tare, u"OP_W_EMPTY", u"Тара, кг", 1100, Qt::AlignRight, Reads::Quantity },
    { ShippedMass, u"OP_MASSA_SHIP", u"Отгружено, кг", 1700, Qt::AlignRight, Reads::Quantity },
    { GrossMass, u"OP_MASSA_BRUTTO", u"Вес брутто, кг", 1600, Qt::AlignRight, Reads::Quantity },
    { EndTime, u"OP_END_TIME", u"Дата налива", 2100, Qt::AlignLeft, Reads::DateTime },
    { ChargeNumber, u"CH_NOMER", u"№ загрузки", 1000 },
    { Track, u"OP_TRACK_NOMER", u"Путь", 600, Qt::AlignHCenter, Reads::Integer },
    { Route, u"OP_RASCH_NOMER", u"Маршрут", 1000, Qt::AlignHCenter, Reads::Integer },
    { DispoDate, u"OP_DISPO_DATE", u"Дата создания", 2100, Qt::AlignLeft, Reads::DateTime },
    { Id, u"OP_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { WagonId, u"OP_WAGON_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { ChargeId, u"OP_CHARGE_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { OrderId, u"OP_ORDER_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { SealTypeId, u"OP_SEALTYPE_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { DispoUserId, u"OP_DISPO_USER_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { LoadUserId, u"OP_LOAD_USER_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { LoadState, u"OP_LSTATE", {}, 0, Qt::AlignLeft, Reads::Integer },
    { WagonSize, u"W_SIZE", {}, 0, Qt::AlignLeft, Reads::Integer },
    { IsActive, u"OP_IS_ACTIVE", {}, 0, Qt::AlignLeft, Reads::Flag },
};
// Rows are read by enumerator, as in row->int32(Id), so an entry must stand at the index its
// enumerator has: Number is 0 and comes first, Id is 13 and comes fourteenth. A line moved in only
// one of the two places stops the build here.
static_assert(ui::keysAreIndices(columnTable));

} // namespace

QList<ui::ListColumn> columns()
{
    return ui::listColumns(columnTable);
}

} // namespace operation_views::list
