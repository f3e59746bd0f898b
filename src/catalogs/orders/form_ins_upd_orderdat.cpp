/*
 * Runs the dialog that creates or edits a loading order. The boxes are filled from CurrentOrder or
 * cleared, checked by validationMessage, and read again by saveCall, which builds a separate
 * parameter tail for each of the two procedures. The date stays text throughout, and dateToSend
 * gives the check and the save the same value.
 */
#include "form_ins_upd_orderdat.h"

#include "ui_form_ins_upd_orderdat.h"

#include "core/order_number.h"
#include "core/text.h"

using namespace Qt::Literals::StringLiterals;

Form_Ins_Upd_OrderDat::Form_Ins_Upd_OrderDat(ui::ListWindow& list, Module1::DialogMode mode)
    : ui::EditDialog(list, mode, u"Создание приказа"_s, u"Изменение приказа"_s)
    , m_ui(std::make_unique<Ui::Form_Ins_Upd_OrderDat>())
    , m_id(list.state().CurrentOrder.OD_ID)
{
    m_ui->setupUi(this);
    setUpDialog(m_ui->Comm_Save, m_ui->Comm_Exit);
}

Form_Ins_Upd_OrderDat::~Form_Ins_Upd_OrderDat() = default;

void Form_Ins_Upd_OrderDat::fillForCreate()
{
    m_ui->Txt_OD_Nomer->clear();
    m_ui->Txt_OD_DATE->clear();
    m_ui->Txt_OD_Station->clear();
}

void Form_Ins_Upd_OrderDat::fillForEdit()
{
    const OrderRecord& record = state().CurrentOrder;
    m_ui->Txt_OD_Nomer->setText(record.OD_ORDER_NOMER);
    m_ui->Txt_OD_DATE->setText(record.OD_ORDER_DATE);
    m_ui->Txt_OD_Station->setText(record.OD_DEST_STATION);
}

// Ten characters fit a date in the dd.MM.yyyy form that the list stores: "05.03.2024 10:15" is cut
// to "05.03.2024".
QString Form_Ins_Upd_OrderDat::dateToSend() const
{
    // As typed, blanks included; the database reads the date.
    return m_ui->Txt_OD_DATE->text().left(10);
}

QString Form_Ins_Upd_OrderDat::validationMessage() const
{
    if (core::trimSpaces(dateToSend()).isEmpty() || core::trimSpaces(m_ui->Txt_OD_Station->text()).isEmpty())
        return ui::missingFieldsMessage();
    // Missing fields are reported before a bad number. An empty number passes this test, because
    // it converts to 0 rather than to no value.
    if (!core::orderNumberToSend(m_ui->Txt_OD_Nomer->text()))
        return core::orderNumberRefusal();
    return {};
}

QList<ui::TextLimit> Form_Ins_Upd_OrderDat::textLimits() const
{
    return { { m_ui->Txt_OD_Station, u"Станция отправления"_s, 100 } };
}

ui::ProcedureCall Form_Ins_Upd_OrderDat::saveCall() const
{
    // Fills the positions this dialog has no box for, so the values after them keep their places
    // in the parameter list.
    const QString unused;
    QVariantList params {
        unused,
        unused,
        core::orderNumberToSend(m_ui->Txt_OD_Nomer->text()).value_or(QString()),
        dateToSend(),
        core::trimSpaces(m_ui->Txt_OD_Station->text()),
        unused,
        unused,
        unused,
        unused,
    };
    // Both calls share the first nine parameters. An insert adds the user, ten in all; an update
    // adds "1", the order id and the user, twelve in all.
    if (creating()) {
        params.append(state().UserId);
        return { u"Proc_Ins_ORDERDAT"_s, params };
    }
    params.append(u"1"_s);
    params.append(m_id);
    params.append(state().UserId);
    return { u"Proc_Upd_ORDERDAT"_s, params };
}

ui::ListPosition Form_Ins_Upd_OrderDat::positionAfterSave() const
{
    return ui::ListPosition::firstRow();
}

bool Form_Ins_Upd_OrderDat::keepsInputAfterRefusal() const
{
    // The dialog sends an empty number as 0 and leaves it to the database.
    return core::orderNumberToSend(m_ui->Txt_OD_Nomer->text()) == u"0"_s;
}
