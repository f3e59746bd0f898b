/*
 * Describes each catalog as data: the slots of its record, the file columns that fill them, the
 * view columns that hold them and the two procedures that store the record. A slot's index ties
 * these together: Field::slot, keySlot, uniqueSlots and the order of viewColumns all count
 * positions in valueSlots, so no slot can be moved or inserted alone. The specs are built once, on
 * the first call of catalogSpec, and handed out by reference. recordCall then turns values in slot
 * order into the parameters of the insert or update procedure.
 */
#include "catalogs.h"

using namespace Qt::Literals::StringLiterals;

namespace exchange {

namespace {

// The first number after a field's kind is its slot, the second its length limit: T_CODE fills
// slot 1 with at most 20 characters. Slot 0, the number, is the key, and { 1 } makes the code
// unique as well. recordCall passes these values on unchanged, so the slot order is also the
// parameter order of both procedures.
CatalogSpec tanks()
{
    return {
        Catalog::Tanks,
        u"tanks"_s,
        u"Резервуары"_s,
        u"dbo.V_TANKS"_s,
        {
            { u"Номер"_s, SlotKind::Integer, true },
            { u"Код"_s, SlotKind::Text, true },
            { u"Название"_s, SlotKind::Text, true },
        },
        {
            { u"T_NOMER"_s, u"Номер"_s, { u"Номер резервуара"_s, u"№ резервуара"_s, u"№"_s, u"Резервуар"_s },
                FieldKind::Whole, 0 },
            { u"T_CODE"_s, u"Код"_s, { u"Код резервуара"_s }, FieldKind::Text, 1, 20 },
            { u"T_NAME"_s, u"Название"_s, { u"Название резервуара"_s, u"Наименование"_s }, FieldKind::Text, 2, 100 },
        },
        { u"T_NOMER"_s, u"T_CODE"_s, u"T_NAME"_s, u"T_ID"_s },
        0,
        { 1 },
        u"Proc_Ins_TANK"_s,
        u"Proc_Upd_TANK"_s,
    };
}

// The fields stand in another order than the slots: P_NAME comes first but fills slot 2, and
// viewColumns, which follows the slots, has it third. Reordering the fields is harmless to the
// call, reordering the slots is not.
CatalogSpec products()
{
    return {
        Catalog::Products,
        u"products"_s,
        u"Продукты"_s,
        u"dbo.V_PRODUCTS"_s,
        {
            { u"Номер"_s, SlotKind::Integer, true },
            { u"Код"_s, SlotKind::Text, true },
            { u"Название"_s, SlotKind::Text, true },
            { u"Плотность [кг/м3]"_s, SlotKind::Number, true },
            { u"Маршрут"_s, SlotKind::Integer, true },
            { u"Номер сорта"_s, SlotKind::Integer, true },
        },
        {
            { u"P_NAME"_s, u"Название"_s, { u"Название продукта"_s, u"Наименование"_s, u"Продукт"_s }, FieldKind::Text,
                2, 100 },
            { u"P_NOMER"_s, u"Номер"_s, { u"Номер продукта"_s, u"№ продукта"_s, u"№"_s }, FieldKind::Whole, 0 },
            { u"P_CODE"_s, u"Код"_s, { u"Код продукта"_s }, FieldKind::Text, 1, 20 },
            { u"P_DENSITY"_s, u"Плотность [кг/м3]"_s, { u"Плотность продукта [кг/куб.м]"_s, u"Плотность, кг/м3"_s },
                FieldKind::Positive, 3 },
            { u"P_PIPE_NOMER"_s, u"Маршрут"_s, { u"Номер маршрута"_s }, FieldKind::Whole, 4 },
            { u"P_SORT_NOMER"_s, u"Номер сорта"_s, { u"Сорт"_s }, FieldKind::Whole, 5 },
        },
        { u"P_NOMER"_s, u"P_CODE"_s, u"P_NAME"_s, u"P_DENSITY"_s, u"P_PIPE_NOMER"_s, u"P_SORT_NOMER"_s, u"P_ID"_s },
        0,
        { 1 },
        u"Proc_Ins_PRODUCT"_s,
        u"Proc_Upd_PRODUCT"_s,
    };
}

// The five figures of a tank car or a type, under the captions of the lists
// and of the dialogs.
QList<Field> figureFields(const QStringList& columns, const QList<int>& valueSlots)
{
    // Callers must list their columns and slots in this same order: tare, gross, net, fill volume,
    // tank volume.
    const QList<std::pair<QString, QStringList>> names {
        { u"Вес тары, кг"_s, { u"Вес тары [кг]"_s, u"Тара"_s } },
        { u"Макс.вес брутто, кг"_s, { u"Макс. вес брутто [кг]"_s, u"Вес брутто"_s, u"Брутто"_s } },
        { u"Макс.вес нетто, кг"_s, { u"Макс. вес нетто [кг]"_s, u"Вес нетто"_s, u"Нетто"_s, u"Грузоподъемность"_s } },
        { u"Объем взлива, м3"_s, { u"Объем взлива [м3]"_s, u"Взлив"_s } },
        { u"Объем цистерны, м3"_s,
            { u"Объем цистерны [м3]"_s, u"Макс.объем налива [м3]"_s, u"Объем"_s, u"Объем котла"_s } },
    };
    QList<Field> fields;
    // Captions, columns and slots are matched by position alone, so both arguments need five
    // entries; QList::at does not allow an index past the end.
    for (qsizetype i = 0; i < names.size(); ++i)
        fields.append({ columns.at(i), names.at(i).first, names.at(i).second, FieldKind::Positive, valueSlots.at(i) });
    return fields;
}

// The slots follow wagonType::Slot, where Volume (5) comes before LoadVolume (6). In wagon::Slot
// the two are the other way round, so a slot number of one catalog must not be used for the other.
CatalogSpec wagonTypes()
{
    using namespace wagonType;
    CatalogSpec spec {
        Catalog::WagonTypes,
        u"wagon-types"_s,
        u"Типы цистерн"_s,
        u"dbo.V_WAGONTYPE"_s,
        {
            { u"Код"_s, SlotKind::Text, true },
            { u"Название"_s, SlotKind::Text, true },
            { u"Вес тары, кг"_s, SlotKind::Number, true },
            { u"Макс.вес брутто, кг"_s, SlotKind::Number, true },
            { u"Макс.вес нетто, кг"_s, SlotKind::Number, true },
            { u"Объем цистерны, м3"_s, SlotKind::Number, true },
            { u"Объем взлива, м3"_s, SlotKind::Number, true },
            { u"Размер"_s, SlotKind::Integer, false },
        },
        {
            { u"WT_NAME"_s, u"Название"_s, { u"Название типа цистерны"_s, u"Название типа"_s, u"Наименование"_s },
                FieldKind::Text, Name, 100 },
            { u"WT_CODE"_s, u"Код"_s, { u"Код типа цистены"_s, u"Код типа цистерны"_s, u"Код типа"_s }, FieldKind::Text,
                Code, 20 },
        },
        { u"WT_CODE"_s, u"WT_NAME"_s, u"WT_EMPTY"_s, u"WT_MAXW"_s, u"WT_LOADW"_s, u"WT_VOLUME"_s, u"WT_LOADVOL"_s,
            u"WT_SIZE"_s, u"WT_ID"_s },
        Code,
        {},
        u"Proc_Ins_WAGONTYPE"_s,
        u"Proc_Upd_WAGONTYPE"_s,
    };
    // LoadVolume goes before Volume here because figureFields expects the fill volume fourth,
    // whatever the slot numbers are. Swapping the two in only one of the lists would tie a column
    // to the other volume's slot.
    spec.fields += figureFields({ u"WT_EMPTY"_s, u"WT_MAXW"_s, u"WT_LOADW"_s, u"WT_LOADVOL"_s, u"WT_VOLUME"_s },
        { Empty, MaxWeight, LoadWeight, LoadVolume, Volume });
    spec.fields.append({ u"WT_SIZE"_s, u"Размер"_s, { u"Осность"_s }, FieldKind::Size, Size });
    return spec;
}

// The slots must stay in the order of wagon::Slot, since the fields and recordCall reach them
// through its names. The record holds the type as its code, while the procedures get the type's
// identifier, which the caller of recordCall supplies.
CatalogSpec wagons()
{
    using namespace wagon;
    CatalogSpec spec {
        Catalog::Wagons,
        u"wagons"_s,
        u"Цистерны"_s,
        u"dbo.V_WAGONS"_s,
        {
            { u"№ цистерны"_s, SlotKind::Text, true },
            { u"Тип"_s, SlotKind::Text, true },
            // A new car without them takes its type's figures and size.
            { u"Вес тары, кг"_s, SlotKind::Number, false },
            { u"Макс.вес брутто, кг"_s, SlotKind::Number, false },
            { u"Макс.вес нетто, кг"_s, SlotKind::Number, false },
            { u"Объем взлива, м3"_s, SlotKind::Number, false },
            { u"Объем цистерны, м3"_s, SlotKind::Number, false },
            { u"Размер"_s, SlotKind::Integer, false },
            { u"Блокировка"_s, SlotKind::Integer, false },
            { u"Комментарий"_s, SlotKind::Text, false },
            { u"Номер паспорта"_s, SlotKind::Text, false },
            { u"Номер свидетельства"_s, SlotKind::Text, false },
        },
        {
            { u"W_NOMER"_s, u"№ цистерны"_s,
                { u"Номер цистерны"_s, u"Номер вагона"_s, u"№ вагона"_s, u"Вагон"_s, u"Цистерна"_s, u"Номер"_s },
                FieldKind::WagonNumber, Number },
            { u"WT_CODE"_s, u"Тип"_s, { u"Тип цистерны"_s, u"Код типа"_s, u"Код типа цистерны"_s }, FieldKind::Text,
                TypeCode, 20 },
        },
        { u"W_NOMER"_s, u"WT_CODE"_s, u"W_EMPTY_W"_s, u"W_MAX_W"_s, u"W_LOAD_W"_s, u"W_LOAD_VOL"_s, u"W_VOLUME"_s,
            u"W_SIZE"_s, u"W_KEY_ACTIVE"_s, u"W_COMMENT"_s, u"W_PASS_NOMER"_s, u"W_ZEUGN_NOMER"_s, u"W_ID"_s },
        Number,
        {},
        u"Proc_Ins_WAGON"_s,
        u"Proc_Upd_WAGON"_s,
    };
    spec.fields += figureFields({ u"W_EMPTY_W"_s, u"W_MAX_W"_s, u"W_LOAD_W"_s, u"W_LOAD_VOL"_s, u"W_VOLUME"_s },
        { Empty, MaxWeight, LoadWeight, LoadVolume, Volume });
    // W_KEY and W_KEY_ACTIVE both fill the slot Active but with opposite senses: "Да" under the
    // first and "Нет" under the second give the same stored value. The field kind tells fieldValue
    // which way to read the cell. viewColumns reads the slot back from W_KEY_ACTIVE.
    spec.fields += QList<Field> {
        { u"W_SIZE"_s, u"Размер"_s, { u"Осность"_s }, FieldKind::Size, Size },
        { u"W_KEY"_s, u"Блокировка"_s, { u"Блокирована"_s, u"Заблокирована"_s }, FieldKind::Blocked, Active },
        { u"W_KEY_ACTIVE"_s, u"Активна"_s, { u"Активная"_s }, FieldKind::Active, Active },
        { u"W_COMMENT"_s, u"Комментарий"_s, { u"Примечание"_s }, FieldKind::Text, Comment, 250 },
        { u"W_PASS_NOMER"_s, u"Номер паспорта"_s, { u"№ паспорта"_s, u"Паспорт"_s }, FieldKind::Text, Passport, 50 },
        { u"W_ZEUGN_NOMER"_s, u"Номер свидетельства"_s, { u"№ свидетельства"_s, u"Свидетельство"_s }, FieldKind::Text,
            Certificate, 50 },
    };
    return spec;
}

// The number and the date are Text slots because fieldValue delivers both as text, the date as
// DD.MM.YYYY. recordCall takes these three slots by bare index, so a change of their order has to
// be made there too.
CatalogSpec orders()
{
    return {
        Catalog::Orders,
        u"orders"_s,
        u"Приказы на налив"_s,
        u"dbo.V_ORDERDAT"_s,
        {
            { u"№ приказа"_s, SlotKind::Text, true },
            { u"Дата приказа"_s, SlotKind::Text, true },
            { u"Станция отправления"_s, SlotKind::Text, true },
        },
        {
            { u"OD_ORDER_NOMER"_s, u"№ приказа"_s, { u"Номер приказа"_s, u"Приказ"_s, u"№"_s }, FieldKind::OrderNumber,
                0 },
            { u"OD_ORDER_DATE"_s, u"Дата приказа"_s, { u"Дата"_s }, FieldKind::Date, 1 },
            { u"OD_DEST_STATION"_s, u"Станция отправления"_s, { u"Станция"_s }, FieldKind::Text, 2, 100 },
        },
        { u"OD_ORDER_NOMER"_s, u"OD_ORDER_DATE"_s, u"OD_DEST_STATION"_s, u"OD_ID"_s },
        0,
        {},
        u"Proc_Ins_ORDERDAT"_s,
        u"Proc_Upd_ORDERDAT"_s,
    };
}

} // namespace

const QList<Catalog>& allCatalogs()
{
    // This order is not the enum's: Wagons is first here but has the value 3, so a position in
    // this list cannot stand for a Catalog.
    static const QList<Catalog> all { Catalog::Wagons, Catalog::WagonTypes, Catalog::Products, Catalog::Tanks,
        Catalog::Orders };
    return all;
}

const CatalogSpec& catalogSpec(Catalog catalog)
{
    // The enum value is the index, so the entries must keep the enum's order: Catalog::Wagons is 3
    // and finds the fourth entry. A new catalog put in the wrong place would give callers another
    // catalog's columns and procedures.
    static const QList<CatalogSpec> specs { tanks(), products(), wagonTypes(), wagons(), orders() };
    return specs.at(int(catalog));
}

// The match is exact, including case: "wagon-types" is found, "Wagon-Types" gives none.
std::optional<Catalog> catalogNamed(const QString& name)
{
    for (Catalog catalog : allCatalogs()) {
        if (catalogSpec(catalog).name == name)
            return catalog;
    }
    return std::nullopt;
}

// An `id` of 0 means a new record and selects the insert procedure. `values` needs an entry for
// every slot of the catalog, in slot order. A tank is created with 4 parameters (three values and
// the user) and updated with 5, the identifier coming before the user.
RecordCall recordCall(Catalog catalog, const QVariantList& values, qint32 id, qint32 typeId, qint32 userId)
{
    const CatalogSpec& spec = catalogSpec(catalog);
    const bool creating = id == 0;
    QVariantList params;
    switch (catalog) {
    case Catalog::Tanks:
    case Catalog::Products:
    case Catalog::WagonTypes:
        // The values in the procedures' own order.
        params = values;
        break;
    case Catalog::Wagons: {
        using namespace wagon;
        // The order here is the procedures', not that of the slots: passport and certificate move
        // up behind the number, and Volume precedes LoadVolume. TypeCode is left out, as `typeId`
        // takes its place.
        params = { typeId, values.at(Number), values.at(Passport), values.at(Certificate), values.at(Empty),
            values.at(MaxWeight), values.at(LoadWeight), values.at(Volume), values.at(LoadVolume), values.at(Size),
            values.at(Active), values.at(Comment) };
        break;
    }
    case Catalog::Orders: {
        // As the order dialog sends them: the attributes it has no field for empty.
        const QString unused;
        // Parameters go by position, so the empty ones must stay to keep the three values in
        // places 3 to 5.
        params = { unused, unused, values.at(0), values.at(1), values.at(2), unused, unused, unused, unused };
        // Only the update takes this extra value, and it must come before the identifier: an order
        // is created with 10 parameters and updated with 12.
        if (!creating)
            params.append(u"1"_s);
        break;
    }
    }
    // The tail is common to all catalogs: the identifier on an update only, then the acting user
    // last.
    if (!creating)
        params.append(id);
    params.append(userId);
    return { creating ? spec.insertProcedure : spec.updateProcedure, params };
}

} // namespace exchange
