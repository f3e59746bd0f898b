#pragma once

#include "exchange/catalog_import.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Form_Import;
}

namespace ui {

class ListWindow;
class ImportRowsModel;

// The import of a file into a catalog: what each of its rows would become
// (created, changed, unchanged, or refused and why) before anything is
// stored, then the rows stored through the catalog's procedures and the
// result of each, with the rows not stored to be saved to a file, corrected
// and imported again. It belongs to its list window and uses its connection.
class Form_Import final : public QDialog
{
    Q_OBJECT
public:
    Form_Import(ListWindow& list, exchange::Catalog catalog, QString path);
    ~Form_Import() override;

    // Reads the file and shows its rows' preview; false (the reason said)
    // when nothing of the file can be imported.
    bool load();
    const exchange::ImportPlan& plan() const { return m_plan; }

signals:
    // The rows were stored (or refused): the list shows them.
    void imported();

private:
    // Reads the sheet (or the CSV file), maps its columns, and plans and
    // tries its rows; false when that could not be done (said).
    bool prepare(const QString& sheet, bool askUnknownColumns);
    bool askColumns(const QStringList& headers);
    void chooseSheet(int index);
    void chooseColumns();
    void store();
    void saveRefused();
    void showPlan();

    ListWindow& m_list;
    const exchange::Catalog m_catalog;
    const QString m_path;
    std::unique_ptr<Ui::Form_Import> m_ui;
    ImportRowsModel* m_model = nullptr;
    exchange::ColumnMemory m_memory;
    exchange::TableRows m_table;
    exchange::ImportPlan m_plan;
    bool m_workbook = false;
    bool m_stored = false;
    // Said under the summary: why the database's trial or the storing stopped.
    QString m_stopped;
};

} // namespace ui
