// How the store keeps writing the file at its path when another program removes or replaces its
// files (a cleaning script, a sync client, a restored backup, another user): the watch over its
// folder, the check before each save, and each mend (see Store::Mend).
#include "OwnPath.h"
#include "PrivateFiles.h"
#include "Sqlite.h"
#include "Store.h"
#include "VorpEventRow.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSignalBlocker>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

void Store::watch()
{
    // Once the file's incidents are in: the checks it runs save, and a save waits for them.
    if (m_loading) {
        m_watchWhenLoaded = true;
        return;
    }
    // Another program may remove or replace the store's files, or the lock note that launches from
    // other environments find this writer by (also by writing over it): the folder and the note
    // are watched, and looked at every few seconds while the folder cannot be.
    auto *watcher = new QFileSystemWatcher(this);
    auto *poll = new QTimer(this);
    poll->setInterval(5000);
    const QString folder = QFileInfo(m_path).absolutePath();
    const QString note =
        QFile::decodeName(StoreLock::pathFor(QFile::encodeName(m_path).toStdString()).c_str());
    const auto follow = [watcher, poll, folder, note] {
        for (const QString &path : {folder, note}) {
            if (!watcher->files().contains(path) && !watcher->directories().contains(path))
                watcher->addPath(path);
        }
        if (watcher->directories().contains(folder))
            poll->stop();
        else if (!poll->isActive())
            poll->start();
    };
    // The note at once, as launches read it; the store's files once a burst of changes is over (a
    // folder being removed). A folder or note made anew is watched again once they are back.
    const auto look = [this, follow] {
        m_lock.keepNote();
        m_filesCheck.start();
        QTimer::singleShot(m_filesCheck.interval() * 2, this, follow);
    };
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, look);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, look);
    connect(poll, &QTimer::timeout, this, look);
    follow();
}

QString Store::ownershipProblem(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const QString problem = OwnPath::problem(folder, OwnPath::Kind::folder); !problem.isEmpty())
        return QStringLiteral("the folder %1 %2; Grumblix keeps its store only in a folder of yours")
            .arg(folder, problem);
    if (const QString problem = OwnPath::problem(path, OwnPath::Kind::file); !problem.isEmpty())
        return QStringLiteral("%1 %2; Grumblix uses only a store of yours").arg(path, problem);
    for (const char *side : {"-wal", "-shm"}) {
        const QString journal = path + QLatin1String(side);
        if (const QString problem = OwnPath::problem(journal, OwnPath::Kind::file); !problem.isEmpty())
            return QStringLiteral("its journal %1 %2; Grumblix reads only a journal of yours")
                .arg(journal, problem);
    }
    return {};
}

void Store::recordFiles()
{
    // A read in WAL mode opens the journal, so that what lies at its paths is the connection's.
    m_db->queryInt("PRAGMA schema_version");
    m_files.record(m_db->isOpen() && !m_db->isReadOnly(), !m_ownIndex);
}

void Store::tell(const Mend &mend)
{
    m_mends.append(mend);
    Q_EMIT mended(mend);
}

bool Store::openConnection(bool create, QString *error, int *code, bool writable)
{
    auto fresh = std::make_unique<SqliteDatabase>();
    if (!fresh->open(m_path, create, error)) {
        if (code)
            *code = fresh->lastErrorCode();
        return false;
    }
    if (writable && fresh->isReadOnly())
        return false;
    configure(*fresh);
    m_db = std::move(fresh);
    m_needsReopen = false;
    recordFiles();
    return true;
}

void Store::closeKeepingJournal()
{
    m_db->keepJournalAtClose();
    m_db->close();
}

