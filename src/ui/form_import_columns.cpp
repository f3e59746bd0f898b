/*
 * Builds one table row per unrecognised header, with a box listing the catalog's fields, and reads
 * the boxes back into a map. Both directions use headerKey() of the header as the key, so an
 * earlier choice finds its row again.
 */
#include "form_import_columns.h"

#include "ui_form_import_columns.h"

#include <QComboBox>
#include <QHeaderView>

using namespace Qt::Literals::StringLiterals;

namespace ui {

Form_Import_Columns::Form_Import_Columns(
    exchange::Catalog catalog, const QStringList& columns, const exchange::RememberedColumns& chosen, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::Form_Import_Columns>())
    , m_columns(columns)
{
    m_ui->setupUi(this);
    setWindowTitle(u"Столбцы файла: "_s + exchange::catalogSpec(catalog).title);
    const exchange::CatalogSpec& spec = exchange::catalogSpec(catalog);
    QTableWidget* table = m_ui->DataGrid_Columns;
    table->setRowCount(int(columns.size()));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->hide();
    for (int row = 0; row < columns.size(); ++row) {
        auto* header = new QTableWidgetItem(columns.at(row));
        header->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 0, header);
        auto* fields = new QComboBox(table);
        fields->setObjectName(u"Combo_Field_%1"_s.arg(row));
        // Its data is an empty text, which choice() passes on as "no field".
        fields->addItem(u"— не загружать —"_s, QString());
        for (const exchange::Field& field : spec.fields)
            fields->addItem(field.caption + u" ("_s + field.column + u')', field.column);
        // A remembered column that the catalog does not have gives -1, which std::max turns into
        // 0, the entry for not loading.
        const int index = fields->findData(chosen.value(exchange::headerKey(columns.at(row))));
        fields->setCurrentIndex(std::max(0, index));
        table->setCellWidget(row, 1, fields);
    }
    connect(m_ui->Comm_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->Comm_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
Form_Import_Columns::~Form_Import_Columns() = default;

// Reads the live boxes, so it also works after exec() has returned, while the dialog object
// exists.
exchange::RememberedColumns Form_Import_Columns::choice() const
{
    exchange::RememberedColumns chosen;
    for (int row = 0; row < m_columns.size(); ++row) {
        const auto* fields = qobject_cast<const QComboBox*>(m_ui->DataGrid_Columns->cellWidget(row, 1));
        chosen.insert(exchange::headerKey(m_columns.at(row)), fields ? fields->currentData().toString() : QString());
    }
    return chosen;
}

} // namespace ui
