/*
 * Loads Qt's Russian texts from Qt's translations folder; if loading fails, nothing is installed.
 */
#include "translation.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

namespace ui {

void installQtTranslation(QApplication& application)
{
    // Owned by the application, because installing a translator does not take ownership.
    auto* translator = new QTranslator(&application);
    if (translator->load(
            QLocale(QLocale::Russian), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

} // namespace ui
