/*
 * Gives the shared period dialog the seal journal as parent and list.
 */
#include "form_period_seals.h"

#include "archive/form_seals.h"

Form_PERIOD_SEALS::Form_PERIOD_SEALS(Form_SEALS& list)
    : ui::ListPeriodDialog(&list, list, list.context().messages)
{
}
