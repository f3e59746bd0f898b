#pragma once

#include <QString>

namespace app {

// Tells whether another copy of the program runs for this user. The lock is a
// file in the user's private runtime folder (XDG_RUNTIME_DIR, else the
// private folder Qt makes for the user) that a running copy holds locked; the
// system releases the lock when that copy ends, however it ends. What the file
// holds does not matter, so neither a file left behind nor one put there by
// anybody else stops the program. The lock fails closed: a folder that is not
// this user's alone, a lock path that is no plain file, or any other reason
// the lock cannot be taken stops the program with that reason. The lock is
// held as long as this object lives.
class SingleInstance
{
public:
    enum class Outcome {
        Acquired,
        HeldByAnother, // another live copy runs
        Failed, // problem() says why
    };

    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Outcome acquire();
    QString problem() const { return m_problem; }

private:
    QString m_folder;
    QString m_problem;
    int m_fd = -1;
};

} // namespace app
