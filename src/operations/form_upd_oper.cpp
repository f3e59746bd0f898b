#include "form_upd_oper.h"

#include "ui_form_upd_oper.h"
#include "ui_operation_frame.h"

#include "core/load_state.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/query.h"
#include "db/row.h"
#include "history/form_oper_history.h"
#include "operations/form_opers.h"
#include "operations/temperature_window.h"
#include "ui/key_filter.h"
#include "ui/list_columns.h"
#include "ui/messages.h"
#include "ui/operation_list_columns.h"
#include "ui/shipped_deviation_label.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The columns of dbo.V_Upd_OPER, in the order they are read.
enum Column {
    Id,
    WagonId,
    ChargeId,
    OrderId,
    Number,
    Track,
    Route,
    PresetMass,
    EmptyReal,
    TemperSet,
    DensitySet,
    DispoDate,
    DispoUserId,
    IsActive,
    LoadState,
    Error,
    StartTime,
    EndTime,
    TemperLoad,
    DensityLoad,
    MassaShip,
    VolumShip,
    MassaDelta,
    VolumDelta,
    SealTypeId,
    SealNumber,
    SealNumber2,
    LevelPos,
    WagonNumber,
    WagonTypeCode,
    WagonEmpty,
    WagonLoadVolume,
    WagonLoadMass,
    ChargeNumber,
    ProductName,
    OrderNumber,
    SealTypeName,
    UserDispo,
    UserLoad,
    Density15,
    TankNumber
};

// What the query selects and how each column is read; a result of other
// columns is reported instead of being misread.
const QList<ui::ListColumn>& viewColumns()
{
    using ui::Reads;
    auto column = [](const QString& field, Reads reads) {
        return ui::ListColumn { field, {}, 0, Qt::AlignLeft, reads };
    };
    static const QList<ui::ListColumn> columns {
        column(u"OP_ID"_s, Reads::Integer),
        column(u"OP_WAGON_ID"_s, Reads::Integer),
        column(u"OP_CHARGE_ID"_s, Reads::Integer),
        column(u"OP_ORDER_ID"_s, Reads::Integer),
        column(u"OP_NOMER"_s, Reads::Integer),
        column(u"OP_TRACK_NOMER"_s, Reads::Number),
        column(u"OP_RASCH_NOMER"_s, Reads::Number),
        column(u"OP_MASSA_PRESET"_s, Reads::Number),
        column(u"OP_EMPTY_REAL"_s, Reads::Number),
        column(u"OP_TEMPER_SET"_s, Reads::Number),
        column(u"OP_DENSITY_SET"_s, Reads::Number),
        column(u"OP_DISPO_DATE"_s, Reads::DateTime),
        column(u"OP_DISPO_USER_ID"_s, Reads::Integer),
        column(u"OP_IS_ACTIVE"_s, Reads::Flag),
        column(u"OP_LSTATE"_s, Reads::Number),
        column(u"OP_ERROR"_s, Reads::Number),
        column(u"OP_START_TIME"_s, Reads::DateTime),
        column(u"OP_END_TIME"_s, Reads::DateTime),
        column(u"OP_TEMPER_LOAD"_s, Reads::Number),
        column(u"OP_DENSITY_LOAD"_s, Reads::Number),
        column(u"OP_MASSA_SHIP"_s, Reads::Number),
        column(u"OP_VOLUM_SHIP"_s, Reads::Number),
        column(u"OP_MASSA_DELTA"_s, Reads::Number),
        column(u"OP_VOLUM_DELTA"_s, Reads::Number),
        column(u"OP_SEALTYPE_ID"_s, Reads::Integer),
        column(u"OP_SEAL_NOMER"_s, Reads::Text),
        column(u"OP_SEAL_NOMER2"_s, Reads::Text),
        column(u"OP_LEVEL_POS"_s, Reads::Number),
        column(u"W_NOMER"_s, Reads::Text),
        column(u"WT_CODE"_s, Reads::Text),
        column(u"W_EMPTY_W"_s, Reads::Number),
        column(u"W_LOAD_VOL"_s, Reads::Number),
        column(u"W_LOAD_W"_s, Reads::Number),
        column(u"CH_NOMER"_s, Reads::Text),
        column(u"P_NAME"_s, Reads::Text),
        column(u"OD_ORDER_NOMER"_s, Reads::Text),
        column(u"ST_NAME"_s, Reads::Text),
        column(u"USER_DS"_s, Reads::Text),
        column(u"USER_LD"_s, Reads::Text),
        column(u"CH_DENSITY15"_s, Reads::Number),
        column(u"T_NOMER"_s, Reads::Number),
    };
    return columns;
}

// A number as the dialog shows it; nothing for an empty column.
QString numberCell(const db::Row& row, int column)
{
    return row.isNull(column) ? QString() : core::trimmedNumberText(row.number(column));
}

QString dateTimeCell(const db::Row& row, int column)
{
    return row.isNull(column) ? QString() : row.dateTime(column).toString(u"dd.MM.yyyy HH:mm:ss"_s);
}

} // namespace

