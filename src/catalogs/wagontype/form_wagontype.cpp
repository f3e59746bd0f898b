#include "form_wagontype.h"

#include "ui_form_wagontype.h"

#include "catalogs/wagontype/form_ins_upd_wagontype.h"
#include "core/numbers.h"
#include "core/wagon_size.h"
#include "db/values.h"
#include "module1/module1.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The list's column positions.
enum Column { Name, Code, LoadVolume, Volume, Empty, MaxWeight, LoadWeight, Size, Id };

constexpr qint16 pickForWagonDialog = 2;

} // namespace

Form_WagonType::Form_WagonType(ui::AppContext& context, QWidget* parent)
    : ui::CatalogWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_WagonType>())
{
    m_ui->setupUi(this);
    setUpCatalog({ m_ui->DataGrid_WagonType, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete });
    connect(m_ui->Txt_CODE_SEEK, &QLineEdit::returnPressed, this, &Form_WagonType::searchCode);
    connect(m_ui->Comm_Select, &QPushButton::clicked, this, &Form_WagonType::choose);
}

Form_WagonType::~Form_WagonType() = default;

ui::ListQuery Form_WagonType::listQuery() const
{
    return { u"SELECT WT_NAME, WT_CODE, WT_LOADVOL, WT_VOLUME, WT_EMPTY, WT_MAXW, WT_LOADW, WT_SIZE, WT_ID "
             "FROM dbo.V_WAGONTYPE"_s,
        {} };
}

QList<ui::GridColumn> Form_WagonType::columns() const
{
    return {
        { u"Название"_s, 2500, Qt::AlignLeft },
        { u"Код"_s, 1000, Qt::AlignHCenter },
        { u"Объем взлива, м3"_s, 2500, Qt::AlignRight },
        { u"Объем цистерны, м3"_s, 2800, Qt::AlignRight },
        { u"Вес тары, кг"_s, 1600, Qt::AlignRight },
        { u"Макс.вес брутто, кг"_s, 2500, Qt::AlignRight },
        { u"Макс.вес нетто, кг"_s, 2500, Qt::AlignRight },
        { u"Размер"_s, 1000, Qt::AlignRight },
        { QString(), 0, Qt::AlignLeft },
    };
}

void Form_WagonType::prepareLoad()
{
    m_ui->Txt_CODE_SEEK->clear();
    const bool picker = module1().WagonTypeMode == pickForWagonDialog;
    m_ui->Comm_Select->setVisible(picker);
    m_ui->Comm_Select->setEnabled(picker);
}

void Form_WagonType::afterRefresh()
{
    m_ui->Txt_CODE_SEEK->clear();
}

void Form_WagonType::storeCurrentRow(const QVariantList* row)
{
    WagonTypeRecord& record = module1().CurrentWagonType;
    record = {};
    if (!row)
        return;
    record.WT_NAME = db::text(row->at(Name));
    record.WT_CODE = db::text(row->at(Code));
    record.WT_LOADVOL = db::number(row->at(LoadVolume));
    record.WT_VOLUME = db::number(row->at(Volume));
    record.WT_EMPTY = db::number(row->at(Empty));
    record.WT_MAXW = db::number(row->at(MaxWeight));
    record.WT_LOADW = db::number(row->at(LoadWeight));
    record.WT_SIZE = db::number(row->at(Size));
    record.WT_ID = db::int32(row->at(Id));
}

void Form_WagonType::updateRowControls(bool hasRow)
{
    ui::CatalogWindow::updateRowControls(hasRow);
    m_ui->Txt_CODE_SEEK->setEnabled(hasRow);
}

ui::ProcedureCall Form_WagonType::deleteCall() const
{
    return { u"Proc_Del_WAGONTYPE"_s, { module1().CurrentWagonType.WT_ID, module1().UserId } };
}

ui::CatalogDialog* Form_WagonType::makeDialog()
{
    return new Form_Ins_Upd_WagonType(*this);
}

void Form_WagonType::searchCode()
{
    quickSearch(m_ui->Txt_CODE_SEEK->text(), u"Указанный тип вагона не найден!"_s);
}

bool Form_WagonType::pick(const QVariantList& row)
{
    if (module1().WagonTypeMode != pickForWagonDialog)
        return false;
    auto* receiver = context().pickTargets.receiver<ui::WagonTypeReceiver>(ui::PickTarget::WagonDialog);
    if (receiver) {
        receiver->receiveWagonType({
            db::text(row.at(Code)),
            QString::number(db::int32(row.at(Id))),
            core::trimmedNumberText(db::number(row.at(Empty))),
            core::trimmedNumberText(db::number(row.at(LoadWeight))),
            core::trimmedNumberText(db::number(row.at(MaxWeight))),
            core::trimmedNumberText(db::number(row.at(Volume))),
            core::trimmedNumberText(db::number(row.at(LoadVolume))),
            core::pickedSizeIsEightAxle(db::number(row.at(Size))),
        });
    }
    return true;
}
