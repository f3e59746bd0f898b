/*
 * Sets the shared state to its start values and switches the user between logged in and logged
 * out.
 */
#include "module1.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

void Module1::logIn(qint32 userId, const QString& caption, qint16 access)
{
    UserId = userId;
    UserCaption = caption;
    UserAccess = access;
}

void Module1::logOut()
{
    UserId = 0;
    UserCaption = u"(не зарегистрирован)"_s;
    UserAccess = 0;
}

// Assigning a fresh object first returns the fields not named below to their member defaults; done
// later, it would wipe the values set here.
void Module1::reset(const QString& startDir)
{
    *this = Module1();
    // The member default leaves UserCaption empty, so the logged-out caption has to come from
    // here.
    logOut();
#ifdef Q_OS_WIN
    ReportToolDir = u"c:"_s;
    ReportToolExe = u"FastReport.exe"_s;
#else
    // Our own report program, built and installed beside this one.
    ReportToolDir = QCoreApplication::applicationDirPath();
    ReportToolExe = u"veks-report"_s;
#endif
    ReportDir = startDir + u"/Reports"_s;
    WaybillTemplate = u"Waybill_4.fr3"_s;
    WagonActiveFilter = 0;
    WagonTypeMode = WagonTypePick::Browse;
    TanksMode = TankPick::Browse;
    ProductsMode = ProductPick::Browse;
    DbConnectionString = u"to_VEKS"_s;
    DbProvider = u"MSDASQL"_s;
    AppDir = startDir;
    IniName = u"Project_VEKS.INI"_s;
    // Built from AppDir and IniName, so both must be set before it.
    IniPath = AppDir + u'/' + IniName;
}
