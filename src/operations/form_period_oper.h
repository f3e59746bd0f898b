#pragma once

#include "ui/period_dialog.h"

namespace ui {
class ListWindow;
}

// The period of creation dates of the operations list.
class Form_PERIOD_OPER final : public ui::ListPeriodDialog
{
    Q_OBJECT
public:
    Form_PERIOD_OPER(ui::ListWindow& list, ui::PeriodList& period);
};
