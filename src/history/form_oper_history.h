#pragma once

#include "ui/list_window.h"

#include <memory>

namespace Ui {
class Form_OPER_HISTORY;
}

// The change history of one operation, newest first: when, who, which field,
// from what to what. Read-only; it belongs to the window that shows the
// operation and closes with it.
class Form_OPER_HISTORY final : public ui::ListWindow
{
    Q_OBJECT
public:
    Form_OPER_HISTORY(ui::AppContext& context, qint32 operationId, qint32 operationNumber, QWidget* owner);
    ~Form_OPER_HISTORY() override;

    qint32 operationId() const { return m_operationId; }

private:
    QList<ui::ListColumn> columns() const override;
    ui::ListQuery listQuery() const override;
    void storeCurrentRow(const db::Row* row) override;

    std::unique_ptr<Ui::Form_OPER_HISTORY> m_ui;
    const qint32 m_operationId;
};

// Opens the history of the operation over `owner`, or brings it forward when
// it is open; the owner's history of another operation (a window that shows
// one operation after the other) closes. Nothing opens when the database
// cannot be reached (the message is shown).
void openOperationHistory(QWidget* owner, ui::AppContext& context, qint32 operationId, qint32 operationNumber);
