/*
 * Lets the user type the two bounds of a period and hands them on. The base dialog fills its boxes
 * through showBounds, checks the texts in save and passes them to the virtual acceptPeriod; the
 * list's variant takes its bounds from a PeriodList and returns the accepted ones to it.
 */
#include "period_dialog.h"

#include "ui_period_dialog.h"

#include "core/bound_text.h"
#include "core/text.h"
#include "ui/key_filter.h"

using namespace Qt::Literals::StringLiterals;

namespace ui {

QString periodLabelText(const core::PeriodBounds& bounds)
{
    return u"Записи за период с "_s + bounds.start + u" по "_s + bounds.end;
}

PeriodDialog::PeriodDialog(QWidget* owner, const QString& caption, Messages& messages)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::PeriodDialog>())
    , m_messages(messages)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
    // Creates the boxes, labels and buttons, so it must come before everything below that uses
    // m_ui.
    m_ui->setupUi(this);
    // The start and the end stand in columns of one width.
    const int column = qMax(m_ui->Label1->sizeHint().width(), m_ui->Label2->sizeHint().width());
    // Both columns get the wider label's width: hints of 80 and 120 make each at least 120.
    m_ui->layout->setColumnMinimumWidth(0, column);
    m_ui->layout->setColumnMinimumWidth(1, column);
    setWindowTitle(caption);
    KeyFilter::periodText(m_ui->Txt_Start_Time);
    KeyFilter::periodText(m_ui->Txt_End_Time);
    connect(m_ui->Comm_Save, &QPushButton::clicked, this, &PeriodDialog::save);
    connect(m_ui->Comm_Exit, &QPushButton::clicked, this, &PeriodDialog::close);
}

// Defined here because destroying m_ui needs the complete Ui::PeriodDialog, which the header only
// forward-declares.
PeriodDialog::~PeriodDialog() = default;

void PeriodDialog::showBounds(const core::PeriodBounds& bounds)
{
    m_ui->Txt_Start_Time->setText(core::trimSpaces(bounds.start));
    m_ui->Txt_End_Time->setText(core::trimSpaces(bounds.end));
}

void PeriodDialog::save()
{
    const core::PeriodBounds bounds { core::trimSpaces(m_ui->Txt_Start_Time->text()),
        core::trimSpaces(m_ui->Txt_End_Time->text()) };
    // The start is checked before the end, and the first problem ends the save with the dialog
    // still open and the typed texts kept.
    for (const QString& bound : { bounds.start, bounds.end }) {
        if (const QString problem = core::boundTextProblem(bound); !problem.isEmpty()) {
            m_messages.warn(this, titles::attention(), problem);
            return;
        }
    }
    acceptPeriod(bounds);
    close();
}

ListPeriodDialog::ListPeriodDialog(QWidget* owner, PeriodList& list, Messages& messages)
    : PeriodDialog(owner, u"Укажите период"_s, messages)
    , m_list(list)
{
    // The base constructor has already made the boxes, so they can be filled here.
    showBounds(list.period());
}

void ListPeriodDialog::acceptPeriod(const core::PeriodBounds& bounds)
{
    m_list.applyPeriod(bounds);
}

} // namespace ui
