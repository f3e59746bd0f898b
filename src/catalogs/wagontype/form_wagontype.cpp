/*
 * Runs the list window over dbo.V_WAGONTYPE and can hand a type to the tank-car dialog. Which role
 * it plays depends on the shared WagonTypeMode, which Form_WAGONS sets while it loads and resets
 * when it closes: prepareLoad() shows the select button by it, and pick() tests it again. The
 * query has no condition, so the code box only searches and does not narrow the list. The current
 * row is kept in state().CurrentWagonType, where deleteCall() finds the id.
 */
#include "form_wagontype.h"

#include "ui_form_wagontype.h"

#include "catalogs/wagontype/form_ins_upd_wagontype.h"
#include "core/numbers.h"
#include "core/wagon_size.h"
#include "ui/column_table.h"

using namespace Qt::Literals::StringLiterals;

namespace {

enum Column { Name, Code, LoadVolume, Volume, Empty, MaxWeight, LoadWeight, Size, Id };

using ui::Reads;

// The order must match Column, as rows are read by these positions. WT_SIZE is declared as
// Reads::Number and fetched with number() in both storeCurrentRow() and pick(), so change the
// three together; the tank-car list treats its size as an integer.
constexpr ui::ColumnSpec columnTable[] = {
    { Name, u"WT_NAME", u"Название", 2500 },
    { Code, u"WT_CODE", u"Код", 1000, Qt::AlignHCenter },
    { LoadVolume, u"WT_LOADVOL", u"Объем взлива, м3", 2500, Qt::AlignRight, Reads::Quantity },
    { Volume, u"WT_VOLUME", u"Объем цистерны, м3", 2800, Qt::AlignRight, Reads::Quantity },
    { Empty, u"WT_EMPTY", u"Вес тары, кг", 1600, Qt::AlignRight, Reads::Quantity },
    { MaxWeight, u"WT_MAXW", u"Макс.вес брутто, кг", 2500, Qt::AlignRight, Reads::Quantity },
    { LoadWeight, u"WT_LOADW", u"Макс.вес нетто, кг", 2500, Qt::AlignRight, Reads::Quantity },
    { Size, u"WT_SIZE", u"Размер", 1000, Qt::AlignRight, Reads::Number },
    { Id, u"WT_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
};
static_assert(ui::keysAreIndices(columnTable));

} // namespace

Form_WagonType::Form_WagonType(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_WagonType>())
{
    m_ui->setupUi(this);
    setUpList({ m_ui->DataGrid_WagonType, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete, m_ui->BTN_Export,
        m_ui->BTN_Import });
    connect(m_ui->Txt_CODE_SEEK, &QLineEdit::returnPressed, this, &Form_WagonType::searchCode);
    connect(m_ui->Comm_Select, &QPushButton::clicked, this, &Form_WagonType::choose);
}

Form_WagonType::~Form_WagonType() = default;

std::optional<exchange::Catalog> Form_WagonType::importCatalog() const
{
    return exchange::Catalog::WagonTypes;
}

QList<ui::ListColumn> Form_WagonType::columns() const
{
    return ui::listColumns(columnTable);
}

ui::ListQuery Form_WagonType::listQuery() const
{
    return { u"dbo.V_WAGONTYPE"_s, {}, {} };
}

int Form_WagonType::keyColumn() const
{
    return Code;
}

void Form_WagonType::prepareLoad()
{
    m_ui->Txt_CODE_SEEK->clear();
    // The button follows the mode as it stands at load time, while pick() checks the mode at the
    // moment of choosing.
    const bool picker = state().WagonTypeMode == Module1::WagonTypePick::WagonDialog;
    m_ui->Comm_Select->setVisible(picker);
    m_ui->Comm_Select->setEnabled(picker);
}

void Form_WagonType::afterRefresh()
{
    // The code is not part of the query, so it is dropped after each refresh.
    m_ui->Txt_CODE_SEEK->clear();
}

void Form_WagonType::storeCurrentRow(const db::Row* row)
{
    WagonTypeRecord& record = state().CurrentWagonType;
    // Reset first, so that without a row no id of an earlier type is left for deleteCall().
    record = {};
    if (!row)
        return;
    record.WT_NAME = row->text(Name);
    record.WT_CODE = row->text(Code);
    record.WT_LOADVOL = row->number(LoadVolume);
    record.WT_VOLUME = row->number(Volume);
    record.WT_EMPTY = row->number(Empty);
    record.WT_MAXW = row->number(MaxWeight);
    record.WT_LOADW = row->number(LoadWeight);
    record.WT_SIZE = row->number(Size);
    record.WT_ID = row->int32(Id);
}

void Form_WagonType::updateRowControls(bool hasRow)
{
    // The base class handles the common buttons and only the search box is added here, unlike
    // Form_WAGONS, which sets the buttons itself because of its rule for deleting.
    ui::ListWindow::updateRowControls(hasRow);
    m_ui->Txt_CODE_SEEK->setEnabled(hasRow);
}

ui::ProcedureCall Form_WagonType::deleteCall() const
{
    return { u"Proc_Del_WAGONTYPE"_s, { state().CurrentWagonType.WT_ID, state().UserId } };
}

ui::EditDialog* Form_WagonType::makeDialog(Module1::DialogMode mode)
{
    return new Form_Ins_Upd_WagonType(*this, mode);
}

void Form_WagonType::searchCode()
{
    quickSearch(Code, m_ui->Txt_CODE_SEEK->text(), u"Указанный тип вагона не найден!"_s);
}

bool Form_WagonType::pick(const db::Row& row)
{
    if (state().WagonTypeMode != Module1::WagonTypePick::WagonDialog)
        return false;
    auto* receiver = context().pickTargets.receiver<ui::WagonTypeReceiver>(ui::PickTarget::WagonDialog);
    if (receiver) {
        // Matched by position, and not in column order: tare, net, gross, full volume, load
        // volume. These are all texts, so a swap would compile unnoticed. The size goes over only
        // as the result of pickedSizeIsEightAxle().
        receiver->receiveWagonType({
            row.text(Code),
            QString::number(row.int32(Id)),
            core::trimmedNumberText(row.number(Empty)),
            core::trimmedNumberText(row.number(LoadWeight)),
            core::trimmedNumberText(row.number(MaxWeight)),
            core::trimmedNumberText(row.number(Volume)),
            core::trimmedNumberText(row.number(LoadVolume)),
            core::pickedSizeIsEightAxle(row.number(Size)),
        });
    }
    return true;
}
