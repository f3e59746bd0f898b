/*
 * Lists the products of dbo.V_PRODUCTS and hands a picked one to the charge dialog. The column
 * table drives the grid and fixes the cell positions that storeCurrentRow and pick read.
 * storeCurrentRow keeps the selected product in state().CurrentProduct, where deleteCall finds the
 * id to delete. pick does not use that record: it reads the row it is given.
 */
#include "form_products.h"

#include "ui_form_products.h"

#include "catalogs/products/form_ins_upd_products.h"
#include "core/numbers.h"
#include "ui/column_table.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Grid order, starting at 0. The same values index the cells of a db::Row, so a new column needs
// its place both here and in columnTable.
enum Column { Name, Number, Code, Density, Route, Grade, Id };

using ui::Reads;

constexpr ui::ColumnSpec columnTable[] = {
    { Name, u"P_NAME", u"Название", 3200 },
    { Number, u"P_NOMER", u"Номер", 1000, Qt::AlignHCenter, Reads::Integer },
    { Code, u"P_CODE", u"Код", 2300, Qt::AlignHCenter },
    { Density, u"P_DENSITY", u"Плотность [кг/м3]", 2100, Qt::AlignRight, Reads::Number },
    { Route, u"P_PIPE_NOMER", u"Маршрут", 1200, Qt::AlignHCenter, Reads::Integer },
    { Grade, u"P_SORT_NOMER", u"Номер сорта", 1800, Qt::AlignHCenter, Reads::Integer },
    { Id, u"P_ID", {}, 0, Qt::AlignLeft, Reads::Integer },
};
static_assert(ui::keysAreIndices(columnTable));

} // namespace

Form_Products::Form_Products(ui::AppContext& context, QWidget* parent)
    : ui::ListWindow(context, parent)
    , m_ui(std::make_unique<Ui::Form_Products>())
{
    m_ui->setupUi(this);
    setUpList({ m_ui->DataGrid_Products, m_ui->BTN_Insert, m_ui->BTN_Update, m_ui->BTN_Delete, m_ui->BTN_Export,
        m_ui->BTN_Import });
}

// Defined here because unique_ptr needs the complete Ui::Form_Products to delete it, and the
// header only declares that class.
Form_Products::~Form_Products() = default;

std::optional<exchange::Catalog> Form_Products::importCatalog() const
{
    return exchange::Catalog::Products;
}

QList<ui::ListColumn> Form_Products::columns() const
{
    return ui::listColumns(columnTable);
}

ui::ListQuery Form_Products::listQuery() const
{
    // The second field, where a list can put its ORDER BY, stays empty, so the row order is left
    // to the server.
    return { u"dbo.V_PRODUCTS"_s, {}, {} };
}

int Form_Products::keyColumn() const
{
    // The product number is the key column, although it is the second column (index 1) and the
    // name comes first.
    return Number;
}

void Form_Products::storeCurrentRow(const db::Row* row)
{
    ProductRecord& record = state().CurrentProduct;
    // Reset first, so a null row leaves an empty record instead of the product selected before.
    record = {};
    if (!row)
        return;
    record.P_NOMER = row->int16(Number);
    record.P_CODE = row->text(Code);
    record.P_NAME = row->text(Name);
    record.P_DENSITY = row->number(Density);
    record.P_PIPE_NOMER = row->int16(Route);
    record.P_SORT_NOMER = row->int16(Grade);
    record.P_ID = row->int32(Id);
}

ui::ProcedureCall Form_Products::deleteCall() const
{
    return { u"Proc_Del_PRODUCT"_s, { state().CurrentProduct.P_ID, state().UserId } };
}

ui::EditDialog* Form_Products::makeDialog(Module1::DialogMode mode)
{
    return new Form_Ins_Upd_Products(*this, mode);
}

bool Form_Products::pick(const db::Row& row)
{
    // Outside the charge dialog's pick mode the row is not taken, and false tells the caller so.
    if (state().ProductsMode != Module1::ProductPick::ChargeDialog)
        return false;
    if (auto* receiver = context().pickTargets.receiver<ui::ProductReceiver>(ui::PickTarget::ChargeDialog)) {
        // The receiver gets texts in the order name, id, density; the id is the database key P_ID,
        // not the product number.
        receiver->receiveProduct(
            { row.text(Name), QString::number(row.int32(Id)), core::trimmedNumberText(row.number(Density)) });
    }
    return true;
}
