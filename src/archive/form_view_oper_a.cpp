/*
 * Shows one archived operation in a dialog owned by the archive list. open reuses the visible view
 * window or creates one, then calls fill, which reads the row by its id and writes the fields
 * through the small formatting functions. A new window is shown only after fill has succeeded. The
 * id and number kept by fill serve the history button and let open recognise an operation that is
 * already on display.
 */
#include "form_view_oper_a.h"

#include "ui_form_view_oper_a.h"

#include "archive/form_archiv.h"
#include "core/load_state.h"
#include "core/numbers.h"
#include "db/query.h"
#include "db/row.h"
#include "history/form_oper_history.h"
#include "operation_views/operation_details.h"
#include "ui/messages.h"
#include "ui/read_only_boxes.h"
#include "ui/shipped_deviation_label.h"
#include "ui/window_registry.h"

using namespace Qt::Literals::StringLiterals;
using enum operation_views::details::Column;

namespace {

// The forms of the fields; an empty column leaves its field empty.
QString asText(const db::Row& row, int column)
{
    return row.text(column);
}

// Null is tested before the value is read, so a missing value gives an empty box and cannot be
// mistaken for a number. The three functions below do the same.
QString numberText(const db::Row& row, int column)
{
    return row.isNull(column) ? QString() : core::numberText(row.number(column));
}

QString trimmedNumberText(const db::Row& row, int column)
{
    return row.isNull(column) ? QString() : core::trimmedNumberText(row.number(column));
}

QString dateText(const db::Row& row, int column)
{
    // Day and month come first and are padded: 5 March 2024, 14:07:09 is shown as 05.03.2024
    // 14:07:09.
    return row.isNull(column) ? QString() : row.dateTime(column).toString(u"dd.MM.yyyy HH:mm:ss"_s);
}

QString stateName(const db::Row& row, int column)
{
    return row.isNull(column) ? QString() : core::loadStateName(row.int32(column));
}

} // namespace

Form_View_OPER_A::Form_View_OPER_A(Form_ARCHIV& list)
    : QDialog(&list)
    , m_ui(std::make_unique<Ui::Form_View_OPER_A>())
    , m_list(list)
{
    // The customised hints leave a title bar with a close button only, without minimise or
    // maximise, and on Windows the frame is that of a fixed-size dialog.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
    m_ui->setupUi(this);
    ui::showReadOnlyBoxesAsText(this);
    connect(m_ui->Comm_Exit, &QPushButton::clicked, this, &Form_View_OPER_A::close);
    // The id and number are read at the click, not when connecting, so a reused window opens the
    // history of the operation it shows now.
    connect(m_ui->Comm_History, &QPushButton::clicked, this,
        [this] { openOperationHistory(this, m_list.context(), m_id, m_number); });
}

Form_View_OPER_A::~Form_View_OPER_A() = default;

void Form_View_OPER_A::open(Form_ARCHIV& list, qint32 id)
{
    Form_View_OPER_A* window = nullptr;
    // The window is looked up among the list's direct children. Hidden ones are skipped, because a
    // closed window with WA_DeleteOnClose is deleted later and may still be a child for a moment.
    for (Form_View_OPER_A* open : list.findChildren<Form_View_OPER_A*>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible())
            window = open;
    }
    // The operation is already on display, so its window only comes forward and the data are not
    // read again.
    if (window && window->m_id == id) {
        ui::WindowRegistry::bringToFront(window);
        return;
    }
    const bool fresh = !window;
    if (fresh)
        window = new Form_View_OPER_A(list);
    if (!window->fill(id)) {
        // A new window has never been shown and does not delete itself yet, so it is deleted here.
        // A reused one got WA_DeleteOnClose when it was first opened, so closing it is enough.
        if (fresh)
            delete window;
        else
            window->close();
        return;
    }
    // Needed once per window; a reused one went through this when it was first filled.
    if (fresh) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        list.placeOwnWindow(window);
    }
    ui::WindowRegistry::bringToFront(window);
}

