/*
 * Runs the dialog that creates or edits a product. Its three whole-number boxes go through
 * core::int16Entry wherever they are read, which separates a usable value from one that does not
 * fit 16 bits. validationMessage relies on that difference to choose between two messages, and
 * saveCall then sends the same conversions to the insert or update procedure.
 */
#include "form_ins_upd_products.h"

#include "ui_form_ins_upd_products.h"

#include "core/numbers.h"
#include "core/text.h"
#include "ui/key_filter.h"

using namespace Qt::Literals::StringLiterals;

// The product id is taken once here, so an update keeps its target even if CurrentProduct changes
// while the dialog is open.
Form_Ins_Upd_Products::Form_Ins_Upd_Products(ui::ListWindow& list, Module1::DialogMode mode)
    : ui::EditDialog(list, mode, u"Создание продукта"_s, u"Изменение продукта"_s)
    , m_ui(std::make_unique<Ui::Form_Ins_Upd_Products>())
    , m_id(list.state().CurrentProduct.P_ID)
{
    m_ui->setupUi(this);
    setUpDialog(m_ui->Comm_Save, m_ui->Comm_Exit);
    // Attached after setupUi, which creates the boxes they act on.
    ui::KeyFilter::digits(m_ui->Txt_P_Nomer);
    ui::KeyFilter::measure(m_ui->Txt_P_Density);
}

Form_Ins_Upd_Products::~Form_Ins_Upd_Products() = default;

void Form_Ins_Upd_Products::fillForCreate()
{
    for (QLineEdit* box : { m_ui->Txt_P_Nomer, m_ui->Txt_P_CODE, m_ui->Txt_P_NAME, m_ui->Txt_P_Density,
             m_ui->Txt_P_Pipe_Nomer, m_ui->Txt_P_Sort_Nomer })
        box->clear();
}

void Form_Ins_Upd_Products::fillForEdit()
{
    const ProductRecord& record = state().CurrentProduct;
    m_ui->Txt_P_Nomer->setText(QString::number(record.P_NOMER));
    m_ui->Txt_P_CODE->setText(record.P_CODE);
    m_ui->Txt_P_NAME->setText(record.P_NAME);
    m_ui->Txt_P_Density->setText(core::trimmedNumberText(record.P_DENSITY));
    m_ui->Txt_P_Pipe_Nomer->setText(QString::number(record.P_PIPE_NOMER));
    m_ui->Txt_P_Sort_Nomer->setText(QString::number(record.P_SORT_NOMER));
}

QString Form_Ins_Upd_Products::validationMessage() const
{
    const bool named = !core::trimSpaces(m_ui->Txt_P_CODE->text()).isEmpty()
        && !core::trimSpaces(m_ui->Txt_P_NAME->text()).isEmpty();
    // An entry that does not convert is replaced by 1 so that it passes here and gets the more
    // exact range message below. A route of 40000 therefore yields the range message, while 0
    // yields the missing-fields one. The product number is left out of this test, so 0 is accepted
    // for it.
    const bool figures = core::leadingNumber(m_ui->Txt_P_Density->text()) > 0
        && core::int16Entry(m_ui->Txt_P_Pipe_Nomer->text()).value_or(1) > 0
        && core::int16Entry(m_ui->Txt_P_Sort_Nomer->text()).value_or(1) > 0;
    if (!named || !figures)
        return ui::missingFieldsMessage();
    const QList<std::pair<const QLineEdit*, QString>> integers {
        { m_ui->Txt_P_Nomer, u"Номер продукта"_s },
        { m_ui->Txt_P_Pipe_Nomer, u"Номер маршрута"_s },
        { m_ui->Txt_P_Sort_Nomer, u"Номер сорта"_s },
    };
    // The first box that does not convert decides the message, so the order of the list is the
    // order of reporting.
    for (const auto& [box, caption] : integers) {
        if (!core::int16Entry(box->text()))
            return core::int16RangeMessage(caption);
    }
    return {};
}

QList<ui::TextLimit> Form_Ins_Upd_Products::textLimits() const
{
    return { { m_ui->Txt_P_CODE, u"Код продукта"_s, 20 }, { m_ui->Txt_P_NAME, u"Название продукта"_s, 100 } };
}

ui::ProcedureCall Form_Ins_Upd_Products::saveCall() const
{
    // Values are positional and must match both procedures. Once validationMessage has passed, the
    // three integers convert and the 0 fallbacks do not come into play.
    return recordSaveCall(u"Proc_Ins_PRODUCT"_s, u"Proc_Upd_PRODUCT"_s,
        {
            core::int16Entry(m_ui->Txt_P_Nomer->text()).value_or(0),
            core::trimSpaces(m_ui->Txt_P_CODE->text()),
            core::trimSpaces(m_ui->Txt_P_NAME->text()),
            core::leadingNumber(m_ui->Txt_P_Density->text()),
            core::int16Entry(m_ui->Txt_P_Pipe_Nomer->text()).value_or(0),
            core::int16Entry(m_ui->Txt_P_Sort_Nomer->text()).value_or(0),
        },
        m_id);
}

ui::ListPosition Form_Ins_Upd_Products::positionAfterSave() const
{
    // The key is rebuilt from the converted number rather than the typed text, so it has the plain
    // form of an integer, the kind of value held in the list's key column.
    return ui::ListPosition::keyPrefix(QString::number(core::int16Entry(m_ui->Txt_P_Nomer->text()).value_or(0)));
}

// An entry that does not convert holds no value and so does not equal 0; only a real zero or an
// empty box gives true.
bool Form_Ins_Upd_Products::keepsInputAfterRefusal() const
{
    // The number is not checked here: an empty box is sent as 0.
    return core::int16Entry(m_ui->Txt_P_Nomer->text()) == 0;
}
