/*
 * Declares a list window that supplies its columns, query, delete call and edit dialog to
 * ui::ListWindow and decides in pick what becomes of a chosen row.
 */
#pragma once

#include "ui/list_window.h"

#include <memory>

namespace Ui {
class Form_SealType;
}

// The catalog of seal types; a picker for the operation dialogs.
class Form_SealType final : public ui::ListWindow
{
    Q_OBJECT
public:
    explicit Form_SealType(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_SealType() override;

private:
    QList<ui::ListColumn> columns() const override;
    ui::ListQuery listQuery() const override;
    void storeCurrentRow(const db::Row* row) override;
    ui::ProcedureCall deleteCall() const override;
    ui::EditDialog* makeDialog(Module1::DialogMode mode) override;
    bool pick(const db::Row& row) override;

    // The type is only declared here, so the destructor must be defined where it is complete.
    std::unique_ptr<Ui::Form_SealType> m_ui;
};
