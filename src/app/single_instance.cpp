#include "single_instance.h"

#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace app {

SingleInstance::SingleInstance()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty())
        m_path = folder + u"/veks.lock"_s;
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SingleInstance::acquire()
{
    if (m_path.isEmpty())
        return true;
    // O_NOFOLLOW: the lock is this file, never one a link points to.
    m_fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return true;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldByAnother = errno == EWOULDBLOCK;
        ::close(m_fd);
        m_fd = -1;
        return !heldByAnother;
    }
    // The holder's process id, for whoever looks; nothing here reads it back.
    const std::string pid = std::to_string(::getpid()) + '\n';
    const bool recorded = ::ftruncate(m_fd, 0) == 0 && ::write(m_fd, pid.data(), pid.size()) == ssize_t(pid.size());
    Q_UNUSED(recorded)
    return true;
}

} // namespace app
