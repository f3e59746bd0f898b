/*
 * Runs the dialog that creates or edits a charge and turns its boxes into one stored-procedure
 * call. The boxes hold the working state: fillForCreate or fillForEdit loads them, picked tanks
 * and products are written into them, and validationMessage, textLimits and saveCall read them
 * back. Ids sit in boxes of their own beside the tank numbers and product name, so a number or
 * name and its id must be written together. The two-tank button decides both which rows show and
 * whether second-tank data is sent.
 */
#include "form_ins_upd_charge.h"

#include "ui_form_ins_upd_charge.h"

#include "core/active_flag.h"
#include "core/numbers.h"
#include "core/text.h"
#include "ui/key_filter.h"
#include "ui/read_only_boxes.h"

using namespace Qt::Literals::StringLiterals;

// The key is copied at construction, so later changes to CurrentCharge cannot redirect an update
// to a different charge.
Form_Ins_Upd_Charge::Form_Ins_Upd_Charge(ui::ListWindow& list, Module1::DialogMode mode)
    : ui::EditDialog(list, mode, u"Создание загрузки"_s, u"Изменение загрузки"_s)
    , m_ui(std::make_unique<Ui::Form_Ins_Upd_Charge>())
    , m_id(list.state().CurrentCharge.CH_ID)
{
    // The widgets exist only after this call, so everything below that touches them has to follow
    // it.
    m_ui->setupUi(this);
    // The tank numbers and the product come only from their pickers. The
    // dialog fits its content: the second tank's rows take room only while
    // they show.
    ui::showReadOnlyBoxes(this);
    setUpDialog(m_ui->Comm_Save, m_ui->Comm_Exit);
    ui::KeyFilter::measure(m_ui->Txt_CH_DENSITY15);
    // The signal fires when the button goes on and when it goes off, so this one connection both
    // shows and hides the rows.
    connect(m_ui->Opt_Tank_Two, &QRadioButton::toggled, this, &Form_Ins_Upd_Charge::showSecondTank);
    connect(m_ui->Comm_Select_Tank, &QPushButton::clicked, this,
        [this] { chooseTank(Module1::TankPick::ChargeFirstTank); });
    connect(m_ui->Comm_Select_Tank2, &QPushButton::clicked, this,
        [this] { chooseTank(Module1::TankPick::ChargeSecondTank); });
    connect(m_ui->Comm_Select_Product, &QPushButton::clicked, this, &Form_Ins_Upd_Charge::chooseProduct);
    // Form_Products::pick looks up its receiver under this same target, which is how a picked
    // product reaches receiveProduct.
    list.context().pickTargets.setTarget(ui::PickTarget::ChargeDialog, this);
}

Form_Ins_Upd_Charge::~Form_Ins_Upd_Charge() = default;

void Form_Ins_Upd_Charge::fillForCreate()
{
    for (QLineEdit* box : { m_ui->Txt_CH_NOMER, m_ui->Txt_CH_NAME, m_ui->Txt_CH_T_NOMER, m_ui->Txt_CH_T_NOMER2,
             m_ui->Txt_CH_PASSPORT, m_ui->Txt_CH_PASSPORT2, m_ui->Txt_CH_P_NAME, m_ui->Txt_CH_DENSITY15 })
        box->clear();
    // Zero means nothing is chosen: keepsInputAfterRefusal tests the ids for it, and fillForEdit
    // reads a second tank id of 0 as a one-tank charge.
    for (QLineEdit* box : { m_ui->Txt_CH_TANK_ID, m_ui->Txt_CH_TANK2_ID, m_ui->Txt_CH_Product_ID })
        box->setText(u"0"_s);
    m_ui->Check_Active->setChecked(false);
    m_ui->Opt_Tank_One->setChecked(true);
    // Called directly because toggled is emitted only on a change; if one-tank mode was already
    // set, the signal would not hide the rows.
    showSecondTank(false);
}

void Form_Ins_Upd_Charge::fillForEdit()
{
    const ChargeRecord& record = state().CurrentCharge;
    m_ui->Txt_CH_NOMER->setText(record.CH_NOMER);
    m_ui->Txt_CH_NAME->setText(record.CH_NAME);
    m_ui->Txt_CH_T_NOMER->setText(record.T_NOMER);
    m_ui->Txt_CH_T_NOMER2->setText(record.T_NOMER2);
    m_ui->Txt_CH_PASSPORT->setText(record.CH_PASSPORT);
    m_ui->Txt_CH_PASSPORT2->setText(record.CH_PASSPORT2);
    m_ui->Txt_CH_P_NAME->setText(record.P_NAME);
    m_ui->Txt_CH_DENSITY15->setText(core::trimmedNumberText(record.CH_DENSITY15));
    m_ui->Check_Active->setChecked(core::blockedBoxFromHeld(record.CH_KEY_ACTIVE));
    m_ui->Txt_CH_TANK_ID->setText(QString::number(record.CH_TANK_ID));
    m_ui->Txt_CH_TANK2_ID->setText(QString::number(record.CH_TANK2_ID));
    m_ui->Txt_CH_Product_ID->setText(QString::number(record.CH_PRODUCT_ID));
    // The stored second id alone selects the mode: 0 gives one tank, while 12, for example, checks
    // the two-tank button and shows its rows.
    const bool two = record.CH_TANK2_ID != 0;
    (two ? m_ui->Opt_Tank_Two : m_ui->Opt_Tank_One)->setChecked(true);
    showSecondTank(two);
}

