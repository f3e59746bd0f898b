/*
 * Passes the list twice, as parent window and as period holder.
 */
#include "form_period_oper.h"

#include "operations/form_opers.h"

Form_PERIOD_OPER::Form_PERIOD_OPER(Form_OPERS& list)
    : ui::ListPeriodDialog(&list, list, list.context().messages)
{
}
