#pragma once

#include <QString>

class TestDatabase;

// Loads the demo data of database/demo into the database, file by file, as
// the set-up script does, with the demo users' passwords login + "-pw"; an
// empty text, or what went wrong.
QString loadDemoData(TestDatabase& db);
