/*
 * Takes a file through an import in two stages, a preview and then the storing, with
 * ImportRowsModel as the table between the plan and the grid. The prepare method opens the table,
 * maps its header, plans the rows against the existing records and has the database try them; the
 * load, chooseSheet and chooseColumns methods all go through it. The store method then hands the
 * same plan to the database. The model and the form share one plan by reference, so a change to it
 * has to be followed by a model reset, which showPlan does along with the summary and the buttons.
 */
#include "form_import.h"

#include "ui_form_import.h"

#include "ui/form_import_columns.h"
#include "ui/grid.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "ui/progress_dialog.h"

#include <QAbstractTableModel>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>

using namespace Qt::Literals::StringLiterals;

namespace ui {

// The rows of the plan as the preview shows them.
class ImportRowsModel final : public QAbstractTableModel
{
public:
    ImportRowsModel(const exchange::ImportPlan& plan, QString keyCaption, QObject* parent)
        : QAbstractTableModel(parent)
        , m_plan(plan)
        , m_keyCaption(std::move(keyCaption))
    {
    }

    // Resets the whole model even when `stored` is the same as before, because the rows of the
    // plan may have been replaced since the last call. The flag switches the third column from
    // what will happen to what did happen.
    void update(bool stored)
    {
        beginResetModel();
        m_stored = stored;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_plan.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // The third caption follows m_stored, as the cells under it do. The array has as many
        // entries as columnCount() reports, so both have to change together.
        const QString captions[] = { u"Строка"_s, m_keyCaption, m_stored ? u"Итог"_s : u"Что будет"_s, u"Причина"_s };
        return captions[section];
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const exchange::PlanRow& row = m_plan.rows.at(index.row());
        if (role == Qt::BackgroundRole && index.column() == 2 && outcomeIsBad(row))
            return QColor(0xF8, 0xD7, 0xD7);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        switch (index.column()) {
        case 0:
            return QString::number(row.line);
        case 1:
            return row.key;
        case 2:
            return m_stored ? resultText(row.result) : actionText(row.action);
        default:
            return row.reason;
        }
    }

private:
    // Before the storing only a planned refusal is marked; afterwards the row's result decides, so
    // a row planned as new turns red if it was not stored.
    bool outcomeIsBad(const exchange::PlanRow& row) const
    {
        return m_stored ? row.notStored() : row.action == exchange::RowAction::Refused;
    }

    static QString actionText(exchange::RowAction action)
    {
        switch (action) {
        case exchange::RowAction::Create:
            return u"Новая запись"_s;
        case exchange::RowAction::Update:
            return u"Изменение"_s;
        case exchange::RowAction::Unchanged:
            return u"Без изменений"_s;
        case exchange::RowAction::Refused:
            return u"Отказ"_s;
        }
        return {};
    }

    static QString resultText(exchange::RowResult result)
    {
        switch (result) {
        case exchange::RowResult::Created:
            return u"Создана"_s;
        case exchange::RowResult::Updated:
            return u"Изменена"_s;
        case exchange::RowResult::Unchanged:
            return u"Без изменений"_s;
        case exchange::RowResult::Refused:
            return u"Отклонена"_s;
        case exchange::RowResult::Uncertain:
            return u"Неизвестно, сохранена ли"_s;
        // Kept apart from the rows not stored: here it is not known whether the database has the
        // record, so the operator has to look before importing the row again.
        case exchange::RowResult::NotStored:
        case exchange::RowResult::Pending:
            return u"Не сохранена"_s;
        }
        return {};
    }

