/*
 * Builds the table that describes the columns of the operations list, one entry for each field:
 * its name, caption, width, alignment and the way its value is read. The table is made afresh on
 * each call and no state is kept between calls.
 */
#include "operation_list_columns.h"

using namespace Qt::Literals::StringLiterals;

namespace ui::operation_list {

// The one-word captions of the track and route columns and the date-times
// with their seconds need more room than the grid's usual widths give.
QList<ListColumn> columns()
{
    // An entry that leaves out the alignment or the reading takes the default of ListColumn, as
    // P_NAME does for both. From OP_ID on the entries have an empty caption and width 0, so they
    // carry identifiers and states with the row rather than something to look at. Alignment must
    // be spelled out wherever a reading is given, because it comes first in the entry.
    return {
        { u"OP_NOMER"_s, u"№"_s, 1000, Qt::AlignLeft, Reads::Integer },
        { u"W_NOMER"_s, u"Цистерна"_s, 1200, Qt::AlignHCenter },
        { u"P_NAME"_s, u"Продукт"_s, 2000 },
        { u"OD_ORDER_NOMER"_s, u"Приказ"_s, 1300 },
        { u"OP_MASSA_PRESET"_s, u"Задание, кг"_s, 1400, Qt::AlignRight, Reads::Number },
        { u"OP_W_EMPTY"_s, u"Тара, кг"_s, 1100, Qt::AlignRight, Reads::Number },
        { u"OP_MASSA_SHIP"_s, u"Отгружено, кг"_s, 1700, Qt::AlignRight, Reads::Number },
        { u"OP_MASSA_BRUTTO"_s, u"Вес брутто, кг"_s, 1600, Qt::AlignRight, Reads::Number },
        { u"OP_END_TIME"_s, u"Дата налива"_s, 2400, Qt::AlignLeft, Reads::DateTime },
        { u"CH_NOMER"_s, u"№ загрузки"_s, 1000 },
        { u"OP_TRACK_NOMER"_s, u"Путь"_s, 600, Qt::AlignHCenter, Reads::Integer },
        { u"OP_RASCH_NOMER"_s, u"Маршрут"_s, 1000, Qt::AlignHCenter, Reads::Integer },
        { u"OP_DISPO_DATE"_s, u"Дата создания"_s, 2400, Qt::AlignLeft, Reads::DateTime },
        { u"OP_ID"_s, {}, 0, Qt::AlignLeft, Reads::Integer },
        { u"OP_WAGON_ID"_s, {}, 0, Qt::AlignLeft, Reads::Integer },
        { u"OP_CHARGE_ID"_s, {}, 0, Qt::AlignLeft, Reads::Integer },
        { u"OP_ORDER_ID"_s, {}, 0, Qt::AlignLeft, Reads::Integer },
        { u"OP_SEALTYPE_ID"_s, {}, 0, Qt::AlignLeft, Reads::Integer },
        { u"OP_DISPO_USER_ID"_s, {}, 0, Qt::AlignLeft, Reads::Integer },
        { u"OP_LOAD_USER_ID"_s, {}, 0, Qt::AlignLeft, Reads::Integer },
        { u"OP_LSTATE"_s, {}, 0, Qt::AlignLeft, Reads::Integer },
        { u"W_SIZE"_s, {}, 0, Qt::AlignLeft, Reads::Integer },
        { u"OP_IS_ACTIVE"_s, {}, 0, Qt::AlignLeft, Reads::Flag },
    };
}

} // namespace ui::operation_list
