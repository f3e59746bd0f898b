#pragma once

#include "exchange/header_mapping.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Form_Import_Columns;
}

namespace ui {

// Asks which field of the catalog each column is that the program did not
// recognise by its header; the choice is remembered for the catalog.
class Form_Import_Columns final : public QDialog
{
    Q_OBJECT
public:
    // `columns`: the headers to ask about; `chosen`: what was chosen before.
    Form_Import_Columns(exchange::Catalog catalog, const QStringList& columns,
        const exchange::RememberedColumns& chosen, QWidget* parent);
    ~Form_Import_Columns() override;

    // The choice for each asked header's key: a field's column, or empty for none.
    exchange::RememberedColumns choice() const;

private:
    std::unique_ptr<Ui::Form_Import_Columns> m_ui;
    QStringList m_columns;
};

} // namespace ui
