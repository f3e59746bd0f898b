#pragma once

#include "exchange/catalogs.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace exchange {

// veks-import CATALOG FILE [--dry-run] [--sheet NAME] [--all-or-nothing]
//             [--refused FILE] [--login NAME]
struct ImportArguments
{
    Catalog catalog = Catalog::Wagons;
    QString file;
    QString sheet;
    QString refusedFile;
    QString login;
    bool dryRun = false;
    bool allOrNothing = false;
};

// The exit codes of veks-import.
enum class ImportExit { Accepted = 0, Refused = 1, Failed = 2 };

QString importUsage();

// The arguments, or none with `problem` set.
std::optional<ImportArguments> parseImportArguments(const QStringList& arguments, QString* problem);

// Runs the import the arguments ask for: logs in with the login and the
// password read from `in` (the terminal, without echo, when it is one),
// prints the summary and the rows not stored to `out`, problems to `err`.
ImportExit runImport(const ImportArguments& arguments, std::FILE* in, std::FILE* out, std::FILE* err);

} // namespace exchange
