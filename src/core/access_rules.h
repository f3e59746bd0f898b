#pragma once

// Which parts of the program an access level opens.
namespace core {

struct MainWindowAccess
{
    bool users = false; // "Пользователи"
    bool catalogs = false; // the catalogs, operations and archive
    bool journal = false; // "Журнал"
};

// 1 and 2 open the catalogs, 3 and 4 everything; 0 and any other value nothing.
MainWindowAccess mainWindowAccess(int userAccess);

// Whether create, edit, delete and print buttons work: every level but 0 and 1.
bool allowsChanges(int userAccess);

} // namespace core
