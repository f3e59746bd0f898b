/*
 * Edits a copy of the dialog's temperature text and writes it back when the user presses Enter or
 * OK; Escape or closing the window leaves the dialog's box as it was.
 */
#include "temperature_window.h"

#include "ui_temperature_window.h"

#include "ui/key_filter.h"

TemperatureWindow::TemperatureWindow(QLineEdit* temperature, QWidget* dialog)
    : QDialog(dialog)
    , m_ui(std::make_unique<Ui::TemperatureWindow>())
    , m_temperature(temperature)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
    m_ui->setupUi(this);
    // No minus sign: temperatures below 0 °C cannot be entered.
    ui::KeyFilter::measure(m_ui->Txt_Value);
    m_ui->Txt_Value->setText(temperature->text());
    connect(m_ui->Txt_Value, &QLineEdit::returnPressed, this, &TemperatureWindow::acceptValue);
    connect(m_ui->Comm_OK, &QPushButton::clicked, this, &TemperatureWindow::acceptValue);
    connect(m_ui->Comm_Escape, &QPushButton::clicked, this, &TemperatureWindow::close);
}

TemperatureWindow::~TemperatureWindow() = default;

void TemperatureWindow::acceptValue()
{
    // The QPointer turns null when the box is destroyed, so a late accept just closes the window.
    if (m_temperature)
        m_temperature->setText(m_ui->Txt_Value->text());
    close();
}
