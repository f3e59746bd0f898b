/*
 * Fills, checks and saves the dialog for one tank car. A car's type comes from the separate type
 * list: the constructor registers the dialog as the WagonDialog pick target, chooseType opens that
 * list, and receiveWagonType copies the picked figures into the boxes. The boxes hold the working
 * data from then on: validationMessage checks their texts and saveCall turns them into procedure
 * parameters. The id and the certificate number are not in the boxes and are kept in members from
 * the moment of opening.
 */
#include "form_ins_upd_wagons.h"

#include "ui_form_ins_upd_wagons.h"

#include "core/active_flag.h"
#include "core/numbers.h"
#include "core/text.h"
#include "core/wagon_number.h"
#include "core/wagon_size.h"
#include "ui/key_filter.h"
#include "ui/read_only_boxes.h"

using namespace Qt::Literals::StringLiterals;

// The id and the certificate number are copied from the list's current car now, so a later change
// of selection can't redirect the save to another car.
Form_Ins_Upd_Wagons::Form_Ins_Upd_Wagons(ui::ListWindow& list, Module1::DialogMode mode)
    : ui::EditDialog(list, mode, u"Создание цистерны"_s, u"Изменение цистерны"_s)
    , m_ui(std::make_unique<Ui::Form_Ins_Upd_Wagons>())
    , m_id(list.state().CurrentWagon.W_ID)
    , m_certificateNumber(list.state().CurrentWagon.W_ZEUGN_NOMER)
{
    // This creates the controls, so it has to come before every line below that uses an m_ui
    // pointer.
    m_ui->setupUi(this);
    setUpDialog(m_ui->Comm_Save, m_ui->Comm_Exit);
    // The type code, which only the type picker fills.
    ui::showReadOnlyBoxes(this);
    ui::KeyFilter::digits(m_ui->Txt_W_NOMER);
    for (QLineEdit* box :
        { m_ui->Txt_W_EMPTY_W, m_ui->Txt_W_LOAD_W, m_ui->Txt_W_MAX_W, m_ui->Txt_W_VOLUME, m_ui->Txt_W_LOAD_VOL })
        ui::KeyFilter::measure(box);
    connect(m_ui->Comm_CALC, &QPushButton::clicked, this, &Form_Ins_Upd_Wagons::calculateGrossWeight);
    connect(m_ui->Comm_Select_WT, &QPushButton::clicked, this, &Form_Ins_Upd_Wagons::chooseType);
    // Lets the type list find this dialog; the pick arrives in receiveWagonType.
    list.context().pickTargets.setTarget(ui::PickTarget::WagonDialog, this);
}

Form_Ins_Upd_Wagons::~Form_Ins_Upd_Wagons() = default;

void Form_Ins_Upd_Wagons::fillForCreate()
{
    // A new car starts with the number the list is filtered by, which spares the user typing it
    // again.
    m_ui->Txt_W_NOMER->setText(state().WagonNumberFilter);
    for (QLineEdit* box : { m_ui->Txt_WT_CODE, m_ui->Txt_W_TYPE_ID, m_ui->Txt_W_EMPTY_W, m_ui->Txt_W_LOAD_W,
             m_ui->Txt_W_MAX_W, m_ui->Txt_W_VOLUME, m_ui->Txt_W_LOAD_VOL, m_ui->Txt_W_COMMENT, m_ui->Txt_W_PASS_NOMER })
        box->clear();
    setEightAxle(false);
    m_ui->Check_W_KEY_ACTIVE->setChecked(false);
}

void Form_Ins_Upd_Wagons::fillForEdit()
{
    // The boxes are filled from the shared record, while m_id was taken in the constructor, so
    // this has to run while the same car is still current.
    const WagonRecord& record = state().CurrentWagon;
    m_ui->Txt_W_NOMER->setText(record.W_NOMER);
    m_ui->Txt_W_COMMENT->setText(record.W_COMMENT);
    m_ui->Txt_W_PASS_NOMER->setText(record.W_PASS_NOMER);
    m_ui->Txt_WT_CODE->setText(core::trimSpaces(record.WT_CODE));
    m_ui->Txt_W_TYPE_ID->setText(core::trimmedNumberText(record.W_TYPE_ID));
    m_ui->Txt_W_EMPTY_W->setText(core::trimmedNumberText(record.W_EMPTY_W));
    m_ui->Txt_W_LOAD_W->setText(core::trimmedNumberText(record.W_LOAD_W));
    m_ui->Txt_W_MAX_W->setText(core::trimmedNumberText(record.W_MAX_W));
    m_ui->Txt_W_VOLUME->setText(core::trimmedNumberText(record.W_VOLUME));
    m_ui->Txt_W_LOAD_VOL->setText(core::trimmedNumberText(record.W_LOAD_VOL));
    setEightAxle(core::storedSizeIsEightAxle(record.W_SIZE));
    m_ui->Check_W_KEY_ACTIVE->setChecked(core::blockedBoxFromHeld(record.W_KEY_ACTIVE));
}

