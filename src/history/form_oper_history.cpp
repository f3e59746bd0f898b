/*
 * Lists the recorded changes of a single operation in a window of its own, supplying the base list
 * window with columns and a query bound to the operation id. openOperationHistory() is the way in
 * and keeps an owner from showing the histories of two operations at once.
 */
#include "form_oper_history.h"

#include "ui_form_oper_history.h"

#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

Form_OPER_HISTORY::Form_OPER_HISTORY(
    ui::AppContext& context, qint32 operationId, qint32 operationNumber, QWidget* owner)
    : ui::ListWindow(context, owner)
    , m_ui(std::make_unique<Ui::Form_OPER_HISTORY>())
    , m_operationId(operationId)
{
    m_ui->setupUi(this);
    setWindowTitle(u"История изменений заказа № %1"_s.arg(operationNumber));
    connect(m_ui->Comm_Exit, &QPushButton::clicked, this, &QWidget::close);
    setUpList({ m_ui->DataGrid_History, nullptr, nullptr, nullptr, m_ui->BTN_Export });
}

Form_OPER_HISTORY::~Form_OPER_HISTORY() = default;

QList<ui::ListColumn> Form_OPER_HISTORY::columns() const
{
    return {
        { u"H_TIME_T"_s, u"Время"_s, 2300, Qt::AlignHCenter },
        { u"H_USER"_s, u"Пользователь"_s, 3000 },
        { u"H_FIELD"_s, u"Что изменено"_s, 3600 },
        { u"H_FROM"_s, u"Было"_s, 2600 },
        { u"H_TO"_s, u"Стало"_s, 2600 },
    };
}

// H_ID separates changes made at the same moment, so their fields do not mix; H_POS then runs
// upwards within each change.
ui::ListQuery Form_OPER_HISTORY::listQuery() const
{
    // The fields of one change in the order of the dialogs.
    return { u"dbo.V_OPER_HISTORY"_s, u" WHERE OP_ID = ? ORDER BY H_TIME DESC, H_ID DESC, H_POS"_s, { m_operationId } };
}

void Form_OPER_HISTORY::storeCurrentRow(const db::Row*)
{
    // Nothing acts on a row of the history.
}

void openOperationHistory(QWidget* owner, ui::AppContext& context, qint32 operationId, qint32 operationNumber)
{
    // A window's operation id is const, so it cannot be switched to another operation: a visible
    // one with a different id is closed, while one with the same id stays.
    for (Form_OPER_HISTORY* open : owner->findChildren<Form_OPER_HISTORY*>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible() && open->operationId() != operationId)
            open->close();
    }
    ui::WindowRegistry::openOwned<Form_OPER_HISTORY>(
        owner, [&] { return new Form_OPER_HISTORY(context, operationId, operationNumber, owner); });
}
