#pragma once

#include "ui/period_dialog.h"

class Form_Journal;

// The period of event times of the journal.
class Form_PERIOD_Journal final : public ui::ListPeriodDialog
{
    Q_OBJECT
public:
    explicit Form_PERIOD_Journal(Form_Journal& list);
};
