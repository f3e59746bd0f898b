/*
 * Offers today as the period and passes the accepted bounds straight to the registry printout,
 * leaving the period of the operations list as it is.
 */
#include "form_time.h"

#include "ui/list_window.h"
#include "ui/report_printing.h"

using namespace Qt::Literals::StringLiterals;

Form_TIME::Form_TIME(ui::ListWindow& list)
    : ui::PeriodDialog(&list, u"Период времени"_s, list.context().messages)
    , m_list(list)
{
    const QDate today = list.context().clock.now().date();
    showBounds({ core::dayStartText(today), core::dayEndText(today) });
}

void Form_TIME::acceptPeriod(const core::PeriodBounds& bounds)
{
    ui::printRegistry(m_list.context(), m_list.connection(), bounds.start, bounds.end, this);
}
