#include "single_instance.h"

#include <QDir>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace app {

SingleInstance::SingleInstance()
    : m_lock(QDir::tempPath() + u"/veks-"_s + QString::number(::getuid()) + u".lock"_s)
{
    // Only a lock whose process is gone is stale, however old it is.
    m_lock.setStaleLockTime(0);
}

bool SingleInstance::acquire()
{
    return m_lock.tryLock(0);
}

} // namespace app
