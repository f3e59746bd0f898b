#pragma once

#include "module1/records.h"

#include <QString>
#include <QStringList>

// The program's shared state: the session, the settings, the picker modes and
// list filters, and the current-row records of the lists. One object, owned
// by main() and handed to the windows in ui::AppContext, with the start
// values the program begins with.
class Module1
{
public:
    // Session (logged out: 0, "(не зарегистрирован)", 0).
    qint32 UserId = 0;
    QString UserCaption;
    qint16 UserAccess = 0;

    // Settings; the first three lines of the settings file override the
    // report folders and the connection string.
    QString ReportToolDir;
    QString ReportDir;
    // Folders whose templates are used before those of ReportDir: for an
    // installed program the user's own and the site's.
    QStringList SiteReportDirs;
    QString ReportToolExe;
    QString WaybillTemplate;
    QString DbConnectionString;
    QString DbProvider;
    QString AppDir;
    QString IniName;
    QString IniPath;

    // Picker modes: which dialog a choice in a list goes to. Unset until the
    // list that sets the mode first opened.
    enum class WagonTypePick : qint16 { Unset = 0, Browse = 1, WagonDialog = 2 };
    enum class TankPick : qint16 { Unset = 0, Browse = 1, ChargeFirstTank = 2, ChargeSecondTank = 3 };
    enum class ProductPick : qint16 { Unset = 0, Browse = 1, ChargeDialog = 2 };
    // The catalogs that the operation dialogs pick from: tank cars, charges,
    // orders and seal types.
    enum class OperationPick : qint16 { Unset = 0, Browse = 1, CreateDialog = 2, EditDialog = 3 };

    // The mode an edit dialog opens in: create, edit, or the users list's
    // password dialog.
    enum class DialogMode : qint16 { Unset = 0, Create = 1, Edit = 2, Password = 3 };
    // The mode of the catalog edit dialog last opened.
    DialogMode EditMode = DialogMode::Unset;
    WagonTypePick WagonTypeMode = WagonTypePick::Unset;
    TankPick TanksMode = TankPick::Unset;
    ProductPick ProductsMode = ProductPick::Unset;
    OperationPick WagonsMode = OperationPick::Unset;
    OperationPick ChargesMode = OperationPick::Unset;
    OperationPick OrderDatMode = OperationPick::Unset;
    OperationPick SealTypeMode = OperationPick::Unset;

    // List filters: the subset of the tank-car list (1 all, 2 active, 3
    // blocked, 4 by number) and the digits last searched for.
    qint16 WagonActiveFilter = 0;
    QString WagonNumberFilter;

    // The subset of the charge list (1 all, 2 active, 3 blocked) and the
    // order of the order list (1 by date, 2 by number), both set when their
    // list opens.
    qint16 ChargeActiveFilter = 0;
    qint16 OrderSortMode = 0;

    // The operations list: its load-state filter (1 all states within the
    // period, 2 to 7 one state), its activity filter (1 all, 2 active, 3
    // inactive) and its period of creation dates (YYYY-MM-DD HH:MM:SS).
    qint16 OperStateFilter = 0;
    qint16 OperActivityFilter = 0;
    QString OperPeriodStart;
    QString OperPeriodEnd;

    // The periods of the archive (end of loading) and of the journal (event
    // time), YYYY-MM-DD HH:MM:SS, set to their defaults when each list opens.
    QString ArchivePeriodStart;
    QString ArchivePeriodEnd;
    QString JournalPeriodStart;
    QString JournalPeriodEnd;
    // The period of the seal journal (the date of each seal's operation).
    QString SealPeriodStart;
    QString SealPeriodEnd;

    // The current rows of the lists; only each list writes its own.
    SealTypeRecord CurrentSealType;
    WagonTypeRecord CurrentWagonType;
    WagonRecord CurrentWagon;
    TankRecord CurrentTank;
    ProductRecord CurrentProduct;
    ChargeRecord CurrentCharge;
    OrderRecord CurrentOrder;
    UserRecord CurrentUser;
    OperationRecord CurrentOperation;
    ArchiveRecord CurrentArchiveRow;
    SealRecord CurrentSeal;

    // The session of a user whose login the database accepted.
    void logIn(qint32 userId, const QString& caption, qint16 access);
    // Back to nobody logged in.
    void logOut();

    // Everything to the values of a fresh start in the folder `startDir`.
    void reset(const QString& startDir);
};
