#pragma once

#include <QString>

// The current-row records of the lists: the fields of the row the user stands
// on, empty texts and zeros when there is none. Dialogs and delete actions
// take identifiers and old values from here, never from a grid.

struct SealTypeRecord
{
    QString ST_CODE;
    QString ST_NAME;
    qint32 ST_ID = 0;
};

struct WagonTypeRecord
{
    QString WT_CODE;
    QString WT_NAME;
    double WT_LOADVOL = 0;
    double WT_VOLUME = 0;
    double WT_EMPTY = 0;
    double WT_MAXW = 0;
    double WT_LOADW = 0;
    double WT_SIZE = 0;
    qint32 WT_ID = 0;
};

struct WagonRecord
{
    QString W_NOMER;
    QString WT_CODE;
    double W_EMPTY_W = 0;
    double W_MAX_W = 0;
    double W_LOAD_W = 0;
    double W_LOAD_VOL = 0;
    double W_VOLUME = 0;
    qint16 W_SIZE = 0;
    QString W_KEY;
    QString W_COMMENT;
    qint32 W_ID = 0;
    qint32 W_TYPE_ID = 0;
    QString W_PASS_NOMER;
    QString W_ZEUGN_NOMER;
    qint16 W_KEY_ACTIVE = 0; // -1 active, 0 blocked
};

struct TankRecord
{
    qint16 T_NOMER = 0;
    QString T_CODE;
    QString T_NAME;
    qint32 T_ID = 0;
};

struct ProductRecord
{
    qint16 P_NOMER = 0;
    QString P_CODE;
    QString P_NAME;
    double P_DENSITY = 0;
    qint16 P_PIPE_NOMER = 0;
    qint16 P_SORT_NOMER = 0;
    qint32 P_ID = 0;
};

struct ChargeRecord
{
    QString CH_NOMER;
    QString CH_NAME;
    QString P_NAME;
    double CH_DENSITY15 = 0;
    QString T_NOMER;
    QString CH_PASSPORT;
    QString T_NOMER2; // empty for a charge from one tank
    QString CH_PASSPORT2;
    qint32 CH_ID = 0;
    qint32 CH_PRODUCT_ID = 0;
    qint32 CH_TANK_ID = 0;
    qint32 CH_TANK2_ID = 0; // 0 for a charge from one tank
    qint16 CH_KEY_ACTIVE = 0; // -1 active, 0 blocked
};

struct OrderRecord
{
    QString OD_ORDER_NOMER;
    QString OD_ORDER_DATE; // DD.MM.YYYY
    QString OD_DEST_STATION;
    qint32 OD_ID = 0;
};

struct UserRecord
{
    QString U_LOGIN;
    QString U_FAMALY;
    QString U_NAME;
    QString AT_NAME;
    QString U_ACTIVE;
    qint32 U_ID = 0;
    qint16 U_ACCESS_ID = 0;
    qint16 U_KEY_ACTIVE = 0; // -1 active, 0 blocked
};

// The operation that is the current row of the operations list. Dates as
// DD.MM.YYYY hh:mm; an operation not loaded yet has an empty end time and
// masses of 0. Identifiers and numbers are 32-bit: a busy rack passes 32,767
// operations within a year.
struct OperationRecord
{
    qint32 OP_NOMER = 0;
    QString W_NOMER;
    QString P_NAME;
    QString OD_ORDER_NOMER;
    double OP_MASSA_PRESET = 0;
    double OP_W_EMPTY = 0;
    double OP_MASSA_SHIP = 0;
    double OP_MASSA_BRUTTO = 0;
    QString OP_END_TIME;
    QString CH_NOMER;
    qint16 OP_TRACK_NOMER = 0;
    qint16 OP_RASCH_NOMER = 0;
    QString OP_DISPO_DATE;
    qint32 OP_ID = 0;
    qint32 OP_WAGON_ID = 0;
    qint32 OP_CHARGE_ID = 0;
    qint32 OP_ORDER_ID = 0;
    qint32 OP_SEALTYPE_ID = 0;
    qint32 OP_DISPO_USER_ID = 0;
    qint32 OP_LOAD_USER_ID = 0;
    qint16 W_SIZE = 0;
    qint16 OP_IS_ACTIVE = 0; // -1 active, 0 inactive
};

// The current row of the archive list: the operation its view window shows.
struct ArchiveRecord
{
    qint32 OP_ID = 0;
};

// A row of the seal journal: its operation, current (0) or archived (1).
struct SealRecord
{
    qint32 OP_ID = 0;
    qint16 OP_ARCHIVED = 0;
};
