#pragma once

#include "exchange/progress.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace ui {

// A progress bar with a cancel button ("Прервать") for a long import or
// export. It is modal for the whole program while it shows, so that no
// window the step works on closes under it; between steps it lets the
// windows repaint and the cancel button be pressed.
class ProgressDialog final : public exchange::Progress
{
public:
    explicit ProgressDialog(QWidget* parent);

    void begin(const QString& what, qint64 total) override;
    bool advance(qint64 done) override;

    QProgressDialog& dialog() { return m_dialog; }

private:
    QProgressDialog m_dialog;
    qint64 m_total = 0;
    QElapsedTimer m_sinceEvents;
};

} // namespace ui
