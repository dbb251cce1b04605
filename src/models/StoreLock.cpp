#include "StoreLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// SQLite locks the byte at 1 GiB (its pending byte), the one after it and the 510 after those.
// The writer's byte lies past them, where no connection of SQLite's ever takes a lock.
constexpr off_t writerByte = 0x40000000 + 0x1000;

// Attempts at a file that is being made, removed or replaced by someone else meanwhile.
constexpr int attempts = 8;

struct flock range(short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// 0: taken; EAGAIN: another holds it; otherwise why it could not be tried (EINVAL: the file system
// has no locks of open file descriptions).
int tryLock(int fd, short type, off_t start, off_t length)
{
    struct flock lock = range(type, start, length);
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return 0;
    return errno == EAGAIN || errno == EACCES ? EAGAIN : errno;
}

// The whole note file, as earlier versions lock it; whole-file locks where byte ranges fail.
int tryLockNote(int fd)
{
    const int locked = tryLock(fd, F_WRLCK, 0, 0);
    if (locked != EINVAL)
        return locked;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    return errno == EWOULDBLOCK ? EAGAIN : errno;
}

// Whether anyone holds a lock on the range of the file open at `fd`.
bool isTaken(int fd, off_t start, off_t length, bool wholeFileFallback)
{
    struct flock lock = range(F_WRLCK, start, length);
    if (::fcntl(fd, F_OFD_GETLK, &lock) == 0)
        return lock.l_type != F_UNLCK;
    if (errno != EINVAL || !wholeFileFallback)
        return false;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` still names the file open at `fd` (through a link, when `follow`): a lock on a
// file that was removed or replaced meanwhile guards nothing.
bool stillThere(int fd, const std::string &path, bool follow)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 &&
           (follow ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named)) == 0 &&
           sameFile(open, named);
}

// Whether a writer holds the store at `storePath` by its byte.
bool storeIsTaken(const std::string &storePath)
{
    const int fd = ::open(storePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info = {};
    const bool taken = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && isTaken(fd, writerByte, 1, false);
    ::close(fd);
    return taken;
}

// "4242\n/run/user/1000/grumblix.socket\n": a note is whole only with its last line feed.
std::optional<StoreLock::Note> parseNote(const std::string &text)
{
    const size_t first = text.find('\n');
    if (first == std::string::npos || first == 0 || text.back() != '\n')
        return std::nullopt;
    const std::string pidText = text.substr(0, first);
    char *end = nullptr;
    const long pid = std::strtol(pidText.c_str(), &end, 10);
    if (*end != '\0' || pid <= 0)
        return std::nullopt;
    std::string address = text.substr(first + 1, text.size() - first - 2);
    if (address.find('\n') != std::string::npos || address.find('\0') != std::string::npos)
        return std::nullopt;
    return StoreLock::Note{pid_t(pid), std::move(address)};
}

bool writeNote(int fd, const std::string &text)
{
    if (::ftruncate(fd, 0) != 0)
        return false;
    return text.empty() || ::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size());
}

// Opens the note file at `path`, made (0600) when missing and `create` (*made then); -1 with
// *error set otherwise, and *missing when nothing lies there. Never through a link: the file is
// made here, or is this user's own.
int openNote(const std::string &path, bool create, bool *made, bool *missing, std::string *error)
{
    *made = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT && create) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        *made = fd >= 0;
    }
    *missing = fd < 0 && errno == ENOENT;
    if (fd < 0) {
        *error = std::string("cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = "is not a file";
        return -1;
    }
    if (info.st_uid != ::geteuid()) {
        ::close(fd);
        *error = "belongs to another user (uid " + std::to_string(info.st_uid) + ")";
        return -1;
    }
    // One put there by someone else (a sync tool restoring it) becomes as private as one made here.
    if ((info.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    return fd;
}

// Opens the note file, locked and still at `path`; -1 with *error set otherwise (*busy when another
// program holds it).
int lockNote(const std::string &path, bool create, bool *made, bool *missing, bool *busy, std::string *error)
{
    *busy = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int fd = openNote(path, create, made, missing, error);
        if (fd < 0)
            return -1;
        const int locked = tryLockNote(fd);
        if (locked == 0 && stillThere(fd, path, false))
            return fd;
        ::close(fd);
        if (locked == EAGAIN) {
            *busy = true;
            *error = "is held by another program";
            return -1;
        }
        if (locked != 0) {
            *error = std::string("cannot be locked: ") + std::strerror(locked);
            return -1;
        }
    }
    *error = "keeps being replaced by another program";
    return -1;
}

// The store file opened, its writer's byte locked.
struct StoreHold
{
    enum class Outcome
    {
        held,
        unlockable, // the file system has no locks of open file descriptions: fd is -1
        busy,
        failed,
        moved, // made, removed or replaced meanwhile: try again
    };
    Outcome outcome = Outcome::failed;
    int fd = -1;
    bool made = false;
    std::string error;
};

StoreHold holdStore(const std::string &storePath, bool create)
{
    StoreHold hold;
    // The store itself, through a link if it is one, as SQLite opens it. One that may only be read
    // is held by a read lock, which excludes a writer's all the same.
    bool writable = true;
    int fd = ::open(storePath.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        writable = false;
        fd = ::open(storePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    if (fd < 0 && errno == ENOENT && create) {
        // A first start: made here, private, and by one start only.
        fd = ::open(storePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0 && errno == EEXIST) {
            struct stat link = {};
            if (::lstat(storePath.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
                hold.outcome = StoreHold::Outcome::moved; // another start made it meanwhile
                return hold;
            }
            // A link to a store yet to be made: made where it points, as SQLite would.
            fd = ::open(storePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
        } else {
            hold.made = fd >= 0;
        }
    }
    if (fd < 0) {
        hold.error = std::string("cannot be opened: ") + std::strerror(errno);
        return hold;
    }
    const auto end = [&](StoreHold::Outcome outcome, const std::string &error = {}) {
        if (outcome != StoreHold::Outcome::held) {
            // What this attempt made goes again, unless another start took it meanwhile.
            if (hold.made && outcome != StoreHold::Outcome::busy && stillThere(fd, storePath, false))
                ::unlink(storePath.c_str());
            ::close(fd);
            fd = -1;
            hold.made = false;
        }
        hold.outcome = outcome;
        hold.fd = fd;
        hold.error = error;
        return hold;
    };
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return end(StoreHold::Outcome::failed, "is not a file");
    const int locked = tryLock(fd, writable ? F_WRLCK : F_RDLCK, writerByte, 1);
    if (locked == EAGAIN)
        return end(StoreHold::Outcome::busy);
    if (locked == EINVAL) {
        // No such locks on this file system: the note file's lock alone guards the store.
        ::close(fd);
        hold.outcome = StoreHold::Outcome::unlockable;
        return hold;
    }
    if (locked != 0)
        return end(StoreHold::Outcome::failed, std::string("cannot be locked: ") + std::strerror(locked));
    if (!stillThere(fd, storePath, true))
        return end(StoreHold::Outcome::moved);
    return end(StoreHold::Outcome::held);
}

} // namespace

std::string StoreLock::pathFor(const std::string &storePath)
{
    return storePath + ".lock";
}

StoreLock StoreLock::acquire(const std::string &storePath, bool create)
{
    StoreLock result;
    result.m_storePath = storePath;
    const std::string notePath = pathFor(storePath);
    const auto fail = [&](const std::string &what, const std::string &reason) {
        result.abandon();
        result.m_error = what + " " + reason;
        return std::move(result);
    };
    const auto busy = [&] {
        result.release();
        result.m_busy = true;
        const std::optional<Note> holder = readNote(storePath);
        result.m_error = holder
                             ? "another Grumblix (process " + std::to_string(holder->pid) + ") writes to it"
                             : std::string("another Grumblix writes to it");
        return std::move(result);
    };

    for (int attempt = 0;; ++attempt) {
        if (attempt == attempts)
            return fail(storePath, "keeps being replaced by another program");
        result.release();

        const StoreHold hold = holdStore(storePath, create);
        switch (hold.outcome) {
        case StoreHold::Outcome::moved:
            continue;
        case StoreHold::Outcome::busy:
            return busy();
        case StoreHold::Outcome::failed:
            return fail(storePath, hold.error);
        case StoreHold::Outcome::held:
        case StoreHold::Outcome::unlockable:
            break;
        }
        result.m_storeFd = hold.fd;
        result.m_madeStore = hold.made;

        // Earlier versions lock the note file alone: one of them running makes this one wait.
        bool madeNote = false;
        bool missing = false;
        bool noteBusy = false;
        std::string reason;
        const int noteFd = lockNote(notePath, create, &madeNote, &missing, &noteBusy, &reason);
        if (noteBusy)
            return busy();
        if (noteFd < 0 && missing && !create) {
            // Probing only: nobody holds a note file that is not there.
            result.release();
            return result;
        }
        if (noteFd < 0)
            return fail("its lock file " + notePath, reason);
        result.m_noteFd = noteFd;
        result.m_madeNote = madeNote;
        // What an earlier writer noted is not about this one; should that fail, note() overwrites it.
        writeNote(noteFd, std::string());
        return result;
    }
}

std::optional<StoreLock::Note> StoreLock::readNote(const std::string &storePath)
{
    const std::string path = pathFor(storePath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    // Only a note nobody but this user could have written says where to send a launch, and only
    // while a writer holds the store: what one that is gone noted says nothing.
    const bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    std::string text;
    if (trusted && (isTaken(fd, 0, 0, true) || storeIsTaken(storePath))) {
        char buffer[4096];
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            text.assign(buffer, size_t(n));
    }
    ::close(fd);
    return parseNote(text);
}

StoreLock::StoreLock(StoreLock &&other) noexcept
{
    *this = std::move(other);
}

StoreLock &StoreLock::operator=(StoreLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_storePath = std::move(other.m_storePath);
        m_storeFd = std::exchange(other.m_storeFd, -1);
        m_noteFd = std::exchange(other.m_noteFd, -1);
        m_madeStore = std::exchange(other.m_madeStore, false);
        m_madeNote = std::exchange(other.m_madeNote, false);
        m_note = std::move(other.m_note);
        m_busy = other.m_busy;
        m_error = std::move(other.m_error);
    }
    return *this;
}

StoreLock::~StoreLock()
{
    release();
}

bool StoreLock::note(const std::string &address)
{
    if (m_noteFd < 0 || address.find('\n') != std::string::npos)
        return false;
    m_note = std::to_string(::getpid()) + "\n" + address + "\n";
    return writeNote(m_noteFd, m_note);
}

bool StoreLock::keepNote()
{
    if (m_noteFd < 0)
        return false;
    const std::string path = pathFor(m_storePath);
    if (stillThere(m_noteFd, path, false)) {
        // Overwritten in place (junk, a sync tool's old copy): launches from other environments
        // would find no writer by it. What a read returns while someone writes is mended the same.
        std::string text(m_note.size() + 1, '\0');
        const ssize_t n = ::pread(m_noteFd, text.data(), text.size(), 0);
        struct stat info = {};
        if (::fstat(m_noteFd, &info) == 0 && (info.st_mode & 077) != 0)
            ::fchmod(m_noteFd, 0600);
        return (n >= 0 && std::string_view(text.data(), size_t(n)) == m_note) || writeNote(m_noteFd, m_note);
    }
    // Gone or replaced (a cleaning script, a sync tool): ours again, unless another program
    // holds what lies there now.
    bool made = false;
    bool missing = false;
    bool busy = false;
    std::string reason;
    const int fd = lockNote(path, true, &made, &missing, &busy, &reason);
    if (fd < 0)
        return false;
    if (!writeNote(fd, m_note)) {
        ::close(fd);
        return false;
    }
    ::close(m_noteFd);
    m_noteFd = fd;
    m_madeNote = m_madeNote || made;
    return true;
}

bool StoreLock::relock(bool create)
{
    if (m_noteFd < 0)
        return false;
    m_busy = false;
    m_error.clear();
    if (m_storeFd >= 0 && stillThere(m_storeFd, m_storePath, true))
        return keepNote();
    const StoreHold hold = holdStore(m_storePath, create);
    switch (hold.outcome) {
    case StoreHold::Outcome::busy: {
        m_busy = true;
        const std::optional<Note> holder = readNote(m_storePath);
        m_error = holder ? "another Grumblix (process " + std::to_string(holder->pid) + ") writes to it"
                         : std::string("another Grumblix writes to it");
        return false;
    }
    case StoreHold::Outcome::moved:
        m_error = m_storePath + " keeps being replaced by another program";
        return false;
    case StoreHold::Outcome::failed:
        m_error = m_storePath + " " + hold.error;
        return false;
    case StoreHold::Outcome::held:
    case StoreHold::Outcome::unlockable:
        break;
    }
    if (m_storeFd >= 0)
        ::close(m_storeFd);
    m_storeFd = hold.fd;
    // Past the start: what abandon() would remove is the user's store by now.
    m_madeStore = false;
    if (!keepNote()) {
        m_error = "its lock file " + pathFor(m_storePath) + " cannot be put back";
        return false;
    }
    return true;
}

void StoreLock::abandon()
{
    struct stat info = {};
    // Only what this lock made, and only while it is still the file at the path: it holds it, so
    // nobody wrote to it meanwhile but a program that ignores the lock.
    if (m_madeStore && m_storeFd >= 0 && ::fstat(m_storeFd, &info) == 0 && info.st_size == 0 &&
        stillThere(m_storeFd, m_storePath, false))
        ::unlink(m_storePath.c_str());
    const std::string notePath = pathFor(m_storePath);
    if (m_madeNote && m_noteFd >= 0 && stillThere(m_noteFd, notePath, false))
        ::unlink(notePath.c_str());
    release();
}

void StoreLock::release()
{
    if (m_noteFd >= 0) {
        // The next writer clears it too; this keeps a launch from trying a socket that is going away.
        writeNote(m_noteFd, std::string());
        ::close(m_noteFd);
        m_noteFd = -1;
    }
    if (m_storeFd >= 0) {
        ::close(m_storeFd);
        m_storeFd = -1;
    }
    m_madeStore = false;
    m_madeNote = false;
}