// Writes number and id as a pair, so the id sent by saveCall belongs to the number on screen. A
// slot other than First goes to the second tank.
void Form_Ins_Upd_Charge::receiveTank(const ui::PickedTank& tank, ui::TankSlot slot)
{
    const bool first = slot == ui::TankSlot::First;
    (first ? m_ui->Txt_CH_T_NOMER : m_ui->Txt_CH_T_NOMER2)->setText(tank.number);
    (first ? m_ui->Txt_CH_TANK_ID : m_ui->Txt_CH_TANK2_ID)->setText(tank.id);
}

void Form_Ins_Upd_Charge::receiveProduct(const ui::PickedProduct& product)
{
    m_ui->Txt_CH_P_NAME->setText(product.name);
    m_ui->Txt_CH_Product_ID->setText(product.id);
    // Picking a product replaces a density that was typed or loaded earlier; it can still be
    // changed afterwards if the box allows typing.
    m_ui->Txt_CH_DENSITY15->setText(product.density);
}

bool Form_Ins_Upd_Charge::twoTanks() const
{
    return m_ui->Opt_Tank_Two->isChecked();
}

void Form_Ins_Upd_Charge::showSecondTank(bool shown)
{
    // The second tank's fields keep what they hold; only two-tank mode sends it.
    m_ui->Label7->setVisible(shown);
    m_ui->Txt_CH_T_NOMER2->setVisible(shown);
    m_ui->Comm_Select_Tank2->setVisible(shown);
    m_ui->Comm_Select_Tank2->setEnabled(shown);
    m_ui->Label8->setVisible(shown);
    m_ui->Txt_CH_PASSPORT2->setVisible(shown);
    m_ui->Txt_CH_PASSPORT2->setEnabled(shown);
}

void Form_Ins_Upd_Charge::chooseTank(Module1::TankPick tanksMode)
{
    // The wanted slot is put in the shared state before the window opens, so it is already there
    // when the tank list starts.
    state().TanksMode = tanksMode;
    context().openers.open(ui::WindowKind::Tanks);
}

void Form_Ins_Upd_Charge::chooseProduct()
{
    // No pick mode is set here. Form_Products::pick hands over a row only while ProductsMode is
    // ChargeDialog, so that value must already be in the shared state.
    context().openers.open(ui::WindowKind::Products);
}

QString Form_Ins_Upd_Charge::validationMessage() const
{
    // Text made only of spaces counts as missing, and so does a density of 0. Tanks, product and
    // second passport are not part of this test.
    const bool complete = !core::trimSpaces(m_ui->Txt_CH_NOMER->text()).isEmpty()
        && !core::trimSpaces(m_ui->Txt_CH_NAME->text()).isEmpty()
        && !core::trimSpaces(m_ui->Txt_CH_PASSPORT->text()).isEmpty()
        && core::leadingNumber(m_ui->Txt_CH_DENSITY15->text()) > 0;
    return complete ? QString() : ui::missingFieldsMessage();
}

QList<ui::TextLimit> Form_Ins_Upd_Charge::textLimits() const
{
    QList<ui::TextLimit> limits {
        { m_ui->Txt_CH_NAME, u"Название загрузки"_s, 100 },
        { m_ui->Txt_CH_NOMER, u"Номер загрузки"_s, 20 },
        { m_ui->Txt_CH_PASSPORT, u"Паспорт"_s, 50 },
    };
    // The second passport is limited only when it will be sent, so a long text left in the hidden
    // box does not block a one-tank save.
    if (twoTanks())
        limits.append({ m_ui->Txt_CH_PASSPORT2, u"Паспорт 2"_s, 50 });
    return limits;
}

ui::ProcedureCall Form_Ins_Upd_Charge::saveCall() const
{
    // The parameters are positional, so their order must match both procedures. With one tank the
    // second id goes out as 0 and its passport as a null string, even if the hidden boxes still
    // hold, say, 12 and a text; fillForEdit later reads that 0 as one tank.
    const bool two = twoTanks();
    return recordSaveCall(u"Proc_Ins_CHARGE"_s, u"Proc_Upd_CHARGE"_s,
        {
            core::trimSpaces(m_ui->Txt_CH_NOMER->text()),
            identifier(m_ui->Txt_CH_Product_ID),
            core::trimSpaces(m_ui->Txt_CH_NAME->text()),
            core::leadingNumber(m_ui->Txt_CH_DENSITY15->text()),
            identifier(m_ui->Txt_CH_TANK_ID),
            core::trimSpaces(m_ui->Txt_CH_PASSPORT->text()),
            core::storedFromBlockedBox(m_ui->Check_Active->isChecked()),
            two ? identifier(m_ui->Txt_CH_TANK2_ID) : 0,
            two ? core::trimSpaces(m_ui->Txt_CH_PASSPORT2->text()) : QString(),
        },
        m_id);
}

ui::ListPosition Form_Ins_Upd_Charge::positionAfterSave() const
{
    return ui::ListPosition::keyPrefix(m_ui->Txt_CH_NOMER->text());
}

bool Form_Ins_Upd_Charge::keepsInputAfterRefusal() const
{
    // The dialog does not require the product or the tank to be chosen.
    return identifier(m_ui->Txt_CH_Product_ID) == 0 || identifier(m_ui->Txt_CH_TANK_ID) == 0;
}
