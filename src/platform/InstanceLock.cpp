#include "InstanceLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Whether `path` still names the file open at `fd`: a lock on a file that its last holder removed
// as it ended guards nothing.
bool stillThere(int fd, const std::string &path)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// "4242\ngrumblix-app\nhostname\n", as QLockFile writes it.
std::string contents()
{
    std::string program;
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        program.assign(self, size_t(length));
        program.erase(0, program.rfind('/') + 1);
    }
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return std::to_string(::getpid()) + "\n" + program + "\n" + host + "\n";
}

// The pid on the file's first line; 0 when it names none.
pid_t pidIn(int fd)
{
    char buffer[64];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0)
        return 0;
    buffer[n] = '\0';
    char *end = nullptr;
    const long pid = std::strtol(buffer, &end, 10);
    return end != buffer && *end == '\n' && pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

} // namespace

InstanceLock InstanceLock::take(const std::string &path)
{
    InstanceLock lock;
    lock.m_path = path;
    const auto fail = [&](const std::string &reason) {
        lock.m_error = path + " " + reason;
        return std::move(lock);
    };
    // A file removed between its open and its lock (its holder ending) is opened again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0)
            return fail(std::string("cannot be opened: ") + std::strerror(errno));
        struct stat info = {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            ::close(fd);
            return fail("is not a file of this user's");
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                lock.m_holder = pidIn(fd);
            ::close(fd);
            if (error != EWOULDBLOCK)
                return fail(std::string("cannot be locked: ") + std::strerror(error));
            lock.m_state = State::busy;
            return lock;
        }
        if (!stillThere(fd, path)) {
            ::close(fd);
            continue;
        }
        // Whatever an earlier holder left there, it is not about this one.
        const std::string text = contents();
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != ssize_t(text.size())) {
            // Held all the same: what the file says is only for the user.
        }
        lock.m_fd = fd;
        lock.m_state = State::held;
        return lock;
    }
    return fail("keeps being replaced by another program");
}

InstanceLock::InstanceLock(InstanceLock &&other) noexcept
{
    *this = std::move(other);
}

InstanceLock &InstanceLock::operator=(InstanceLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_state = std::exchange(other.m_state, State::failed);
        m_holder = other.m_holder;
        m_error = std::move(other.m_error);
    }
    return *this;
}

InstanceLock::~InstanceLock()
{
    release();
}

void InstanceLock::release()
{
    if (m_fd < 0)
        return;
    // Removed before it is let go of, so that nobody takes a lock on a file on its way out.
    if (stillThere(m_fd, m_path))
        ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}
