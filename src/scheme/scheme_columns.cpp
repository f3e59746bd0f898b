/*
 * Declares the columns the rack scheme reads and turns a row of them into a car. columns() puts
 * the operation list's columns first and the extra ones after them, and carOf() picks cells by the
 * enum's positions in that order. The order of the columns, the enum and the table must therefore
 * change together.
 */
#include "scheme_columns.h"

#include "core/load_state.h"
#include "db/row.h"
#include "ui/column_table.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace scheme::columns {

namespace {

using ui::Reads;
using namespace operation_views::list;

// Shown in the car's tooltip only, as the edit dialog names them.
constexpr ui::ColumnSpec extraTable[] = {
    { TemperatureSet, u"OP_TEMPER_SET", u"Температура при наливе, °C", 0, Qt::AlignRight, Reads::Number },
    { DensitySet, u"OP_DENSITY_SET", u"Поправочная плотность, кг/м³", 0, Qt::AlignRight, Reads::Number },
    { StartTime, u"OP_START_TIME", u"Начало налива", 0, Qt::AlignLeft, Reads::DateTime },
    { LevelPos, u"OP_LEVEL_POS", u"Уровень заполнения, см", 0, Qt::AlignRight, Reads::Number },
    { Error, u"OP_ERROR", u"Ошибка", 0, Qt::AlignRight, Reads::Integer },
};

// Compares each key with its place: the entry at index 2 must be TemperatureSet + 2, which is
// StartTime. An entry added or moved in the table but not in the enum stops the build instead of
// shifting cells.
constexpr bool keysFollowTheList()
{
    for (int i = 0; i < int(std::size(extraTable)); ++i) {
        if (extraTable[i].key != TemperatureSet + i)
            return false;
    }
    return true;
}
static_assert(keysFollowTheList());

} // namespace

QList<ui::ListColumn> columns()
{
    // The extra columns have to come last, since their enum values start right after IsActive.
    return operation_views::list::columns() + ui::listColumns(extraTable);
}

SchemeCar carOf(const db::RowStore& rows, int row)
{
    const db::Row cells(rows, row);
    SchemeCar car;
    car.id = cells.int32(Id);
    car.number = cells.int32(Number);
    car.wagon = cells.text(WagonNumber);
    car.product = cells.text(ProductName);
    car.track = cells.int16(Track);
    car.route = cells.int16(Route);
    car.state = cells.int16(LoadState);
    car.preset = cells.number(PresetMass);
    car.shipped = cells.number(ShippedMass);
    car.temperature = cells.number(TemperatureSet);
    car.density = cells.number(DensitySet);

    // The row as the grids show it, every column with a caption, and the
    // state by its name.
    static const QList<ui::ListColumn> declared = columns();
    QStringList lines;
    // Bounded by the declared columns and by the row's own, so a shorter result gives fewer lines.
    for (int column = 0; column < declared.size() && column < rows.columnCount(); ++column) {
        const QString& caption = declared.at(column).caption;
        if (caption.isEmpty())
            continue;
        lines.append(caption + u": "_s + ui::shownText(rows, row, column, declared.at(column)));
        // The state's name follows the DispoDate line, and is left out if that column has no
        // caption, because the loop has then already moved on.
        if (column == DispoDate)
            lines.append(u"Состояние: "_s + core::loadStateName(car.state));
    }
    car.wholeRow = lines.join(u'\n');
    return car;
}

} // namespace scheme::columns
