/*
 * Loads one operation by its identifier into the shared frame and the dialog's own boxes, and
 * sends the edited values back through the update procedure. The boxes hold the working copy: the
 * checks, the deviation label and saveCall() read their texts, not the row once loaded. Beside
 * them the dialog keeps the operation number for the history window, the tolerance for the label
 * and the row version that goes back with the save.
 */
#include "form_upd_oper.h"

#include "ui_form_upd_oper.h"
#include "ui_operation_frame.h"

#include "core/load_state.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/query.h"
#include "db/row.h"
#include "history/form_oper_history.h"
#include "operation_views/operation_details.h"
#include "operation_views/operation_list_columns.h"
#include "operations/temperature_window.h"
#include "ui/key_filter.h"
#include "ui/messages.h"
#include "ui/shipped_deviation_label.h"

using namespace Qt::Literals::StringLiterals;
using enum operation_views::details::Column;

namespace {

// A number as the dialog shows it; nothing for an empty column.
QString numberCell(const db::Row& row, int column)
{
    // Keeps NULL apart from zero: NULL leaves the box empty, while a stored 0 is formatted like
    // other numbers.
    return row.isNull(column) ? QString() : core::trimmedNumberText(row.number(column));
}

QString dateTimeCell(const db::Row& row, int column)
{
    return row.isNull(column) ? QString() : row.dateTime(column).toString(u"dd.MM.yyyy HH:mm:ss"_s);
}

} // namespace

Form_Upd_OPER::Form_Upd_OPER(ui::ListWindow& list, qint32 id)
    : OperationDialog(list, Module1::DialogMode::Edit, u"Редактирование заказа"_s, ui::PickTarget::EditOperation)
    , m_ui(std::make_unique<Ui::Form_Upd_OPER>())
    , m_id(id)
{
    m_ui->setupUi(this);
    for (QLineEdit* box : { m_ui->Txt_EMPTY_REAL, m_ui->Txt_MASSA_SHIP, m_ui->Txt_VOLUME_SHIP, m_ui->Txt_TEMPER_AVER,
             m_ui->Txt_DENSITY_AVER, m_ui->Txt_LEVEL_POS, m_ui->Txt_MASSA_DELTA, m_ui->Txt_VOLUME_DELTA,
             m_ui->Txt_ERROR })
        ui::KeyFilter::measure(box);
    setUpOperationDialog(m_ui->Frame1, m_ui->Comm_Save, m_ui->Comm_Exit);
    // The lambda reads m_number at the click, by which time fillForEdit() has set it; at this
    // point the row has not been read.
    connect(m_ui->Comm_History, &QPushButton::clicked, this,
        [this] { openOperationHistory(this, context(), m_id, m_number); });
    // The label depends on these four texts. Setting them from code emits textChanged too, so
    // loading the operation brings the label up to date without a call of its own.
    for (QLineEdit* box : { frame().Txt_MASSA_PRESET, m_ui->Txt_END_TIME, m_ui->Txt_MASSA_SHIP, m_ui->Txt_MASSA_DELTA })
        connect(box, &QLineEdit::textChanged, this, &Form_Upd_OPER::showShippedDeviation);
}

Form_Upd_OPER::~Form_Upd_OPER() = default;

void Form_Upd_OPER::fillForEdit()
{
    // The choices have to be there before setCurrentText() further down can select among them.
    fillTrackAndRoute();
    m_ui->Combo_LSTATE->clear();
    m_ui->Combo_LSTATE->addItems(core::loadStateNames());

    // The operation's details, then the version of its row.
    static const QList<ui::ListColumn> columns = operation_views::details::columns()
        + QList<ui::ListColumn> { { u"OP_ROW_VERSION"_s, {}, 0, Qt::AlignLeft, ui::Reads::Text } };
    // Selecting by the declared columns lets the enumerators serve as positions in the row; the
    // version is appended behind them so that it shifts none.
    const db::QueryResult result
        = ui::selectDeclared(list().connection(), columns, u"dbo.V_Upd_OPER WHERE OP_ID = ?"_s, { m_id });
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
    // The version has no enumerator and is found as the last column: with the 41 declared details
    // at 0 to 40 it stands at 41.
    m_rowVersion = row.text(int(columns.size()) - 1);
    // Must be known before the boxes are filled, because their textChanged signals already run
    // showShippedDeviation(), which compares against it.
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
    // The creator's identifier is kept in a box because saveCall() reads it back from there.
    m_ui->Txt_DISPO_USER->setText(QString::number(row.int32(DispoUserId)));
    f.Check_Active->setChecked(row.flag(IsActive) != 0);
    f.Combo_TRACK->setCurrentText(QString::number(row.int32(Track)));
    f.Combo_RASCH_NOMER->setCurrentText(QString::number(row.int32(Route)));
    // Adding the names selected the first of them. Without this reset, a state that matches no
    // name could go on being shown as that first one.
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
    const bool ended
        = !m_ui->Txt_END_TIME->text().isEmpty() && !core::trimSpaces(m_ui->Txt_MASSA_SHIP->text()).isEmpty();
    // An empty optional keeps a loading that has not ended apart from one that shipped 0 kg.
    const std::optional<double> shipped = ended ? std::optional(number(m_ui->Txt_MASSA_SHIP)) : std::nullopt;
    ui::showShippedDeviation(m_ui->Label_MASSA_DIFF, number(frame().Txt_MASSA_PRESET), shipped,
        number(m_ui->Txt_MASSA_DELTA), m_shippedTolerance);
}

QString Form_Upd_OPER::validationMessage() const
{
    // The shared checks come first and the first problem found is the one reported, so the user
    // sees a single message at a time.
    const QString refusal = OperationDialog::validationMessage();
    if (!refusal.isEmpty())
        return refusal;
    // The filling level is left out because saveCall() sends a constant for it, and the error
    // number is checked separately below as a 16-bit integer.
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
    // A number that 16 bits cannot hold, such as 40000, has to be refused here; in saveCall() the
    // value_or(0) would turn it into 0 without a word.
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
    // Parsed the same way as in keepsInputAfterRefusal(), so both agree on which texts name a
    // state; an unknown one is sent as 0.
    const std::optional<core::LoadState> loadState
        = core::loadStateFromName(core::trimSpaces(m_ui->Combo_LSTATE->currentText()));
    // Arguments go by position, with the operation first and the row version last. The version is
    // the one read by fillForEdit(), not a fresh one, so the procedure can tell whether the row
    // has changed since the dialog loaded it.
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
            m_rowVersion,
        } };
}

ui::ListPosition Form_Upd_OPER::positionAfterSave() const
{
    // The qualified name matters: a plain Id means the details column here, position 0, while the
    // list keeps its identifier at position 13.
    return ui::ListPosition::identifier(operation_views::list::Id, m_id);
}

TemperatureWindow* Form_Upd_OPER::makeTemperatureWindow(QLineEdit* temperature)
{
    return new Form_Temper2(temperature, this);
}
