/*
 * Gives the shared period dialog the archive as parent and list.
 */
#include "form_period_a.h"

#include "archive/form_archiv.h"

Form_PERIOD_A::Form_PERIOD_A(Form_ARCHIV& list)
    : ui::ListPeriodDialog(&list, list, list.context().messages)
{
}
