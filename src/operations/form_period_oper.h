#pragma once

#include "ui/period_dialog.h"

class Form_OPERS;

// The period of creation dates of the operations list.
class Form_PERIOD_OPER final : public ui::ListPeriodDialog
{
    Q_OBJECT
public:
    explicit Form_PERIOD_OPER(Form_OPERS& list);
};
