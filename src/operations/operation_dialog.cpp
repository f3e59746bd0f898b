/*
 * Carries the shared work of the two operation dialogs: catalog rows come in through the receive
 * methods, land as text in the frame's boxes, and are read back from there by the calculation, the
 * checks and the save. The boxes are therefore the state of the dialog; beside them only the frame
 * pointer and the user's answer about a reused seal number are kept. The frame has to be handed
 * over through setUpOperationDialog before another method touches a box. Around a save,
 * confirmSave and answerRefusal both put the same question about seal reuse and share its answer.
 */
#include "operation_dialog.h"

#include "ui_operation_frame.h"

#include "core/numbers.h"
#include "core/preset_mass.h"
#include "core/text.h"
#include "db/command.h"
#include "operations/operation_frame.h"
#include "operations/temperature_window.h"
#include "ui/key_filter.h"
#include "ui/messages.h"
#include "ui/read_only_boxes.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The status code of the seal lookup and the saving procedures for a seal
// number that another operation of the same seal type has.
constexpr qint32 sealNumberReused = 7;

const QStringList& trackItems()
{
    // Built on the first call and then handed out by reference, so refilling the box does not
    // create the texts again.
    static const QStringList items { u"1"_s, u"2"_s };
    return items;
}

const QStringList& routeItems()
{
    static const QStringList items { u"1"_s, u"2"_s, u"3"_s, u"4"_s };
    return items;
}

// Why "Рассчитать" wrote nothing, after "Заданный вес не рассчитан: ".
QString presetMassRefusalText(core::PresetMassRefusal refusal)
{
    using core::PresetMassRefusal;
    // There is no default branch, so a compiler that warns about unhandled enumerators points here
    // when a new refusal is added. None shares the last text only for completeness:
    // calculatePresetMass asks for a text after ruling it out.
    switch (refusal) {
    case PresetMassRefusal::DensityOutsideTable:
        // The lower density limit is itself refused while the upper one is allowed, hence the
        // wording differs from the temperature's "от ... до". The figures come from the constants
        // in core, so the message follows them when they change.
        return u"плотность при 15 гр.С должна быть больше %1 и не больше %2 кг/м3"_s.arg(
            core::trimmedNumberText(core::VolumeCorrectionDensityAbove),
            core::trimmedNumberText(core::VolumeCorrectionDensityUpTo));
    case PresetMassRefusal::TemperatureOutsideTable:
        return u"температура при наливе должна быть от %1 до %2 гр.С"_s.arg(
            core::trimmedNumberText(core::VolumeCorrectionTemperatureFrom),
            core::trimmedNumberText(core::VolumeCorrectionTemperatureTo));
    case PresetMassRefusal::NoLoadVolume:
        return u"допустимый объем налива цистерны должен быть больше нуля"_s;
    case PresetMassRefusal::MassOutOfRange:
    case PresetMassRefusal::None:
        break;
    }
    return u"допустимый объем налива цистерны вне разумных пределов"_s;
}

} // namespace

OperationDialog::OperationDialog(
    ui::ListWindow& list, Module1::DialogMode mode, const QString& caption, ui::PickTarget target)
    : ui::EditDialog(list, mode, caption, caption)
{
    // Picks for this target go to this dialog from now on, even before its frame is set; the
    // receive methods need the frame, so setUpOperationDialog has to follow before a row can be
    // picked.
    list.context().pickTargets.setTarget(target, this);
}

OperationDialog::~OperationDialog() = default;

void OperationDialog::setUpOperationDialog(OperationFrame* frame, QPushButton* save, QPushButton* cancel)
{
    // Stored before anything else, because frame() dereferences the pointer without a test.
    m_frame = frame;
    Ui::OperationFrame& controls = frame->ui();
    ui::KeyFilter::measure(controls.Txt_MASSA_PRESET);
    ui::showReadOnlyBoxes(this);
    // The lambdas below capture the context itself through this reference, not a copy, so it must
    // outlive the dialog's connections.
    ui::AppContext& app = context();
    connect(
        controls.Comm_Select_Wagon, &QPushButton::clicked, this, [&app] { app.openers.open(ui::WindowKind::Wagons); });
    connect(controls.Comm_SELECT_CHARGE, &QPushButton::clicked, this,
        [&app] { app.openers.open(ui::WindowKind::Charges); });
    connect(
        controls.Comm_SELECT_ORDER, &QPushButton::clicked, this, [&app] { app.openers.open(ui::WindowKind::Orders); });
    connect(controls.Comm_SELECT_SEALTYPE, &QPushButton::clicked, this,
        [&app] { app.openers.open(ui::WindowKind::SealTypes); });
    connect(controls.Comm_Rasch, &QPushButton::clicked, this, &OperationDialog::calculatePresetMass);
    connect(controls.Comm_Temper_Repl, &QPushButton::clicked, this, &OperationDialog::editTemperature);
    // Comes last, so that whatever the base class sets up finds the frame in place.
    setUpDialog(save, cancel);
}

