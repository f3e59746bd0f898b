#pragma once

#include "ui/app_context.h"

#include <QString>

class QWidget;

namespace manual {

// What happens at each stop of the tour: the screenshots of the manual, or
// the check that F1 opens the manual at the window's section.
class TourGuide
{
public:
    virtual ~TourGuide() = default;

    // The window as the manual shows it; `picture` is the file name the
    // manual gives it, without ".png".
    virtual void visit(QWidget* window, const QString& picture) = 0;
    // A document whose parameters the program has just stored for the
    // report program, to be shown as `picture`.
    virtual void printed(const QString& templateName, const QString& picture);
    // A figure of the worked example, as the program showed it.
    virtual void example(const QString& name, const QString& value);
};

// Walks through every window of the program as a dispatcher opens them, from
// the main window and the login on: each catalog with its dialog, an
// operation from its creation to its waybill, the seal register, the shift
// summary, the archive and the journal, the manual. The database is the
// demo rack (database/demo); `login` a user of level 3 with his password.
// Runs on the program's own windows and context, whose message service
// answers the seal question. An empty text, or where the tour stopped.
QString runTour(ui::AppContext& context, TourGuide& guide, const QString& login, const QString& password);

} // namespace manual
