#pragma once

#include <string>
#include <sys/types.h>

// The lock that makes one process the instance of a runtime folder. A whole-file lock of the open
// file, as Qt's QLockFile takes it (so an earlier version that holds one is respected): the kernel
// lets go of it however the holder ends, so a lock that no living process holds is taken over at
// once, whatever the file says. The file names its holder in QLockFile's format (pid, program,
// host), for the user and for earlier versions. Plain C++.
class InstanceLock
{
public:
    enum class State
    {
        held,
        busy,   // a living process holds it: holder() names it when the file says who
        failed, // the file cannot be used (see error())
    };

    // Takes the lock at `path`, in a folder private to this user, without waiting.
    static InstanceLock take(const std::string &path);

    InstanceLock() = default;
    InstanceLock(InstanceLock &&other) noexcept;
    InstanceLock &operator=(InstanceLock &&other) noexcept;
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    // Removes the file, while it is still this lock's, and lets go of it.
    ~InstanceLock();

    State state() const { return m_state; }
    pid_t holder() const { return m_holder; }
    const std::string &error() const { return m_error; }

private:
    void release();

    std::string m_path;
    int m_fd = -1;
    State m_state = State::failed;
    pid_t m_holder = 0;
    std::string m_error;
};
