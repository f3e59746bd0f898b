#include "progress_dialog.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace ui {

ProgressDialog::ProgressDialog(QWidget* parent)
    : m_dialog(parent)
{
    m_dialog.setObjectName(u"Progress_Exchange"_s);
    m_dialog.setWindowTitle(u"Ход работы"_s);
    m_dialog.setCancelButtonText(u"Прервать"_s);
    m_dialog.setWindowModality(Qt::ApplicationModal);
    // Shown once a step has taken half a second: short files need no bar.
    m_dialog.setMinimumDuration(500);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_sinceEvents.start();
}

void ProgressDialog::begin(const QString& what, qint64 total)
{
    m_total = total;
    m_dialog.setLabelText(what + u'…');
    // The bar counts in thousandths, whatever the total.
    m_dialog.setRange(0, total > 0 ? 1000 : 0);
    m_dialog.setValue(0);
}

bool ProgressDialog::advance(qint64 done)
{
    if (m_sinceEvents.elapsed() >= 40) {
        m_dialog.setValue(m_total > 0 ? int(std::min<qint64>(1000, done * 1000 / m_total)) : 0);
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    return !m_dialog.wasCanceled();
}

} // namespace ui