namespace {

bool cannotRemoveJournal(QString *error, int *code)
{
    *code = SQLITE_CANTOPEN;
    *error = QStringLiteral("the journal of the file that was the store cannot be removed: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace

bool Store::ensureFiles(QString *error, int *code)
{
    switch (m_files.check()) {
    case StoreFiles::Change::none:
        return true;
    case StoreFiles::Change::journal:
        return remakeJournal(error, code);
    case StoreFiles::Change::storeGone:
        return writeAnew(QString(), QString(), error, code);
    case StoreFiles::Change::storeReplaced:
        return readInReplaced(error, code);
    }
    return true;
}

bool Store::remakeJournal(QString *error, int *code)
{
    // What the connection wrote since the last checkpoint is only in the journal it has open: into
    // the file with it, which is still the store's, before anything else is written.
    QString why;
    const std::optional<qint64> busy = m_db->queryInt("PRAGMA wal_checkpoint(TRUNCATE)", &why);
    if (!busy || *busy != 0) {
        *code = busy ? SQLITE_BUSY : m_db->lastErrorCode();
        *error = QStringLiteral("another program changed its journal, and what the journal held cannot be "
                                "moved into the store yet: %1")
                     .arg(busy ? QStringLiteral("another program reads the store") : why);
        return false;
    }
    // One that another program put in its place is no journal of this file's: kept, not read.
    QString keptAs;
    if (m_files.hasForeignWal() && (keptAs = StoreFiles::setAside(m_files.walPath())).isEmpty()) {
        *code = SQLITE_CANTOPEN;
        *error = QStringLiteral("another program put a file in place of its journal (%1), which cannot be "
                                "moved aside")
                     .arg(m_files.walPath());
        return false;
    }
    closeKeepingJournal();
    if (!openConnection(false, error, code))
        return false;
    tell(Mend{Mend::Kind::journalRemade, keptAs, QString(), 0});
    return true;
}

bool Store::readInReplaced(QString *error, int *code)
{
    const auto refuse = [&](const QString &why) {
        *error = why;
        *code = SQLITE_CANTOPEN;
        return false;
    };
    const QString folder = QFileInfo(m_path).absolutePath();
    if (const QString problem = OwnPath::problem(folder, OwnPath::Kind::folder); !problem.isEmpty())
        return refuse(ownershipProblem(m_path));
    // What another user put there, or what this program cannot use, is kept beside it unread, and
    // the store written anew from what is held.
    const auto setAsideAndWriteAnew = [&](const QString &unusable) {
        const QString keptAs = StoreFiles::setAside(m_path);
        if (keptAs.isEmpty())
            return refuse(QStringLiteral("another file took the store's place, which %1, and it cannot be "
                                         "moved aside")
                              .arg(unusable));
        return writeAnew(keptAs, unusable, error, code);
    };
    if (const QString problem = OwnPath::problem(m_path, OwnPath::Kind::file); !problem.isEmpty())
        return setAsideAndWriteAnew(problem);

    // The journal at the path is the old file's: the new one is read without it. A -wal of another
    // program's came with the new file (a copy restored with its journal), as at open.
    QString keptAs;
    QString unusable;
    bool usable = false;
    qint64 version = -1;
    if (m_files.hasForeignWal()) {
        bool journalUnmatched = false;
        usable = validate(m_path, &unusable, &journalUnmatched);
        if (usable)
            probe(m_path, !journalUnmatched, false, nullptr, &version);
        if (usable && journalUnmatched) {
            keptAs = StoreFiles::setAside(m_files.walPath());
            if (keptAs.isEmpty())
                return refuse(QStringLiteral("the journal beside the file that took the store's place does "
                                             "not belong to it and cannot be moved aside"));
        }
    } else {
        usable = probe(m_path, false, true, &unusable, &version) == Probe::ok;
    }
    if (!usable)
        return setAsideAndWriteAnew(QStringLiteral("is no store this program can use (%1)").arg(unusable));
    // An empty file (one a start made and left, or a file emptied) holds no store to read in.
    if (version == 0)
        return writeAnew(QString(), QString(), error, code);

    if (!m_lock.relock(false)) {
        *code = m_lock.isBusy() ? SQLITE_BUSY : SQLITE_CANTOPEN;
        *error = QString::fromStdString(m_lock.error());
        return false;
    }
    closeKeepingJournal();
    // The old file's journal, read with the new file, would make a mix of both.
    if (!m_files.removeOwnJournal())
        return cannotRemoveJournal(error, code);
    Records records;
    if (!openConnection(false, error, code))
        return false;
    if (!read(*m_db, &records, error))
        return setAsideAndWriteAnew(QStringLiteral("could not be read (%1)").arg(*error));
    const UnsavedWork work = unsavedWork();
    adopt(std::move(records));
    redo(work);
    tell(Mend{Mend::Kind::readIn, keptAs, QString(), work.count()});
    Q_EMIT changed();
    return true;
}

bool Store::writeAnew(const QString &keptAs, const QString &unusable, QString *error, int *code)
{
    // Every record held is all there is of the store now: all of it waits to be written, whatever
    // keeps the new file from being made.
    for (const VorpEvent &event : m_events.snapshot())
        m_dirtyEvents.insert(event.id, VorpEventRow::inserted);
    m_deletedEvents.clear();
    m_sweeps.clear();
    m_dirtyTriggers.clear();
    m_deletedTriggers.clear();
    for (const Trigger &trigger : std::as_const(m_triggers))
        m_newTriggers.insert(trigger.id);

    const QString folder = QFileInfo(m_path).absolutePath();
    PrivateFiles::makeFolder(folder);
    if (const QString refused = ownershipProblem(m_path); !refused.isEmpty()) {
        *error = refused;
        *code = SQLITE_CANTOPEN;
        return false;
    }
    // Nothing is written there before this program holds it: another could have made it meanwhile.
    if (!m_lock.relock(true)) {
        *code = m_lock.isBusy() ? SQLITE_BUSY : SQLITE_CANTOPEN;
        *error = QString::fromStdString(m_lock.error());
        return false;
    }
    closeKeepingJournal();
    // The old file's journal, read with the new file, would make a mix of both.
    if (!m_files.removeOwnJournal())
        return cannotRemoveJournal(error, code);
    if (!openConnection(true, error, code))
        return false;
    if (!createSchema(*m_db, error, code))
        return false;
    ++m_rewrites;
    tell(Mend{Mend::Kind::writtenAnew, keptAs, unusable, int(m_events.size())});
    return true;
}

int Store::UnsavedWork::count() const
{
    return int(sweeps.size() + removedEvents.size() + editedEvents.size() + addedEvents.size() +
               removedTriggers.size() + editedTriggers.size() + addedTriggers.size());
}

Store::UnsavedWork Store::unsavedWork() const
{
    UnsavedWork work;
    for (const Sweep &sweep : m_sweeps)
        work.sweeps << sweep.source;
    work.removedEvents = m_deletedEvents.values();
    qsizetype left = m_dirtyEvents.size();
    const EventSnapshot all = m_events.snapshot();
    for (auto it = all.crbegin(); left > 0 && it != all.crend(); ++it) {
        const auto dirty = m_dirtyEvents.constFind(it->id);
        if (dirty == m_dirtyEvents.cend())
            continue;
        --left;
        if (*dirty & VorpEventRow::inserted)
            work.addedEvents.prepend(*it);
        else
            work.editedEvents.append({*it, *dirty});
    }
    work.removedTriggers = m_deletedTriggers.values();
    for (const Trigger &trigger : m_triggers) {
        if (m_newTriggers.contains(trigger.id))
            work.addedTriggers << trigger;
        else if (m_dirtyTriggers.contains(trigger.id))
            work.editedTriggers << trigger;
    }
    return work;
}

void Store::redo(const UnsavedWork &work)
{
    const QSignalBlocker quiet(this);
    for (const std::optional<QString> &source : work.sweeps) {
        if (source)
            removeEventsFrom(*source);
        else
            removeAllEvents();
    }
    // The records read in by their uuid; one that several share names none of them for sure.
    QHash<QUuid, qint64> byUuid;
    QSet<QUuid> shared;
    QSet<qint64> taken;
    for (const VorpEvent &event : m_events.snapshot()) {
        taken.insert(event.id);
        if (byUuid.contains(event.uuid))
            shared.insert(event.uuid);
        byUuid.insert(event.uuid, event.id);
    }
    const auto idOf = [&](const QUuid &uuid) {
        return uuid.isNull() || shared.contains(uuid) ? 0 : byUuid.value(uuid);
    };
    for (const QUuid &uuid : work.removedEvents) {
        if (const qint64 id = idOf(uuid))
            removeEvent(id);
    }
    for (const auto &[held, fields] : work.editedEvents) {
        const qint64 id = idOf(held.uuid);
        if (std::optional<VorpEvent> stored = id ? event(id) : std::nullopt) {
            VorpEventRow::copyFields(*stored, held, fields);
            update(*stored);
        }
    }
    for (VorpEvent added : work.addedEvents) {
        // One the copy holds already is not added twice.
        if (!added.uuid.isNull() && byUuid.contains(added.uuid))
            continue;
        // It keeps its id unless the copy gave that to another.
        if (taken.contains(added.id))
            added.id = m_nextEventId;
        m_nextEventId = std::max(m_nextEventId, added.id + 1);
        taken.insert(added.id);
        placeEvent(added);
        m_dirtyEvents.insert(added.id, VorpEventRow::inserted);
    }

    QHash<QString, qint64> byKey;
    for (const Trigger &trigger : std::as_const(m_triggers))
        byKey.insert(trigger.key, trigger.id);
    for (const QString &key : work.removedTriggers) {
        if (byKey.contains(key))
            removeTrigger(byKey.take(key));
    }
    for (const Trigger &held : work.editedTriggers) {
        if (std::optional<Trigger> stored =
                byKey.contains(held.key) ? trigger(byKey.value(held.key)) : std::nullopt) {
            const qint64 id = stored->id;
            *stored = held;
            stored->id = id;
            update(*stored);
        }
    }
    for (Trigger added : work.addedTriggers) {
        if (byKey.contains(added.key))
            continue;
        if (trigger(added.id))
            added.id = m_nextTriggerId;
        m_nextTriggerId = std::max(m_nextTriggerId, added.id + 1);
        byKey.insert(added.key, added.id);
        m_triggers.append(added);
        m_newTriggers.insert(added.id);
    }
    sortTriggers();
}