Ui::OperationFrame& OperationDialog::frame() const
{
    return m_frame->ui();
}

void OperationDialog::receiveSealType(const ui::PickedSealType& sealType)
{
    frame().Txt_OP_SEALTYPE_ID->setText(sealType.id);
    frame().Txt_SealType->setText(sealType.name);
}

// The load volume feeds calculatePresetMass and the load mass is the limit in validationMessage. A
// preset mass already in its box stays as it is until the calculation is run again.
void OperationDialog::receiveWagon(const ui::PickedWagon& wagon)
{
    frame().Txt_OP_WAGON_ID->setText(wagon.id);
    frame().Txt_W_NOMER->setText(wagon.number);
    frame().Txt_WAGON_TYPE->setText(wagon.typeCode);
    frame().Txt_W_LOAD_VOL->setText(wagon.loadVolume);
    frame().Txt_W_LOAD_MASS->setText(wagon.loadWeight);
}

void OperationDialog::receiveCharge(const ui::PickedCharge& charge)
{
    frame().Txt_OP_CHARGE_ID->setText(charge.id);
    frame().Txt_CH_NOMER->setText(charge.number);
    frame().Txt_P_NAME->setText(charge.productName);
    frame().Txt_TANK_NOMER->setText(charge.tankNumber);
    frame().Txt_DENSITY15->setText(charge.density15);
}

void OperationDialog::receiveOrder(const ui::PickedOrder& order)
{
    frame().Txt_OP_ORDER_ID->setText(order.id);
    frame().Txt_ORDER_NOMER->setText(order.number);
}

// Each box is emptied before its items are added, so a repeated call leaves two tracks and four
// routes instead of doubling them.
void OperationDialog::fillTrackAndRoute()
{
    frame().Combo_TRACK->clear();
    frame().Combo_TRACK->addItems(trackItems());
    frame().Combo_RASCH_NOMER->clear();
    frame().Combo_RASCH_NOMER->addItems(routeItems());
}

// Reads density, temperature and load volume from the boxes and writes the density at loading and
// the preset mass. Both refusals return before the first write, so the earlier results stay in
// their boxes.
void OperationDialog::calculatePresetMass()
{
    const double density15 = number(frame().Txt_DENSITY15);
    // The negated comparison catches zero, negative values and NaN alike; a plain "<= 0" would let
    // NaN through.
    if (!(density15 > 0)) {
        context().messages.warn(
            this, ui::titles::attention(), u"Сначала выберите загрузку: плотность при 15 гр.С не указана!"_s);
        return;
    }
    const double temperature = number(frame().Txt_TEMPER_SET);
    const double loadVolume = number(frame().Txt_W_LOAD_VOL);
    const core::PresetMassRefusal refusal = core::presetMassRefusal(density15, temperature, loadVolume);
    if (refusal != core::PresetMassRefusal::None) {
        context().messages.warn(
            this, ui::titles::attention(), u"Заданный вес не рассчитан: %1!"_s.arg(presetMassRefusalText(refusal)));
        return;
    }
    // The result is used without a test, so ComputePresetMass has to give a value for whatever
    // presetMassRefusal lets pass. Keep the conditions of the two in step.
    const std::optional<core::PresetMass> result = core::ComputePresetMass(density15, temperature, loadVolume);
    frame().Txt_DENSITY_SET->setText(core::trimmedNumberText(result->density));
    frame().Txt_MASSA_PRESET->setText(core::trimmedNumberText(result->mass));
}

// The derived dialog supplies its own window class through makeTemperatureWindow; the window gets
// the box itself and writes the accepted text into it.
void OperationDialog::editTemperature()
{
    QLineEdit* temperature = frame().Txt_TEMPER_SET;
    ui::WindowRegistry::openOwned<TemperatureWindow>(
        this, [this, temperature] { return makeTemperatureWindow(temperature); });
}

