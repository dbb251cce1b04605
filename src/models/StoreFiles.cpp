/*
 * Records the device and inode of the store file and of its -wal and -shm, then compares them with
 * whatever lies at those paths now. record() must run first, since it derives the journal paths
 * that check(), removeOwnJournal() and hasForeignWal() all read; before it, check() reports no
 * change. forgetJournal() drops only the journal identities. setAside() stands apart and renames a
 * file without ever replacing another.
 */
#include "StoreFiles.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StoreFiles::StoreFiles(const QString &storePath) : m_store(QFile::encodeName(storePath))
{
}

StoreFiles::Identity StoreFiles::at(const QByteArray &path, bool follow)
{
    struct stat info = {};
    // A failed stat gives an unknown Identity, which same() never matches.
    if ((follow ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0)
        return {};
    return {info.st_dev, info.st_ino, true};
}

bool StoreFiles::same(const Identity &a, const Identity &b)
{
    // Two unknown identities are unequal too, so a missing file always counts as changed.
    return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

void StoreFiles::record(bool journal, bool index)
{
    // As SQLite names them: beside the file a link leads to.
    char real[PATH_MAX];
    // When realpath fails, the path as given is used.
    const QByteArray base = ::realpath(m_store.constData(), real) ? QByteArray(real) : m_store;
    m_wal = base + "-wal";
    m_shm = base + "-shm";
    m_storeId = at(m_store, true);
    m_walId = journal ? at(m_wal, false) : Identity{};
    m_shmId = journal && index ? at(m_shm, false) : Identity{};
    // Taken as present: should one have gone already, the next check finds it missing.
    m_walId.known = journal;
    m_shmId.known = journal && index;
}

void StoreFiles::forgetJournal()
{
    m_walId = {};
    m_shmId = {};
}

StoreFiles::Change StoreFiles::check() const
{
    // Nothing has been recorded yet, so there is nothing to compare.
    if (!m_storeId.known)
        return Change::none;
    const Identity store = at(m_store, true);
    if (!store.known)
        return Change::storeGone;
    if (!same(store, m_storeId))
        return Change::storeReplaced;
    // The journal is checked only once the store file itself matches, so a replaced store reports
    // storeReplaced rather than journal.
    if ((m_walId.known && !same(at(m_wal, false), m_walId)) ||
        (m_shmId.known && !same(at(m_shm, false), m_shmId)))
        return Change::journal;
    return Change::none;
}

bool StoreFiles::removeOwnJournal() const
{
    bool removed = true;
    for (const auto &[path, id] : {std::pair{m_wal, m_walId}, std::pair{m_shm, m_shmId}}) {
        // A file that is already gone (ENOENT) counts as removed; one whose identity no longer
        // matches is left alone and does not clear the result.
        if (id.known && same(at(path, false), id) && ::unlink(path.constData()) != 0 && errno != ENOENT)
            removed = false;
    }
    return removed;
}

bool StoreFiles::hasForeignWal() const
{
    const Identity found = at(m_wal, false);
    return found.known && !same(found, m_walId);
}

QString StoreFiles::setAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    const QString stem = path + QStringLiteral(".set-aside-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The first try uses the bare stem; later tries append "-2" through "-99".
    for (int n = 1; n < 100; ++n) {
        const QString name = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        const QByteArray to = QFile::encodeName(name);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        // Any other rename error ends the attempt with an empty result.
        if (errno != EINVAL && errno != ENOSYS)
            return {};
        // A file system without the flag: the name is looked at first instead.
        if (at(to, false).known)
            continue;
        return ::rename(from.constData(), to.constData()) == 0 ? name : QString();
    }
    return {};
}
