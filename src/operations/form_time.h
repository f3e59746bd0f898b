#pragma once

#include "ui/period_dialog.h"

namespace ui {
class ListWindow;
}

// The period of the registry ("Период времени"): it opens on today from
// 00:00:00 to 23:59:59, and "Принять" prints the registry of the period
// typed, checked for nothing else. It belongs to the operations list, whose
// connection stores the parameters, and closes with it.
class Form_TIME final : public ui::PeriodDialog
{
    Q_OBJECT
public:
    explicit Form_TIME(ui::ListWindow& list);

private:
    void acceptPeriod(const core::PeriodBounds& bounds) override;

    ui::ListWindow& m_list;
};
