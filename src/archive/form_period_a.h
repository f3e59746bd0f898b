#pragma once

#include "ui/period_dialog.h"

class Form_ARCHIV;

// The period of loading ends of the archive.
class Form_PERIOD_A final : public ui::ListPeriodDialog
{
    Q_OBJECT
public:
    explicit Form_PERIOD_A(Form_ARCHIV& list);
};
