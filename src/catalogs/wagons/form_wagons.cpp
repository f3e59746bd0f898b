#include "form_wagons.h"

#include "ui_form_wagons.h"

#include "catalogs/wagons/form_ins_upd_wagons.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/values.h"
#include "module1/module1.h"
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

// The subsets of the list, as WagonActiveFilter holds them.
enum Filter : qint16 { All = 1, Active = 2, Blocked = 3, ByNumber = 4 };

const QStringList& filterItems()
{
    static const QStringList items { u"Все записи"_s, u"Активные"_s, u"Блокированные"_s, u"по номеру вагона"_s };
    return items;
}

constexpr qint16 wagonTypesPickForWagonDialog = 2;
constexpr qint16 wagonTypesBrowse = 1;

} // namespace

Form_WAGONS::Form_WAGONS(ui::AppContext& context, QWidget* parent)
    : ui::CatalogWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_WAGONS>())
{
    m_ui->setupUi(this);
    setUpCatalog({ m_ui->DataGrid_Wagons, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete });
    ui::KeyFilter::digitsAndEnter(m_ui->Txt_NOMER_SEEK);
    connect(m_ui->Txt_NOMER_SEEK, &QLineEdit::returnPressed, this, &Form_WAGONS::searchNumber);
    connect(m_ui->Combo_ACTIVE, &QComboBox::activated, this, &Form_WAGONS::chooseFilter);
}

Form_WAGONS::~Form_WAGONS() = default;

void Form_WAGONS::closing()
{
    module1().WagonTypeMode = wagonTypesBrowse;
}

void Form_WAGONS::prepareLoad()
{
    Module1& state = module1();
    m_ui->Txt_NOMER_SEEK->clear();
    state.WagonNumberFilter.clear();
    state.WagonTypeMode = wagonTypesPickForWagonDialog;
    state.WagonActiveFilter = Active;
    m_ui->Combo_ACTIVE->clear();
    m_ui->Combo_ACTIVE->addItems(filterItems());
    showFilter(Active);
}

void Form_WAGONS::showFilter(qint16 filter)
{
    m_ui->Combo_ACTIVE->setCurrentIndex(filter - 1);
}

ui::ListQuery Form_WAGONS::listQuery() const
{
    const QString select = u"SELECT W_NOMER, WT_CODE, W_EMPTY_W, W_MAX_W, W_LOAD_W, W_LOAD_VOL, W_VOLUME, W_SIZE, "
                           "W_KEY, W_COMMENT, W_ID, W_TYPE_ID, W_PASS_NOMER, W_ZEUGN_NOMER, W_KEY_ACTIVE "
                           "FROM dbo.V_WAGONS"_s;
    const Module1& state = module1();
    switch (state.WagonActiveFilter) {
    case Active:
        return { select + u" Where (W_KEY_ACTIVE = 1)"_s, {} };
    case Blocked:
        return { select + u" Where (W_KEY_ACTIVE = 0)"_s, {} };
    case ByNumber:
        return { select + u" WHERE LEFT(W_NOMER, ?) = ?"_s,
            { qint32(state.WagonNumberFilter.size()), state.WagonNumberFilter } };
    default:
        return { select, {} };
    }
}

QList<ui::GridColumn> Form_WAGONS::columns() const
{
    return {
        { u"№ цистерны"_s, 1500, Qt::AlignHCenter },
        { u"Тип"_s, 700, Qt::AlignHCenter },
        { u"Вес тары, кг"_s, 1700, Qt::AlignRight },
        { u"Макс.вес брутто, кг"_s, 2100, Qt::AlignRight },
        { u"Макс.вес нетто, кг"_s, 2000, Qt::AlignRight },
        { u"Объем взлива, м3"_s, 2000, Qt::AlignRight },
        { u"Объем цистерны, м3"_s, 2000, Qt::AlignRight },
        { u"Размер"_s, 1000, Qt::AlignHCenter },
        { u"Блокировка"_s, 1600, Qt::AlignHCenter },
        { u"Комментарий"_s, 3000, Qt::AlignLeft },
        { QString(), 0, Qt::AlignLeft },
        { QString(), 0, Qt::AlignLeft },
        { QString(), 0, Qt::AlignLeft },
        { QString(), 0, Qt::AlignLeft },
        { QString(), 0, Qt::AlignLeft },
    };
}

