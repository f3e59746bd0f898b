#pragma once

#include <QString>

class QWidget;

namespace db {
class Connection;
}

namespace ui {

struct AppContext;

// Printing hands a document to the report program: the parameters are
// stored in the database over the operations list's connection, then the
// report program is started on the template, without a shell and not waited
// for, in the program's own current folder. A template or a report program
// that is missing is named under "Внимание", the template first, and nothing
// is started; the parameters are stored all the same. A database that
// refuses or cannot store them is reported under "Внимание!" and nothing is
// checked or started.
//
// The report program gets the report key of the program's session through
// its environment, so that it prints this program's document even where
// several programs share one database login and address.

// The waybill of an operation, on the template that the car's size chooses.
void printWaybill(
    AppContext& context, const db::Connection& connection, int wagonSize, qint32 operationId, QWidget* parent);

// The registry of the period, its bounds trimmed and otherwise as typed.
void printRegistry(
    AppContext& context, const db::Connection& connection, const QString& start, const QString& end, QWidget* parent);
// The shift summary of the period, likewise.
void printSummary(
    AppContext& context, const db::Connection& connection, const QString& start, const QString& end, QWidget* parent);

} // namespace ui
