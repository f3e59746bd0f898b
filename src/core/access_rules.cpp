/*
 * Maps access levels to rights; levels 1 and 2 open the same parts, but only 2 may change data.
 */
#include "access_rules.h"

namespace core {

MainWindowAccess mainWindowAccess(int userAccess)
{
    switch (userAccess) {
    case 1:
    case 2:
        return { false, true, false };
    case 3:
    case 4:
        return { true, true, true };
    default:
        return {};
    }
}

bool allowsChanges(int userAccess)
{
    return userAccess != 0 && userAccess != 1;
}

} // namespace core
