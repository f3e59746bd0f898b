/*
 * Marks the process as not dumpable on Linux, and zeroes and empties strings on request.
 */
#include "secret_memory.h"

#include <algorithm>

#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace core {

void forbidCoreDumps()
{
#if defined(Q_OS_LINUX)
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

void wipe(QString& text)
{
    std::fill(text.begin(), text.end(), QChar(0));
    text.clear();
}

} // namespace core
