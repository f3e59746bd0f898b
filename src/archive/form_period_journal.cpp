/*
 * Gives the shared period dialog the journal as parent and list.
 */
#include "form_period_journal.h"

#include "archive/form_journal.h"

Form_PERIOD_Journal::Form_PERIOD_Journal(Form_Journal& list)
    : ui::ListPeriodDialog(&list, list, list.context().messages)
{
}