Form_Upd_OPER::Form_Upd_OPER(Form_OPERS& list, qint32 id)
    : OperationDialog(list, 2, u"Редактирование заказа"_s, ui::PickTarget::EditOperation)
    , m_ui(std::make_unique<Ui::Form_Upd_OPER>())
    , m_id(id)
{
    m_ui->setupUi(this);
    for (QLineEdit* box : { m_ui->Txt_EMPTY_REAL, m_ui->Txt_MASSA_SHIP, m_ui->Txt_VOLUME_SHIP, m_ui->Txt_TEMPER_AVER,
             m_ui->Txt_DENSITY_AVER, m_ui->Txt_LEVEL_POS, m_ui->Txt_MASSA_DELTA, m_ui->Txt_VOLUME_DELTA,
             m_ui->Txt_ERROR })
        ui::KeyFilter::measure(box);
    setUpOperationDialog(m_ui->Frame1, m_ui->Comm_Save, m_ui->Comm_Exit);
    connect(m_ui->Comm_History, &QPushButton::clicked, this,
        [this] { openOperationHistory(this, context(), m_id, m_number); });
    for (QLineEdit* box : { frame().Txt_MASSA_PRESET, m_ui->Txt_END_TIME, m_ui->Txt_MASSA_SHIP, m_ui->Txt_MASSA_DELTA })
        connect(box, &QLineEdit::textChanged, this, &Form_Upd_OPER::showShippedDeviation);
}

Form_Upd_OPER::~Form_Upd_OPER() = default;

void Form_Upd_OPER::fillForEdit()
{
    fillTrackAndRoute();
    m_ui->Combo_LSTATE->clear();
    m_ui->Combo_LSTATE->addItems(core::loadStateNames());

    const db::QueryResult result
        = ui::selectDeclared(list().connection(), viewColumns(), u"dbo.V_Upd_OPER WHERE OP_ID = ?"_s, { m_id });
    if (!result.ok) {
        // Over the list: the dialog is not shown yet, and will not be.
        context().messages.warn(&list(), ui::titles::attention(), result.error);
        refuseToOpen();
        return;
    }
    // Deleted meanwhile: nothing to show.
    if (result.rows.rowCount() == 0) {
        refuseToOpen();
        return;
    }
    const db::Row row(result.rows, 0);
    m_number = row.int32(Number);
    m_shippedTolerance = ui::shippedTolerancePercent(list().connection());
    Ui::OperationFrame& f = frame();
    f.Txt_OP_WAGON_ID->setText(QString::number(row.int32(WagonId)));
    f.Txt_OP_CHARGE_ID->setText(QString::number(row.int32(ChargeId)));
    f.Txt_OP_ORDER_ID->setText(QString::number(row.int32(OrderId)));
    f.Txt_OP_SEALTYPE_ID->setText(QString::number(row.int32(SealTypeId)));
    f.Txt_W_NOMER->setText(row.text(WagonNumber));
    f.Txt_WAGON_TYPE->setText(row.text(WagonTypeCode));
    f.Txt_W_LOAD_VOL->setText(numberCell(row, WagonLoadVolume));
    f.Txt_W_LOAD_MASS->setText(numberCell(row, WagonLoadMass));
    f.Txt_CH_NOMER->setText(row.text(ChargeNumber));
    f.Txt_P_NAME->setText(row.text(ProductName));
    f.Txt_TANK_NOMER->setText(numberCell(row, TankNumber));
    f.Txt_DENSITY15->setText(numberCell(row, Density15));
    f.Txt_MASSA_PRESET->setText(numberCell(row, PresetMass));
    f.Txt_DENSITY_SET->setText(numberCell(row, DensitySet));
    f.Txt_TEMPER_SET->setText(numberCell(row, TemperSet));
    f.Txt_ORDER_NOMER->setText(row.text(OrderNumber));
    f.Txt_SealType->setText(row.text(SealTypeName));
    f.Txt_SEAL_NOMER->setText(row.text(SealNumber));
    f.Txt_SEAL_NOMER2->setText(row.text(SealNumber2));
    m_ui->Txt_DISPO_USER->setText(QString::number(row.int32(DispoUserId)));
    f.Check_Active->setChecked(row.flag(IsActive) != 0);
    f.Combo_TRACK->setCurrentText(QString::number(row.int32(Track)));
    f.Combo_RASCH_NOMER->setCurrentText(QString::number(row.int32(Route)));
    m_ui->Combo_LSTATE->setCurrentIndex(-1);
    m_ui->Combo_LSTATE->setCurrentText(core::loadStateName(row.int32(LoadState)));

    m_ui->Txt_START_TIME->setText(dateTimeCell(row, StartTime));
    m_ui->Txt_END_TIME->setText(dateTimeCell(row, EndTime));
    m_ui->Txt_EMPTY_REAL->setText(numberCell(row, EmptyReal));
    m_ui->Txt_MASSA_SHIP->setText(numberCell(row, MassaShip));
    m_ui->Txt_VOLUME_SHIP->setText(numberCell(row, VolumShip));
    m_ui->Txt_TEMPER_AVER->setText(numberCell(row, TemperLoad));
    m_ui->Txt_DENSITY_AVER->setText(numberCell(row, DensityLoad));
    m_ui->Txt_LEVEL_POS->setText(numberCell(row, LevelPos));
    m_ui->Txt_MASSA_DELTA->setText(numberCell(row, MassaDelta));
    m_ui->Txt_VOLUME_DELTA->setText(numberCell(row, VolumDelta));
    m_ui->Txt_ERROR->setText(numberCell(row, Error));
}