void Form_WAGONS::afterRefresh()
{
    if (module1().WagonActiveFilter != ByNumber) {
        m_ui->Txt_NOMER_SEEK->clear();
        module1().WagonNumberFilter.clear();
    }
}

void Form_WAGONS::storeCurrentRow(const QVariantList* row)
{
    WagonRecord& record = module1().CurrentWagon;
    record = {};
    if (!row)
        return;
    record.W_NOMER = db::text(row->at(Number));
    record.WT_CODE = db::text(row->at(TypeCode));
    record.W_EMPTY_W = db::number(row->at(Empty));
    record.W_MAX_W = db::number(row->at(MaxWeight));
    record.W_LOAD_W = db::number(row->at(LoadWeight));
    record.W_LOAD_VOL = db::number(row->at(LoadVolume));
    record.W_VOLUME = db::number(row->at(Volume));
    record.W_SIZE = db::int16(row->at(Size));
    record.W_KEY = db::text(row->at(Key));
    record.W_COMMENT = db::text(row->at(Comment));
    record.W_ID = db::int32(row->at(Id));
    record.W_TYPE_ID = db::int32(row->at(TypeId));
    record.W_PASS_NOMER = db::text(row->at(PassNumber));
    record.W_ZEUGN_NOMER = db::text(row->at(CertificateNumber));
    record.W_KEY_ACTIVE = db::flag(row->at(KeyActive));
}

void Form_WAGONS::updateRowControls(bool hasRow)
{
    const bool blocked = module1().CurrentWagon.W_KEY_ACTIVE == 0;
    controls().update->setEnabled(hasRow && changesAllowed());
    // An active car cannot be deleted.
    controls().remove->setEnabled(hasRow && changesAllowed() && blocked);
    m_ui->Txt_NOMER_SEEK->setEnabled(hasRow);
}

void Form_WAGONS::chooseFilter(int index)
{
    Module1& state = module1();
    const QString chosen = core::trimSpaces(m_ui->Combo_ACTIVE->itemText(index));
    const qint16 filter = qint16(filterItems().indexOf(chosen) + 1);
    if (filter == 0 || (filter != ByNumber && filter == state.WagonActiveFilter))
        return;
    state.WagonActiveFilter = filter;
    refresh();
}

void Form_WAGONS::searchNumber()
{
    Module1& state = module1();
    state.WagonNumberFilter = core::trimSpaces(m_ui->Txt_NOMER_SEEK->text());
    if (!state.WagonNumberFilter.isEmpty()) {
        showFilter(ByNumber);
        state.WagonActiveFilter = ByNumber;
        refresh();
        return;
    }
    showFilter(All);
    if (state.WagonActiveFilter != All) {
        state.WagonActiveFilter = All;
        refresh();
    }
}

ui::ProcedureCall Form_WAGONS::deleteCall() const
{
    return { u"Proc_Del_WAGON"_s, { module1().CurrentWagon.W_ID, module1().UserId } };
}

ui::CatalogDialog* Form_WAGONS::makeDialog()
{
    return new Form_Ins_Upd_Wagons(*this);
}

bool Form_WAGONS::pick(const QVariantList& row)
{
    const std::optional<ui::PickTarget> target = ui::operationTarget(module1().WagonsMode);
    if (!target)
        return false;
    if (auto* receiver = context().pickTargets.receiver<ui::WagonReceiver>(*target)) {
        receiver->receiveWagon({
            QString::number(db::int32(row.at(Id))),
            db::text(row.at(Number)),
            db::text(row.at(TypeCode)),
            core::trimmedNumberText(db::number(row.at(LoadVolume))),
            core::trimmedNumberText(db::number(row.at(LoadWeight))),
        });
    }
    return true;
}
