#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// The store file and its journal (the -wal, and the -shm that indexes it) as the store's connection
// has them open, by device and inode, against what lies at the store's path now. Another program
// may remove or replace any of them while the connection goes on writing the ones it has open,
// which the next crash then loses with the process; a cleaning script, a sync client or a restored
// backup does. A check costs three stats, so it runs before every save.
class StoreFiles
{
public:
    enum class Change
    {
        none,
        journal,       // the store file is the connection's, its -wal or -shm is not
        storeGone,     // nothing lies at the path
        storeReplaced, // another file lies at the path (a restored copy)
    };

    explicit StoreFiles(const QString &storePath);

    // Takes what lies at the path now as the connection's: the store file, and its -wal (and -shm
    // with `index`) when `journal`. Right after the connection read in WAL mode, which opens them.
    void record(bool journal, bool index);
    // The connection was closed: only the store file stays known.
    void forgetJournal();
    Change check() const;

    // Removes the -wal and -shm at the path while they are still the connection's, so that a new
    // store file there does not read them as its own; false when one of them stays.
    bool removeOwnJournal() const;
    // Whether something lies at the -wal's path that is not the connection's -wal.
    bool hasForeignWal() const;
    QString walPath() const { return QString::fromLocal8Bit(m_wal); }

    // Renames the file at `path` to a name beside it that SQLite never looks for (the path followed
    // by ".set-aside-" and the local date and time, numbered when taken), never replacing
    // anything. The new path; empty when it could not be moved.
    static QString setAside(const QString &path);

private:
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool known = false;
    };
    static Identity at(const QByteArray &path, bool follow);
    static bool same(const Identity &a, const Identity &b);

    QByteArray m_store;
    QByteArray m_wal;
    QByteArray m_shm;
    Identity m_storeId;
    Identity m_walId;
    Identity m_shmId;
};