// The net mass as the documents take it: shipped with its correction, once
// the loading has ended.
void Form_Upd_OPER::showShippedDeviation()
{
    const bool shipped
        = !m_ui->Txt_END_TIME->text().isEmpty() && !core::trimSpaces(m_ui->Txt_MASSA_SHIP->text()).isEmpty();
    const std::optional<double> net
        = shipped ? std::optional(number(m_ui->Txt_MASSA_SHIP) + number(m_ui->Txt_MASSA_DELTA)) : std::nullopt;
    ui::showShippedDeviation(m_ui->Label_MASSA_DIFF, number(frame().Txt_MASSA_PRESET), net, m_shippedTolerance);
}

QString Form_Upd_OPER::validationMessage() const
{
    const QString refusal = OperationDialog::validationMessage();
    if (!refusal.isEmpty())
        return refusal;
    const std::pair<const QLineEdit*, QString> measures[] = { { m_ui->Txt_EMPTY_REAL, u"Тара [кг]"_s },
        { m_ui->Txt_MASSA_SHIP, u"Отгружено [кг]"_s }, { m_ui->Txt_VOLUME_SHIP, u"Отгружено [м3]"_s },
        { m_ui->Txt_TEMPER_AVER, u"Усредненная температура [гр.С]"_s },
        { m_ui->Txt_DENSITY_AVER, u"Усредненная плотность [кг/куб.м]"_s },
        { m_ui->Txt_MASSA_DELTA, u"Корректировка массы [кг]"_s },
        { m_ui->Txt_VOLUME_DELTA, u"Корректировка объема [м3]"_s } };
    for (const auto& [box, caption] : measures) {
        if (const QString problem = core::exactMeasureProblem(box->text(), caption); !problem.isEmpty())
            return problem;
    }
    if (!core::int16Entry(m_ui->Txt_ERROR->text()))
        return core::int16RangeMessage(u"Ошибка"_s);
    return {};
}

bool Form_Upd_OPER::keepsInputAfterRefusal() const
{
    // A state named by none of the six names goes as 0.
    return OperationDialog::keepsInputAfterRefusal()
        || !core::loadStateFromName(core::trimSpaces(m_ui->Combo_LSTATE->currentText()));
}

ui::ProcedureCall Form_Upd_OPER::saveCall() const
{
    const Ui::OperationFrame& f = frame();
    const std::optional<core::LoadState> loadState
        = core::loadStateFromName(core::trimSpaces(m_ui->Combo_LSTATE->currentText()));
    return { u"Proc_Upd_OPERATION"_s,
        {
            m_id,
            identifier(f.Txt_OP_WAGON_ID),
            identifier(f.Txt_OP_CHARGE_ID),
            identifier(f.Txt_OP_ORDER_ID),
            track(),
            route(),
            number(f.Txt_MASSA_PRESET),
            number(m_ui->Txt_EMPTY_REAL),
            number(f.Txt_TEMPER_SET),
            identifier(m_ui->Txt_DISPO_USER),
            number(f.Txt_DENSITY_SET),
            activeFlag(),
            qint16(loadState ? qint16(*loadState) : 0),
            core::int16Entry(m_ui->Txt_ERROR->text()).value_or(0),
            number(m_ui->Txt_TEMPER_AVER),
            number(m_ui->Txt_DENSITY_AVER),
            number(m_ui->Txt_MASSA_SHIP),
            number(m_ui->Txt_VOLUME_SHIP),
            number(m_ui->Txt_MASSA_DELTA),
            number(m_ui->Txt_VOLUME_DELTA),
            identifier(f.Txt_OP_SEALTYPE_ID),
            core::trimSpaces(f.Txt_SEAL_NOMER->text()),
            core::trimSpaces(f.Txt_SEAL_NOMER2->text()),
            0.0, // the filling level is for information only
            state().UserId,
            sealReuseConfirmed(),
        } };
}

ui::ListPosition Form_Upd_OPER::positionAfterSave() const
{
    return ui::ListPosition::identifier(ui::operation_list::Id, m_id);
}

TemperatureWindow* Form_Upd_OPER::makeTemperatureWindow(QLineEdit* temperature)
{
    return new Form_Temper2(temperature, this);
}
