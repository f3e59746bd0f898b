#pragma once

#include "ui/period_dialog.h"

class Form_SEALS;

// The period of the seal journal.
class Form_PERIOD_SEALS final : public ui::ListPeriodDialog
{
    Q_OBJECT
public:
    explicit Form_PERIOD_SEALS(Form_SEALS& list);
};