// Returns the first problem found, or an empty text when the entries may be saved. Unchosen
// catalog rows are not checked here; keepsInputAfterRefusal deals with them after the database has
// refused.
QString OperationDialog::validationMessage() const
{
    const double permitted = number(frame().Txt_W_LOAD_MASS);
    const double preset = number(frame().Txt_MASSA_PRESET);
    // Equal masses pass: with 60000 permitted, a preset mass of 60000 goes on and 60001 stops
    // here.
    if (permitted < preset)
        return u"Превышена допустимая грузопьдъемность вагона! Исправьте заданный вес."_s;
    // A seal number of spaces alone counts as missing, and so does a preset mass of zero. The
    // second seal number may stay empty.
    if (core::trimSpaces(frame().Txt_SEAL_NOMER->text()).isEmpty() || !(preset > 0))
        return ui::missingFieldsMessage();
    // These checks get the full texts of the boxes, since number() takes only the leading number
    // and tells nothing about what follows it.
    const std::pair<const QLineEdit*, QString> measures[] = { { frame().Txt_MASSA_PRESET, u"Заданный вес [кг]"_s },
        { frame().Txt_TEMPER_SET, u"Температура при наливе [гр.С]"_s } };
    for (const auto& [box, caption] : measures) {
        if (const QString problem = core::exactMeasureProblem(box->text(), caption); !problem.isEmpty())
            return problem;
    }
    if (!core::int16Entry(frame().Combo_TRACK->currentText()))
        return core::int16RangeMessage(u"Путь налива"_s);
    if (!core::int16Entry(frame().Combo_RASCH_NOMER->currentText()))
        return core::int16RangeMessage(u"Маршрут налива"_s);
    return {};
}

QList<ui::TextLimit> OperationDialog::textLimits() const
{
    return { { frame().Txt_SEAL_NOMER, u"Номер ЗПУ"_s, 30 }, { frame().Txt_SEAL_NOMER2, u"Номер второго ЗПУ"_s, 30 } };
}

void OperationDialog::afterSave()
{
    emit saved();
}

bool OperationDialog::keepsInputAfterRefusal() const
{
    const Ui::OperationFrame& f = frame();
    for (const QLineEdit* chosen : { f.Txt_OP_WAGON_ID, f.Txt_OP_CHARGE_ID, f.Txt_OP_ORDER_ID, f.Txt_OP_SEALTYPE_ID }) {
        // An identifier of 0 means that no row was chosen.
        if (identifier(chosen) == 0)
            return true;
    }
    // An entry that cannot be read comes back from track() or route() as 0, so this test covers it
    // together with zero and negative numbers.
    return track() <= 0 || route() <= 0;
}

bool OperationDialog::confirmSave()
{
    // Cleared for each save, or a "yes" given for earlier seal numbers would also cover numbers
    // typed since.
    m_sealReuseConfirmed = false;
    const Ui::OperationFrame& f = frame();
    const db::CommandOutcome lookup = db::executeCommand(list().connection(), u"Proc_Find_SEAL_REUSE"_s,
        { operationId(), identifier(f.Txt_OP_SEALTYPE_ID), core::trimSpaces(f.Txt_SEAL_NOMER->text()),
            core::trimSpaces(f.Txt_SEAL_NOMER2->text()) });
    if (lookup.kind == db::CommandOutcome::Kind::Accepted)
        return true;
    if (lookup.kind == db::CommandOutcome::Kind::Refused && lookup.code == sealNumberReused)
        return askSealReuse(lookup.message);
    // Other refusals and failed lookups stop the save with their message, since the reuse could
    // not be ruled out.
    context().messages.warn(this, ui::titles::attention(), lookup.message);
    return false;
}

ui::EditDialog::RefusalAnswer OperationDialog::answerRefusal(const db::CommandOutcome& outcome)
{
    // After the user has agreed once, the same code is reported instead of asked about again;
    // otherwise question and resend could repeat without end.
    if (outcome.code != sealNumberReused || m_sealReuseConfirmed)
        return RefusalAnswer::Report;
    return askSealReuse(outcome.message) ? RefusalAnswer::Resend : RefusalAnswer::KeepInput;
}

bool OperationDialog::askSealReuse(const QString& facts)
{
    // The answer is stored as well as returned, so that a save sent after a "yes" can pass it on
    // through sealReuseConfirmed(). A "no" resets it.
    m_sealReuseConfirmed
        = context().messages.askYesNo(this, ui::titles::attention(), facts + u" Сохранить всё равно?"_s);
    return m_sealReuseConfirmed;
}

double OperationDialog::number(const QLineEdit* box)
{
    return core::leadingNumber(box->text());
}

qint16 OperationDialog::track() const
{
    return core::int16Entry(frame().Combo_TRACK->currentText()).value_or(0);
}

qint16 OperationDialog::route() const
{
    return core::int16Entry(frame().Combo_RASCH_NOMER->currentText()).value_or(0);
}

qint16 OperationDialog::activeFlag() const
{
    return frame().Check_Active->isChecked() ? 1 : 0;
}
