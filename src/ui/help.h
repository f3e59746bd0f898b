#pragma once

#include "ui/form_help.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace ui {

// The operator's manual the program shows: index.html of the manual installed
// beside the program (share/veks/manual next to its bin folder), or of the
// build tree the program was built in (manual/html). An empty text when
// neither is there.
QString manualIndex();

// The name of the window's class, without its namespace (Form_OPERS).
QString windowClass(const QWidget* window);

// The operator's manual inside the program. Installed as an event filter of
// the application, F1 in any window opens the manual at that window's
// section, whose anchor is the window's class name (Form_OPERS, ...); the
// "Справка" button of the main window sends F1 to its window.
class Help final : public QObject
{
    Q_OBJECT
public:
    explicit Help(QString index = manualIndex(), QObject* parent = nullptr);
    ~Help() override;

    // Opens the manual at the section of this window, or brings it forward there.
    void showFor(const QWidget* window);
    // The manual's window that shows the section.
    Form_Help* showSection(const QString& section);

    // The section of a window: the anchor of its class; a window of Qt's own
    // (a file dialog) has the section of the window it was opened from, and
    // one of no window of the program the manual's start (empty).
    static QString sectionOf(const QWidget* window);

    // The help window, once it was opened (closing it hides it).
    Form_Help* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_index;
    QPointer<Form_Help> m_window;
};

} // namespace ui