bool Form_View_OPER_A::fill(qint32 id)
{
    const db::QueryResult result = ui::selectDeclared(
        m_list.connection(), operation_views::details::columns(), u"dbo.V_OPER_ARCHIV WHERE OP_ID = ?"_s, { id });
    if (!result.ok) {
        // A new window is still hidden while it is being filled, so the message then belongs to
        // the archive list instead.
        m_list.context().messages.warn(
            isVisible() ? static_cast<QWidget*>(this) : &m_list, ui::titles::attention(), result.error);
        return false;
    }
    // Gone from the archive meanwhile: nothing to show.
    if (result.rows.rowCount() == 0)
        return false;
    const db::Row row(result.rows, 0);
    // Set only once a row has been found, so a failed read leaves the former id and number in
    // place.
    m_id = id;
    m_number = row.int32(Number);

    m_ui->Txt_W_NOMER->setText(asText(row, WagonNumber));
    m_ui->Txt_WAGON_TYPE->setText(asText(row, WagonTypeCode));
    m_ui->Txt_W_LOAD_VOL->setText(numberText(row, WagonLoadVolume));
    m_ui->Txt_W_LOAD_MASS->setText(numberText(row, WagonLoadMass));
    m_ui->Txt_CH_NOMER->setText(asText(row, ChargeNumber));
    m_ui->Txt_P_NAME->setText(asText(row, ProductName));
    m_ui->Txt_TANK_NOMER->setText(numberText(row, TankNumber));
    m_ui->Txt_DENSITY15->setText(numberText(row, Density15));
    m_ui->Txt_MASSA_PRESET->setText(numberText(row, PresetMass));
    m_ui->Txt_DENSITY_SET->setText(numberText(row, DensitySet));
    m_ui->Txt_TEMPER_SET->setText(numberText(row, TemperSet));
    m_ui->Txt_ORDER_NOMER->setText(asText(row, OrderNumber));
    m_ui->Txt_TRACK->setText(trimmedNumberText(row, Track));
    m_ui->Txt_RASCH->setText(trimmedNumberText(row, Route));
    m_ui->Txt_SealType->setText(asText(row, SealTypeName));
    m_ui->Txt_SEAL_NOMER->setText(asText(row, SealNumber));
    m_ui->Txt_SEAL_NOMER2->setText(asText(row, SealNumber2));

    m_ui->Txt_START_TIME->setText(dateText(row, StartTime));
    m_ui->Txt_END_TIME->setText(dateText(row, EndTime));
    m_ui->Txt_EMPTY_REAL->setText(numberText(row, EmptyReal));
    m_ui->Txt_MASSA_SHIP->setText(numberText(row, MassaShip));
    m_ui->Txt_VOLUME_SHIP->setText(numberText(row, VolumShip));
    m_ui->Txt_TEMPER_AVER->setText(numberText(row, TemperLoad));
    m_ui->Txt_DENSITY_AVER->setText(numberText(row, DensityLoad));
    m_ui->Txt_LEVEL_POS->setText(numberText(row, LevelPos));
    m_ui->Txt_MASSA_DELTA->setText(numberText(row, MassaDelta));
    m_ui->Txt_VOLUME_DELTA->setText(numberText(row, VolumDelta));
    // A shipped mass counts only when the loading also has an end time. With a mass of 60000 and
    // no end time, for example, the label receives no shipped value at all.
    const std::optional<double> shipped
        = row.isNull(MassaShip) || row.isNull(EndTime) ? std::nullopt : std::optional(row.number(MassaShip));
    // A missing mass delta is passed on as 0.0, unlike the shipped mass, whose absence is passed
    // on as such.
    ui::showShippedDeviation(m_ui->Label_MASSA_DIFF, row.number(PresetMass), shipped,
        row.isNull(MassaDelta) ? 0.0 : row.number(MassaDelta), ui::shippedTolerancePercent(m_list.connection()));

    m_ui->Txt_L_STATE->setText(stateName(row, LoadState));
    m_ui->Txt_ERROR->setText(numberText(row, Error));

    m_ui->Txt_USER_DISPO->setText(asText(row, UserDispo));
    m_ui->Txt_USER_LOAD->setText(asText(row, UserLoad));
    // A text too long for its box shows its beginning, not its end.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->setCursorPosition(0);
    return true;
}
