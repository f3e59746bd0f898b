#pragma once

#include <QString>

namespace app {

// Tells whether another copy of the program runs for this user. The lock is a
// file in the user's private runtime folder (XDG_RUNTIME_DIR, else the
// private folder Qt makes for the user) that a running copy holds locked; the
// system releases the lock when that copy ends, however it ends. What the file
// holds does not matter, so neither a file left behind nor one put there by
// anybody else stops the program. The lock is held as long as this object
// lives.
class SingleInstance
{
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another live copy holds the lock. Without a private
    // folder there is no lock to take, and the program runs.
    bool acquire();

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace app
