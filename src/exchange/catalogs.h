#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace exchange {

// The catalogs that are imported from files.
enum class Catalog { Tanks, Products, WagonTypes, Wagons, Orders };

// How a value of a record is held and compared.
enum class SlotKind { Text, Integer, Number };

// How a file's cell becomes a value.
enum class FieldKind {
    Text, // trimmed of spaces, at most `maxLength` characters
    WagonNumber, // eight digits, the last the check digit of the others
    Whole, // a whole number from 1 to 32767
    Positive, // a number greater than 0
    Size, // 1 four axles, 3 eight axles (4 and 8 read so too)
    Blocked, // "Да" blocked, "Нет" active, as the list shows it
    Active, // 1 active, 0 blocked, as the view holds it
    OrderNumber, // decimal digits, at most ten without leading zeros
    Date, // DD.MM.YYYY, YYYY-MM-DD or a date cell; sent as DD.MM.YYYY
};

// A value of a catalog's record: what the procedures take, and what a
// file's column sets.
struct Slot
{
    QString caption; // named so in messages
    SlotKind kind;
    // A new record needs it from the file; otherwise it has a default.
    bool required;
};

// A column a file may have.
struct Field
{
    QString column; // the view's (or table's) column name: W_NOMER
    QString caption; // as the list shows it, or the dialog for what the list does not show
    QStringList variants; // the names people give it otherwise
    FieldKind kind;
    int slot;
    int maxLength = 0;
};

struct CatalogSpec
{
    Catalog catalog;
    QString name; // on the command line: wagons, wagon-types, ...
    QString title; // "Цистерны"
    QString view; // the list's view
    QList<Slot> valueSlots;
    QList<Field> fields;
    // The columns of the view that hold the valueSlots, in their order, then the identifier.
    QStringList viewColumns;
    int keySlot = 0;
    // Besides the key, values two records may not share.
    QList<int> uniqueSlots;
    QString insertProcedure;
    QString updateProcedure;
};

const CatalogSpec& catalogSpec(Catalog catalog);
const QList<Catalog>& allCatalogs();
std::optional<Catalog> catalogNamed(const QString& name);

// The procedure call of a record: create with its values, or update the
// record `id`; `typeId` is the tank-car type of a tank car.
struct RecordCall
{
    QString procedure;
    QVariantList params;
};
RecordCall recordCall(Catalog catalog, const QVariantList& values, qint32 id, qint32 typeId, qint32 userId);

// The valueSlots of tank cars that a new car takes from its type when the file
// has no value for them (as the type picker fills the dialog).
namespace wagon {
enum Slot {
    Number,
    TypeCode,
    Empty,
    MaxWeight,
    LoadWeight,
    LoadVolume,
    Volume,
    Size,
    Active,
    Comment,
    Passport,
    Certificate
};
}
namespace wagonType {
enum Slot { Code, Name, Empty, MaxWeight, LoadWeight, Volume, LoadVolume, Size };
}

} // namespace exchange
