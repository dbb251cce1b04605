#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// One program writes a store at a time, whoever starts it and from whatever environment. The
// writer holds a lock on one byte of the store file itself, a byte SQLite never locks: a lock of
// its open file description, which the kernel lets go of however the program ends (so no stale
// lock outlives a crash and none is shared with a child), which SQLite closing its own descriptors
// of the file leaves in place, and which no file beside the store can take away by being deleted
// or replaced. Beside the store, in "Grumblix.store.lock" (locked too, as earlier versions lock
// it), the writer notes its pid and where it can be reached (the socket of its single-instance
// folder), so a launch from an environment without the desktop's runtime folder (cron, su -,
// sudo -u) finds it by way of the store. Plain C++: the launcher reads the note too.
//
// The store file itself removed or replaced while the writer runs (a restored backup, a folder
// removed) holds no lock: a second program started then could take the new file. So the writer
// takes the lock of what lies at the path before it writes there (relock()), and writes nothing to
// a file that another program took first.
//
// A process must not close a descriptor of the store while SQLite has it open: that drops SQLite's
// own locks. So the writer keeps its lock until its last connection is closed, and only a process
// that does not have the store open probes it (acquire() when busy, readNote()).
class StoreLock
{
public:
    // What the writer noted about itself.
    struct Note
    {
        pid_t pid = 0;
        std::string address; // the socket it listens on; empty until it listens
        bool operator==(const Note &) const = default;
    };

    // The note file of the store at `storePath`.
    static std::string pathFor(const std::string &storePath);

    // Takes the lock of the store at `storePath`, whose folder must exist, without waiting. The
    // store file (0600, empty) and the note file are made when missing, unless `create` is false.
    // Not held when another program holds it (isBusy()) or when the store or the note file cannot
    // be used (error()). Taking it clears the note the last writer left.
    static StoreLock acquire(const std::string &storePath, bool create = true);
    // What the program that holds the lock of the store at `storePath` noted, when one holds it and
    // the note file is this user's own, not writable by anyone else. None otherwise, also while
    // the holder is writing its note.
    static std::optional<Note> readNote(const std::string &storePath);

    StoreLock() = default;
    StoreLock(StoreLock &&other) noexcept;
    StoreLock &operator=(StoreLock &&other) noexcept;
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;
    // Clears the note and lets go of the lock.
    ~StoreLock();

    bool isHeld() const { return m_noteFd >= 0; }
    // Another program held the lock when acquire() tried.
    bool isBusy() const { return m_busy; }
    // Why the lock is not held, for the user: "another Grumblix (process 4242) writes to it", or
    // what kept the store or its note file from being used.
    const std::string &error() const { return m_error; }

    // Notes this process as the writer, reachable at `address`; false when the lock is not held
    // or the note could not be written.
    bool note(const std::string &address);
    // Puts the note file back, locked and with the last note, when something removed or replaced
    // it or wrote over it; false when it could not. The writer's lock on the store never depended
    // on it.
    bool keepNote();
    // Takes the writer's lock of the file that lies at the store's path now, after another program
    // removed the one it held (made, 0600 and empty, when missing and `create`) or put another in
    // its place, and puts the note file back beside it: else a second writer could take the new
    // file. False when another program holds that file (isBusy()) or it cannot be used (error()).
    // Its descriptor of the old file goes: only once the store's connections to it are closed.
    bool relock(bool create);
    // Lets go of the lock for a start that goes no further: what acquire() made is removed, the
    // store file only while nothing has been written to it.
    void abandon();

private:
    void release();

    std::string m_storePath;
    int m_storeFd = -1; // holds the writer's byte; -1 where the file system has no such locks
    int m_noteFd = -1;
    bool m_madeStore = false;
    bool m_madeNote = false;
    std::string m_note; // the note's text, as last written
    bool m_busy = false;
    std::string m_error;
};
