#pragma once

#include <QLockFile>

namespace app {

// Tells whether another copy of the program runs for this user. The lock is
// held as long as this object lives; a lock left by a copy that died is taken
// over.
class SingleInstance
{
public:
    SingleInstance();
    bool acquire();

private:
    QLockFile m_lock;
};

} // namespace app