// Overwrites the type, all five measures and the axle choice, including figures typed by hand. The
// car number, passport number, comment and blocked box stay as they are.
void Form_Ins_Upd_Wagons::receiveWagonType(const ui::PickedWagonType& wagonType)
{
    m_ui->Txt_WT_CODE->setText(wagonType.code);
    m_ui->Txt_W_TYPE_ID->setText(wagonType.id);
    m_ui->Txt_W_EMPTY_W->setText(wagonType.empty);
    m_ui->Txt_W_LOAD_W->setText(wagonType.loadWeight);
    m_ui->Txt_W_MAX_W->setText(wagonType.maxWeight);
    m_ui->Txt_W_VOLUME->setText(wagonType.volume);
    m_ui->Txt_W_LOAD_VOL->setText(wagonType.loadVolume);
    setEightAxle(wagonType.eightAxle);
}

// Only ever switches a button on. The two have to exclude each other, because saveCall reads
// Opt_W_SIZE8 alone and it must go off when four axles are chosen.
void Form_Ins_Upd_Wagons::setEightAxle(bool eightAxle)
{
    (eightAxle ? m_ui->Opt_W_SIZE8 : m_ui->Opt_W_SIZE4)->setChecked(true);
}

void Form_Ins_Upd_Wagons::chooseType()
{
    // Nothing is returned here: the chosen type comes back through receiveWagonType.
    list().context().openers.open(ui::WindowKind::WagonTypes);
}

void Form_Ins_Upd_Wagons::calculateGrossWeight()
{
    // Gross weight is tare plus net: 23000 and 60000 give 83000. The result replaces whatever the
    // gross box held, and the user can still change it before saving.
    const double sum
        = core::leadingNumber(m_ui->Txt_W_EMPTY_W->text()) + core::leadingNumber(m_ui->Txt_W_LOAD_W->text());
    m_ui->Txt_W_MAX_W->setText(core::trimmedNumberText(sum));
}

QString Form_Ins_Upd_Wagons::validationMessage() const
{
    // The checks run from the number to the format of each measure to completeness, and the first
    // problem found is the one shown.
    if (!core::IsValidWagonNumber(m_ui->Txt_W_NOMER->text()))
        return u"Номер цистерны введен некорректно!"_s;
    const std::pair<const QLineEdit*, QString> measures[] = { { m_ui->Txt_W_EMPTY_W, u"Вес тары [кг]"_s },
        { m_ui->Txt_W_LOAD_W, u"Макс. вес нетто [кг]"_s }, { m_ui->Txt_W_MAX_W, u"Макс. вес брутто [кг]"_s },
        { m_ui->Txt_W_VOLUME, u"Объем цистерны [м3]"_s }, { m_ui->Txt_W_LOAD_VOL, u"Объем взлива [м3]"_s } };
    for (const auto& [box, caption] : measures) {
        if (const QString problem = core::exactMeasureProblem(box->text(), caption); !problem.isEmpty())
            return problem;
    }
    // A measure of zero counts as missing, just like a blank type code, so all five must be above
    // 0. The id box is not tested here; the code box stands for the chosen type.
    bool complete = !core::trimSpaces(m_ui->Txt_WT_CODE->text()).isEmpty();
    for (const QLineEdit* box :
        { m_ui->Txt_W_EMPTY_W, m_ui->Txt_W_MAX_W, m_ui->Txt_W_LOAD_W, m_ui->Txt_W_VOLUME, m_ui->Txt_W_LOAD_VOL })
        complete = complete && core::leadingNumber(box->text()) > 0;
    return complete ? QString() : ui::missingFieldsMessage();
}

ui::ProcedureCall Form_Ins_Upd_Wagons::saveCall() const
{
    // A new car has no certificate yet; an edited one keeps its own.
    const QString certificate = creating() ? QString() : core::trimSpaces(m_certificateNumber);
    // The values are passed by position, so their order matters: gross weight comes before net
    // here, while the dialog's other lists of boxes mostly put net first. Both procedures share
    // this one list.
    return recordSaveCall(u"Proc_Ins_WAGON"_s, u"Proc_Upd_WAGON"_s,
        {
            identifier(m_ui->Txt_W_TYPE_ID),
            core::trimSpaces(m_ui->Txt_W_NOMER->text()),
            core::trimSpaces(m_ui->Txt_W_PASS_NOMER->text()),
            certificate,
            core::leadingNumber(m_ui->Txt_W_EMPTY_W->text()),
            core::leadingNumber(m_ui->Txt_W_MAX_W->text()),
            core::leadingNumber(m_ui->Txt_W_LOAD_W->text()),
            core::leadingNumber(m_ui->Txt_W_VOLUME->text()),
            core::leadingNumber(m_ui->Txt_W_LOAD_VOL->text()),
            core::wagonSizeCode(m_ui->Opt_W_SIZE8->isChecked()),
            core::storedFromBlockedBox(m_ui->Check_W_KEY_ACTIVE->isChecked()),
            core::trimSpaces(m_ui->Txt_W_COMMENT->text()),
        },
        m_id);
}

QList<ui::TextLimit> Form_Ins_Upd_Wagons::textLimits() const
{
    // Only the two free texts get a limit here; the number and the measures are checked in
    // validationMessage.
    return { { m_ui->Txt_W_PASS_NOMER, u"Номер паспорта"_s, 50 }, { m_ui->Txt_W_COMMENT, u"Комментарий"_s, 250 } };
}

ui::ListPosition Form_Ins_Upd_Wagons::positionAfterSave() const
{
    // Uses the number as it stands in the box, so the list is positioned by what was entered
    // rather than by the number the car had before.
    return ui::ListPosition::keyPrefix(m_ui->Txt_W_NOMER->text());
}
