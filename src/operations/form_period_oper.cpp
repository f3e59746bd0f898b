/*
 * Ties the shared period dialog to a list window, its period and its messages.
 */
#include "form_period_oper.h"

#include "ui/list_window.h"

Form_PERIOD_OPER::Form_PERIOD_OPER(ui::ListWindow& list, ui::PeriodList& period)
    : ui::ListPeriodDialog(&list, period, list.context().messages)
{
}