    // The form's own plan, not a copy. The form replaces it while the model lives, and the view
    // learns of that only through update().
    const exchange::ImportPlan& m_plan;
    const QString m_keyCaption;
    bool m_stored = false;
};

Form_Import::Form_Import(ListWindow& list, exchange::Catalog catalog, QString path)
    : QDialog(&list)
    , m_list(list)
    , m_catalog(catalog)
    , m_path(std::move(path))
    , m_ui(std::make_unique<Ui::Form_Import>())
{
    // CustomizeWindowHint drops the default title bar buttons, so only those listed here appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_ui->setupUi(this);
    const exchange::CatalogSpec& spec = exchange::catalogSpec(catalog);
    setWindowTitle(u"Импорт: "_s + spec.title);
    m_ui->Txt_File->setText(QDir::toNativeSeparators(m_path));
    m_model = new ImportRowsModel(m_plan, spec.valueSlots.at(spec.keySlot).caption, this);
    setUpGrid(m_ui->DataGrid_Preview);
    m_ui->DataGrid_Preview->setModel(m_model);
    m_ui->DataGrid_Preview->horizontalHeader()->setStretchLastSection(true);
    // Without this, Enter pressed in the dialog could click one of these buttons, for instance
    // start the storing.
    for (QPushButton* button : { m_ui->Comm_Columns, m_ui->Comm_Import, m_ui->Comm_Refused, m_ui->Comm_Exit })
        button->setAutoDefault(false);
    // The activated signal comes only from the operator's choice. Filling the box or setting its
    // text in prepare() does not emit it, so a reading cannot start another one.
    connect(m_ui->Combo_Sheet, &QComboBox::activated, this, &Form_Import::chooseSheet);
    connect(m_ui->Comm_Columns, &QPushButton::clicked, this, &Form_Import::chooseColumns);
    connect(m_ui->Comm_Import, &QPushButton::clicked, this, &Form_Import::store);
    connect(m_ui->Comm_Refused, &QPushButton::clicked, this, &Form_Import::saveRefused);
    connect(m_ui->Comm_Exit, &QPushButton::clicked, this, &QDialog::close);
}

// Defined here, where Ui::Form_Import is a complete type, as the unique_ptr needs to delete it.
Form_Import::~Form_Import() = default;

bool Form_Import::load()
{
    return prepare({}, true);
}

// An empty `sheet` means that none was chosen yet. Until the new plan is moved into m_plan, each
// way out leaves the window with an empty plan and nothing to import.
bool Form_Import::prepare(const QString& sheet, bool askUnknownColumns)
{
    Messages& messages = m_list.context().messages;
    // During the first load the dialog may not be on the screen yet; messages and progress then go
    // over the list window.
    QWidget* over = isVisible() ? static_cast<QWidget*>(this) : &m_list;
    const auto refuse = [&](const QString& why) {
        messages.warn(over, titles::attention(), u"Файл не загружен: "_s + why);
        return false;
    };
    // What was planned from another sheet or other columns goes, whatever
    // comes of this reading: "Импорт" never stores rows the window no longer
    // shows.
    m_plan = {};
    m_stopped.clear();
    showPlan();
    exchange::OpenedTable opened = exchange::openTable(m_path, sheet);
    m_workbook = opened.workbook;
    m_ui->Combo_Sheet->setVisible(m_workbook);
    m_ui->Label2->setVisible(m_workbook);
    // Filled once only: a later reading of another sheet must keep the operator's selection in the
    // box.
    if (!opened.sheets.isEmpty() && m_ui->Combo_Sheet->count() == 0)
        m_ui->Combo_Sheet->addItems(opened.sheets);
    // Without a choice, the sheet that holds this catalog.
    if (m_workbook && sheet.isEmpty() && opened.source) {
        const QString fitting = exchange::sheetFor(m_catalog, m_path, opened.sheets);
        // The first opening, made without a name, counts as the first sheet. With sheets A, B and
        // C, a fitting B is opened anew, while a fitting A keeps the table already open.
        if (fitting != opened.sheets.value(0))
            opened = exchange::openTable(m_path, fitting);
        m_ui->Combo_Sheet->setCurrentText(fitting);
    }
    // Checked after the possible second opening, so that a failure of either one ends here.
    if (!opened.source)
        return refuse(opened.error);

    {
        // Gone before the columns are asked about: a bar still pending would
        // show itself, modal, over the question and block its answer.
        ProgressDialog reading(over);
        m_table = exchange::readRows(*opened.source, reading);
    }
    // The operator stopped the reading and knows it, so this is the one failure without a message.
    if (m_table.cancelled)
        return false;
    if (!m_table.problem.isEmpty())
        return refuse(m_table.problem);
    m_ui->Label_Format->setText(m_table.description);
    // Checked before any columns are asked about: the questions would make no sense for a file of
    // another catalog.
    if (const std::optional<exchange::Catalog> other = exchange::otherCatalogOf(m_catalog, m_table.header)) {
        return refuse(u"это, похоже, файл справочника «%1», а не «%2»."_s.arg(
            exchange::catalogSpec(*other).title, exchange::catalogSpec(m_catalog).title));
    }
    exchange::HeaderMapping mapping = exchange::mapHeader(m_catalog, m_table.header, m_memory.load(m_catalog));
    if (askUnknownColumns && !mapping.unknown.isEmpty()) {
        QStringList headers;
        for (int column : mapping.unknown)
            headers.append(m_table.header.at(column));
        askColumns(headers);
        // The answers reach the mapping through m_memory, so the header is mapped again. If the
        // question was cancelled, nothing was saved and the unknown columns stay unknown.
        mapping = exchange::mapHeader(m_catalog, m_table.header, m_memory.load(m_catalog));
    }

    QString error;
    const std::optional<exchange::ExistingRecords> existing = exchange::readExisting(
        m_list.state().DbConnectionString, db::fetchPathOf(m_list.connection()), m_catalog, &error);
    if (!existing)
        return refuse(error);
    exchange::ImportPlan plan = exchange::makePlan(m_catalog, m_table, mapping, *existing);
    // Tested on the local plan, before it becomes m_plan, so a plan with a problem never reaches
    // the preview.
    if (!plan.problem.isEmpty())
        return refuse(plan.problem);
    m_plan = std::move(plan);
    // Shows the planned rows while the database tries them; showPlan() below resets the model
    // again with what the trial left in the plan.
    m_model->update(m_stored);
    // The database's own checks, with nothing stored.
    ProgressDialog checking(over);
    m_stopped = exchange::tryRows(m_list.connection(), m_list.state().UserId, m_plan, checking);
    // A trial that stopped is not a refusal: the preview stays, the reason is added to the summary
    // and the method still returns true.
    if (!m_stopped.isEmpty())
        m_stopped = u"Проверка в базе данных не закончена: "_s + m_stopped;
    showPlan();
    return true;
}

// Only an accepted dialog changes the memory. The caller has to map the header again for the
// choice to take effect.
bool Form_Import::askColumns(const QStringList& headers)
{
    Form_Import_Columns columns(
        m_catalog, headers, m_memory.load(m_catalog), isVisible() ? static_cast<QWidget*>(this) : &m_list);
    if (columns.exec() != QDialog::Accepted)
        return false;
    m_memory.save(m_catalog, columns.choice());
    return true;
}

void Form_Import::chooseSheet(int index)
{
    prepare(m_ui->Combo_Sheet->itemText(index), true);
}

void Form_Import::chooseColumns()
{
    // The columns that were not recognised by their headers: unknown or chosen before.
    const exchange::HeaderMapping recognised = exchange::mapHeader(m_catalog, m_table.header);
    QStringList headers;
    for (int column : recognised.unknown)
        headers.append(m_table.header.at(column));
    if (headers.isEmpty()) {
        m_list.context().messages.warn(this, titles::attention(), u"Все столбцы файла узнаны по заголовкам."_s);
        return;
    }
    if (askColumns(headers))
        prepare(m_ui->Combo_Sheet->currentText(), false);
}

void Form_Import::store()
{
    ProgressDialog progress(this);
    const exchange::Commit commit
        = m_ui->Check_All_Or_Nothing->isChecked() ? exchange::Commit::AllOrNothing : exchange::Commit::EachRow;
    const exchange::StoreOutcome outcome
        = exchange::storeRows(m_list.connection(), m_list.state().UserId, m_plan, commit, progress);
    // Set whatever the outcome and never cleared, so one form stores at most once. Rows corrected
    // afterwards need a new form.
    m_stored = true;
    m_stopped = outcome.stopped;
    // The rollback is the main news and replaces the plain reason, which follows it when there is
    // one.
    if (outcome.rolledBack)
        m_stopped = u"Ничего не сохранено: выбрано «Все или ничего», а база данных приняла не все строки."_s
            + (outcome.stopped.isEmpty() ? QString() : u' ' + outcome.stopped);
    showPlan();
    m_list.refresh();
    emit imported();
}

void Form_Import::saveRefused()
{
    const QFileInfo source(m_path);
    const QString suffix = m_workbook ? u"xlsx"_s : u"csv"_s;
    // For /data/cars.north.xlsx this suggests "/data/cars.north — отклоненные.xlsx":
    // completeBaseName() cuts only the last suffix. The new suffix depends on the kind of source,
    // not on its old suffix.
    const QString suggested = source.absolutePath() + u'/' + source.completeBaseName() + u" — отклоненные."_s + suffix;
    const QString path = QFileDialog::getSaveFileName(this, u"Отклоненные строки"_s, suggested,
        m_workbook ? u"Книга Excel (*.xlsx)"_s : u"CSV (*.csv)"_s, nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    QString error;
    if (!exchange::writeRefusedRows(m_plan, path, m_workbook, &error))
        m_list.context().messages.warn(
            this, titles::attention(), u"Не удалось записать файл ("_s + path + u"): "_s + error);
}

// Brings the window into line with m_plan, m_stored and m_stopped, and has to be called after a
// change to any of them.
void Form_Import::showPlan()
{
    m_model->update(m_stored);
    QString summary = exchange::summaryText(m_plan, m_stored);
    for (const QString& note : m_plan.notes)
        summary += u' ' + note;
    if (!m_stopped.isEmpty())
        summary += u' ' + m_stopped;
    m_ui->Label_Summary->setText(summary);
    // Unchanged and refused rows give nothing to store: a plan with two unchanged and one refused
    // keeps the button off, and one new row more turns it on.
    const bool toStore = m_plan.count(exchange::RowAction::Create) + m_plan.count(exchange::RowAction::Update) > 0;
    m_ui->Comm_Import->setEnabled(!m_stored && toStore);
    m_ui->Combo_Sheet->setEnabled(!m_stored);
    m_ui->Comm_Columns->setEnabled(!m_stored);
    m_ui->Check_All_Or_Nothing->setEnabled(!m_stored);
    m_ui->Comm_Refused->setEnabled(m_plan.countNotStored() > 0);
    m_ui->DataGrid_Preview->resizeColumnsToContents();
}

} // namespace ui
