/*
 * Fills, checks and saves the dialog for one tank-car type. The constructor wires the widgets,
 * then one of the two fill methods sets them: blank with four axles for a new type, or from the
 * current record in the shared window state. On saving, the validation message has to be empty
 * before the values go to the insert or update procedure. Every measure is read back through the
 * same leading-number parser, so checking, adding and saving agree on what a typed text means.
 */
#include "form_ins_upd_wagontype.h"

#include "ui_form_ins_upd_wagontype.h"

#include "core/numbers.h"
#include "core/text.h"
#include "core/wagon_size.h"
#include "ui/key_filter.h"

using namespace Qt::Literals::StringLiterals;

// The id is copied here, so a later change of the current row cannot redirect an update to another
// type.
Form_Ins_Upd_WagonType::Form_Ins_Upd_WagonType(ui::ListWindow& list, Module1::DialogMode mode)
    : ui::EditDialog(list, mode, u"Создание типа цистерны"_s, u"Изменение типа цистерны"_s)
    , m_ui(std::make_unique<Ui::Form_Ins_Upd_WagonType>())
    , m_id(list.state().CurrentWagonType.WT_ID)
{
    // The widgets exist only after this call, so the button setup, the key filters and the
    // connection must follow it.
    m_ui->setupUi(this);
    setUpDialog(m_ui->Comm_Save, m_ui->Comm_Exit);
    for (QLineEdit* box :
        { m_ui->Txt_WT_EMPTY, m_ui->Txt_WT_LOADW, m_ui->Txt_WT_MAXW, m_ui->Txt_WT_VOLUME, m_ui->Txt_WT_LOADVOL })
        ui::KeyFilter::measure(box);
    connect(m_ui->Comm_CALC, &QPushButton::clicked, this, &Form_Ins_Upd_WagonType::calculateGrossWeight);
}

Form_Ins_Upd_WagonType::~Form_Ins_Upd_WagonType() = default;

void Form_Ins_Upd_WagonType::fillForCreate()
{
    for (QLineEdit* box : { m_ui->Txt_WT_CODE, m_ui->Txt_WT_NAME, m_ui->Txt_WT_EMPTY, m_ui->Txt_WT_LOADW,
             m_ui->Txt_WT_MAXW, m_ui->Txt_WT_VOLUME, m_ui->Txt_WT_LOADVOL })
        box->clear();
    m_ui->Opt_WT_SIZE4->setChecked(true);
}

void Form_Ins_Upd_WagonType::fillForEdit()
{
    const WagonTypeRecord& record = state().CurrentWagonType;
    m_ui->Txt_WT_CODE->setText(record.WT_CODE);
    m_ui->Txt_WT_NAME->setText(record.WT_NAME);
    m_ui->Txt_WT_EMPTY->setText(core::trimmedNumberText(record.WT_EMPTY));
    m_ui->Txt_WT_LOADW->setText(core::trimmedNumberText(record.WT_LOADW));
    m_ui->Txt_WT_MAXW->setText(core::trimmedNumberText(record.WT_MAXW));
    m_ui->Txt_WT_VOLUME->setText(core::trimmedNumberText(record.WT_VOLUME));
    m_ui->Txt_WT_LOADVOL->setText(core::trimmedNumberText(record.WT_LOADVOL));
    // Exactly one of the two size buttons has to be set here, because saving looks only at the
    // eight-axle one.
    if (core::storedSizeIsEightAxle(record.WT_SIZE))
        m_ui->Opt_WT_SIZE8->setChecked(true);
    else
        m_ui->Opt_WT_SIZE4->setChecked(true);
}

void Form_Ins_Upd_WagonType::calculateGrossWeight()
{
    const double sum
        = core::leadingNumber(m_ui->Txt_WT_EMPTY->text()) + core::leadingNumber(m_ui->Txt_WT_LOADW->text());
    // The text keeps a leading blank: 23000 and 60000 give " 83000". That is harmless, since the
    // parser skips blanks when the box is read again.
    m_ui->Txt_WT_MAXW->setText(core::numberText(sum));
}

QString Form_Ins_Upd_WagonType::validationMessage() const
{
    const std::pair<const QLineEdit*, QString> measures[] = { { m_ui->Txt_WT_EMPTY, u"Вес тары [кг]"_s },
        { m_ui->Txt_WT_LOADW, u"Макс. вес нетто [кг]"_s }, { m_ui->Txt_WT_MAXW, u"Макс. вес брутто [кг]"_s },
        { m_ui->Txt_WT_VOLUME, u"Макс.объем налива [м3]"_s }, { m_ui->Txt_WT_LOADVOL, u"Объем взлива [м3]"_s } };
    // Precision is checked first, so a number with too many digits gets a message naming its field
    // instead of the general one. An empty box passes this loop and is caught below.
    for (const auto& [box, caption] : measures) {
        if (const QString problem = core::exactMeasureProblem(box->text(), caption); !problem.isEmpty())
            return problem;
    }
    const bool named = !core::trimSpaces(m_ui->Txt_WT_CODE->text()).isEmpty()
        && !core::trimSpaces(m_ui->Txt_WT_NAME->text()).isEmpty();
    bool figures = true;
    // Empty or non-numeric text reads as 0, so this one test refuses missing, zero and negative
    // measures alike.
    for (const QLineEdit* box :
        { m_ui->Txt_WT_LOADVOL, m_ui->Txt_WT_VOLUME, m_ui->Txt_WT_EMPTY, m_ui->Txt_WT_MAXW, m_ui->Txt_WT_LOADW })
        figures = figures && core::leadingNumber(box->text()) > 0;
    return named && figures ? QString() : ui::missingFieldsMessage();
}

ui::ProcedureCall Form_Ins_Upd_WagonType::saveCall() const
{
    // The values are positional: gross weight comes before net weight here, unlike the order of
    // the boxes in the fill methods.
    return recordSaveCall(u"Proc_Ins_WAGONTYPE"_s, u"Proc_Upd_WAGONTYPE"_s,
        {
            core::trimSpaces(m_ui->Txt_WT_CODE->text()),
            core::trimSpaces(m_ui->Txt_WT_NAME->text()),
            core::leadingNumber(m_ui->Txt_WT_EMPTY->text()),
            core::leadingNumber(m_ui->Txt_WT_MAXW->text()),
            core::leadingNumber(m_ui->Txt_WT_LOADW->text()),
            core::leadingNumber(m_ui->Txt_WT_VOLUME->text()),
            core::leadingNumber(m_ui->Txt_WT_LOADVOL->text()),
            core::wagonSizeCode(m_ui->Opt_WT_SIZE8->isChecked()),
        },
        m_id);
}

QList<ui::TextLimit> Form_Ins_Upd_WagonType::textLimits() const
{
    return { { m_ui->Txt_WT_CODE, u"Код типа цистены"_s, 20 },
        { m_ui->Txt_WT_NAME, u"Название типа цистерны"_s, 100 } };
}

ui::ListPosition Form_Ins_Upd_WagonType::positionAfterSave() const
{
    return ui::ListPosition::keyPrefix(m_ui->Txt_WT_CODE->text());
}
