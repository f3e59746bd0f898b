/*
 * Runs the list window over dbo.V_WAGONS, with ui::ListWindow as its base. The filter box and the
 * number search never build a query themselves: they write the wanted subset into the shared
 * Module1 state and call refresh(), and listQuery() reads that state back. The row given to
 * storeCurrentRow() is copied to state().CurrentWagon, which updateRowControls() and deleteCall()
 * then use. For an operation dialog, pick() passes a row to the registered receiver instead.
 */
#include "form_wagons.h"

#include "ui_form_wagons.h"

#include "catalogs/wagons/form_ins_upd_wagons.h"
#include "core/active_flag.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/prefix_condition.h"
#include "ui/column_table.h"
#include "ui/key_filter.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The list's column positions.
enum Column {
    Number,
    TypeCode,
    Empty,
    MaxWeight,
    LoadWeight,
    LoadVolume,
    Volume,
    Size,
    Key,
    Comment,
    Id,
    TypeId,
    PassNumber,
    CertificateNumber,
    KeyActive
};

using ui::Reads;

// Rows are read back by these positions, as in row->text(Number), so the entries must stand in the
// order of Column; the static_assert below stops the build otherwise. The entries with no caption
// and zero width carry values that storeCurrentRow() and pick() need.
constexpr ui::ColumnSpec columnTable[] = {
    { Number, u"W_NOMER", u"№ цистерны", 1500, Qt::AlignHCenter },
    { TypeCode, u"WT_CODE", u"Тип", 1100, Qt::AlignHCenter },
    { Empty, u"W_EMPTY_W", u"Вес тары, кг", 1700, Qt::AlignRight, Reads::Quantity },
    { MaxWeight, u"W_MAX_W", u"Макс.вес брутто, кг", 2100, Qt::AlignRight, Reads::Quantity },
    { LoadWeight, u"W_LOAD_W", u"Макс.вес нетто, кг", 2000, Qt::AlignRight, Reads::Quantity },
    { LoadVolume, u"W_LOAD_VOL", u"Объем взлива, м3", 2000, Qt::AlignRight, Reads::Quantity },
    { Volume, u"W_VOLUME", u"Объем цистерны, м3", 2000, Qt::AlignRight, Reads::Quantity },
    { Size, u"W_SIZE", u"Размер", 1000, Qt::AlignHCenter, Reads::Integer },
    { Key, u"W_KEY", u"Блокировка", 1600, Qt::AlignHCenter },
    { Comment, u"W_COMMENT", u"Комментарий", 2600 },
    { Id, u"W_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { TypeId, u"W_TYPE_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
    { PassNumber, u"W_PASS_NOMER", {}, 0 },
    { CertificateNumber, u"W_ZEUGN_NOMER", {}, 0 },
    { KeyActive, u"W_KEY_ACTIVE", {}, 0, Qt::AlignLeft, Reads::Flag },
};
static_assert(ui::keysAreIndices(columnTable));

// The subsets of the list, as WagonActiveFilter holds them.
enum Filter : qint16 { All = 1, Active = 2, Blocked = 3, ByNumber = 4 };

// The order must follow Filter: the item at index n stands for the value n + 1, so "Блокированные"
// at index 2 is Blocked, 3. chooseFilter() looks the chosen text up in this same list.
const QStringList& filterItems()
{
    static const QStringList items { u"Все записи"_s, u"Активные"_s, u"Блокированные"_s, u"по номеру вагона"_s };
    return items;
}

} // namespace

Form_WAGONS::Form_WAGONS(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_WAGONS>())
{
    m_ui->setupUi(this);
    setUpList({ m_ui->DataGrid_Wagons, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete, m_ui->BTN_Export,
        m_ui->BTN_Import });
    ui::KeyFilter::digitsAndEnter(m_ui->Txt_NOMER_SEEK);
    connect(m_ui->Txt_NOMER_SEEK, &QLineEdit::returnPressed, this, &Form_WAGONS::searchNumber);
    connect(m_ui->Combo_ACTIVE, &QComboBox::activated, this, &Form_WAGONS::chooseFilter);
}

Form_WAGONS::~Form_WAGONS() = default;

void Form_WAGONS::closing()
{
    // Undoes the mode set in prepareLoad(); a type list loaded after this hides its select button
    // and its pick() returns false.
    state().WagonTypeMode = Module1::WagonTypePick::Browse;
}

void Form_WAGONS::prepareLoad()
{
    Module1& current = state();
    m_ui->Txt_NOMER_SEEK->clear();
    current.WagonNumberFilter.clear();
    current.WagonTypeMode = Module1::WagonTypePick::WagonDialog;
    // The state is what listQuery() reads; the box filled below only displays it, so both have to
    // be set.
    current.WagonActiveFilter = Active;
    // addItems() appends, so without clearing a second load would list the four items twice.
    m_ui->Combo_ACTIVE->clear();
    m_ui->Combo_ACTIVE->addItems(filterItems());
    showFilter(Active);
}

void Form_WAGONS::showFilter(qint16 filter)
{
    // Filter values start at 1 and box indexes at 0, so Active, 2, selects index 1. QComboBox
    // emits activated only for a user's choice, so this call does not run chooseFilter() and
    // causes no refresh.
    m_ui->Combo_ACTIVE->setCurrentIndex(filter - 1);
}

