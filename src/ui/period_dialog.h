#pragma once

#include "core/period_defaults.h"
#include "ui/messages.h"

#include <QDialog>

#include <memory>

namespace Ui {
class PeriodDialog;
}

namespace ui {

// "Записи за период с <start> по <end>": the label of a list shown over a period.
QString periodLabelText(const core::PeriodBounds& bounds);

// The two bounds of a period in boxes side by side (start left, end right),
// typed as YYYY-MM-DD HH:MM:SS with only digits, colons, blanks and minus
// signs, and the buttons "Принять" and "Отмена". Accepting hands both texts,
// trimmed and otherwise as typed, to acceptPeriod and closes the dialog; a
// text that cannot be sent as it is (a pasted control character) is refused
// with a message and nothing changes.
class PeriodDialog : public QDialog
{
    Q_OBJECT
public:
    ~PeriodDialog() override;

protected:
    PeriodDialog(QWidget* owner, const QString& caption, Messages& messages);

    void showBounds(const core::PeriodBounds& bounds);
    virtual void acceptPeriod(const core::PeriodBounds& bounds) = 0;

private:
    void save();

    std::unique_ptr<Ui::PeriodDialog> m_ui;
    Messages& m_messages;
};

// A list shown over a period, as its period dialog sees it.
class PeriodList
{
public:
    virtual ~PeriodList() = default;
    virtual core::PeriodBounds period() const = 0;
    // Keeps the new bounds, shows them in the list's label and re-queries.
    virtual void applyPeriod(const core::PeriodBounds& bounds) = 0;
};

// The period dialog of a list ("Укажите период"): it opens on the list's
// bounds and gives the accepted ones back to it. It belongs to the list and
// closes with it.
class ListPeriodDialog : public PeriodDialog
{
    Q_OBJECT
protected:
    ListPeriodDialog(QWidget* owner, PeriodList& list, Messages& messages);

private:
    void acceptPeriod(const core::PeriodBounds& bounds) override;

    PeriodList& m_list;
};

} // namespace ui
