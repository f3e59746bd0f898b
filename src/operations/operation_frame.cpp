/*
 * Builds the group box's controls from the generated form, whose complete type the unique_ptr
 * needs here.
 */
#include "operation_frame.h"

#include "ui_operation_frame.h"

OperationFrame::OperationFrame(QWidget* parent)
    : QGroupBox(parent)
    , m_ui(std::make_unique<Ui::OperationFrame>())
{
    m_ui->setupUi(this);
}

OperationFrame::~OperationFrame() = default;