std::optional<exchange::Catalog> Form_WAGONS::importCatalog() const
{
    return exchange::Catalog::Wagons;
}

QList<ui::ListColumn> Form_WAGONS::columns() const
{
    return ui::listColumns(columnTable);
}

ui::ListQuery Form_WAGONS::listQuery() const
{
    const QString view = u"dbo.V_WAGONS"_s;
    const Module1& current = state();
    switch (current.WagonActiveFilter) {
    case Active:
        return { view, u" Where (W_KEY_ACTIVE = 1)"_s, {} };
    case Blocked:
        return { view, u" Where (W_KEY_ACTIVE = 0)"_s, {} };
    case ByNumber:
        return { view, u" WHERE "_s + db::prefixCondition(u"W_NOMER"_s), db::prefixParams(current.WagonNumberFilter) };
    // All, and a value outside Filter, list the view without a condition.
    default:
        return { view, {}, {} };
    }
}

void Form_WAGONS::afterRefresh()
{
    // The typed number survives a refresh only while it is the filter, so the box never shows a
    // number that the listed rows ignore.
    if (state().WagonActiveFilter != ByNumber) {
        m_ui->Txt_NOMER_SEEK->clear();
        state().WagonNumberFilter.clear();
    }
}

void Form_WAGONS::storeCurrentRow(const db::Row* row)
{
    WagonRecord& record = state().CurrentWagon;
    // Reset before the null check, so that without a row nothing of the previous car remains in
    // the record.
    record = {};
    if (!row)
        return;
    record.W_NOMER = row->text(Number);
    record.WT_CODE = row->text(TypeCode);
    record.W_EMPTY_W = row->number(Empty);
    record.W_MAX_W = row->number(MaxWeight);
    record.W_LOAD_W = row->number(LoadWeight);
    record.W_LOAD_VOL = row->number(LoadVolume);
    record.W_VOLUME = row->number(Volume);
    record.W_SIZE = row->int16(Size);
    record.W_KEY = row->text(Key);
    record.W_COMMENT = row->text(Comment);
    record.W_ID = row->int32(Id);
    record.W_TYPE_ID = row->int32(TypeId);
    record.W_PASS_NOMER = row->text(PassNumber);
    record.W_ZEUGN_NOMER = row->text(CertificateNumber);
    record.W_KEY_ACTIVE = row->flag(KeyActive);
}

void Form_WAGONS::updateRowControls(bool hasRow)
{
    // Relies on storeCurrentRow() having already run for the same row. The record is also reset
    // when there is no row, which is why hasRow is tested together with the flag.
    const bool blocked = state().CurrentWagon.W_KEY_ACTIVE == core::heldBlocked;
    controls().update->setEnabled(hasRow && changesAllowed());
    // An active car cannot be deleted.
    controls().remove->setEnabled(hasRow && changesAllowed() && blocked);
    m_ui->Txt_NOMER_SEEK->setEnabled(hasRow);
}

void Form_WAGONS::chooseFilter(int index)
{
    Module1& current = state();
    const qint16 filter = core::shownItemNumber(filterItems(), m_ui->Combo_ACTIVE->itemText(index));
    // 0 is no Filter value and is ignored. Choosing the subset already shown does nothing, except
    // for ByNumber, which reloads with whatever WagonNumberFilter holds, not with the text now in
    // the box.
    if (filter == 0 || (filter != ByNumber && filter == current.WagonActiveFilter))
        return;
    current.WagonActiveFilter = filter;
    refresh();
}

void Form_WAGONS::searchNumber()
{
    Module1& current = state();
    current.WagonNumberFilter = core::trimSpaces(m_ui->Txt_NOMER_SEEK->text());
    if (!current.WagonNumberFilter.isEmpty()) {
        showFilter(ByNumber);
        // Must be set before refresh(), because listQuery() takes both the subset and the number
        // from the state.
        current.WagonActiveFilter = ByNumber;
        refresh();
        return;
    }
    // Enter in an empty box widens the list to all cars, blocked ones included, and does not
    // return to the active ones. If all are already listed, the reload is skipped.
    showFilter(All);
    if (current.WagonActiveFilter != All) {
        current.WagonActiveFilter = All;
        refresh();
    }
}

ui::ProcedureCall Form_WAGONS::deleteCall() const
{
    return { u"Proc_Del_WAGON"_s, { state().CurrentWagon.W_ID, state().UserId } };
}

ui::EditDialog* Form_WAGONS::makeDialog(Module1::DialogMode mode)
{
    return new Form_Ins_Upd_Wagons(*this, mode);
}

bool Form_WAGONS::pick(const db::Row& row)
{
    const std::optional<ui::PickTarget> target = ui::operationTarget(state().WagonsMode);
    if (!target)
        return false;
    // A missing receiver does not change the result: once a target exists, pick() returns true.
    if (auto* receiver = context().pickTargets.receiver<ui::WagonReceiver>(*target)) {
        // The values are matched by position and are all texts, so swapping volume and weight
        // would still compile.
        receiver->receiveWagon({
            QString::number(row.int32(Id)),
            row.text(Number),
            row.text(TypeCode),
            core::trimmedNumberText(row.number(LoadVolume)),
            core::trimmedNumberText(row.number(LoadWeight)),
        });
    }
    return true;
}
