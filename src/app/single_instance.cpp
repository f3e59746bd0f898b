#include "single_instance.h"

#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace app {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// XDG_RUNTIME_DIR as it is, never a folder Qt would choose instead of an
// unfit one: every start of this user must find the same lock.
SingleInstance::SingleInstance()
    : m_folder(qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
            ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
            : qEnvironmentVariable("XDG_RUNTIME_DIR"))
{
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

SingleInstance::Outcome SingleInstance::acquire()
{
    if (m_folder.isEmpty()) {
        m_problem = u"there is no private runtime folder of this user (XDG_RUNTIME_DIR)"_s;
        return Outcome::Failed;
    }
    // Another user's folder, or one others may write to, could hold a lock
    // that is not this user's.
    struct stat folder
    {
    };
    if (::lstat(m_folder.toLocal8Bit().constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)
        || folder.st_uid != ::geteuid() || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        m_problem = u"the runtime folder "_s + m_folder + u" is not this user's alone"_s;
        return Outcome::Failed;
    }
    const QString path = m_folder + u"/veks.lock"_s;
    // O_NOFOLLOW: the lock is this file, never one a link points to.
    m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_problem = path + u": "_s + systemError();
        return Outcome::Failed;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldByAnother = errno == EWOULDBLOCK;
        m_problem = path + u": "_s + systemError();
        ::close(m_fd);
        m_fd = -1;
        return heldByAnother ? Outcome::HeldByAnother : Outcome::Failed;
    }
    // The holder's process id, for whoever looks; nothing here reads it back.
    const std::string pid = std::to_string(::getpid()) + '\n';
    const bool recorded = ::ftruncate(m_fd, 0) == 0 && ::write(m_fd, pid.data(), pid.size()) == ssize_t(pid.size());
    Q_UNUSED(recorded)
    return Outcome::Acquired;
}

} // namespace app
