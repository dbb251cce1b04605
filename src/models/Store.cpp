#include "Store.h"

#include "PrivateFiles.h"
#include "Sqlite.h"
#include "TriggerRow.h"
#include "VorpEventRow.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <pthread.h>
#include <sqlite3.h>

namespace {

const char kCreateSchema[] = R"(
BEGIN;
CREATE TABLE IF NOT EXISTS VorpEvent (
    uuid TEXT NOT NULL,
    timestamp REAL NOT NULL,
    appName TEXT,
    bundleIdentifier TEXT,
    triggerKey TEXT,
    note TEXT,
    sourceRaw TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS Trigger (
    key TEXT NOT NULL,
    name TEXT NOT NULL,
    emoji TEXT NOT NULL,
    sortOrder INTEGER NOT NULL,
    isBuiltIn INTEGER NOT NULL,
    isHidden INTEGER NOT NULL
);
PRAGMA user_version = 1;
COMMIT;
)";

QString failureText(const SqliteDatabase &db, const QString &message)
{
    return SqliteFailure::describe(message, db.lastErrorCode(), db.lastSystemError());
}

bool eventBefore(const VorpEvent &a, const VorpEvent &b)
{
    return a.timestamp < b.timestamp;
}

} // namespace

Store::Store(const QString &path) : m_path(path), m_db(std::make_unique<SqliteDatabase>()), m_files(path)
{
    // A burst of saves is followed by one checkpoint once they stop.
    m_checkpointTimer.setSingleShot(true);
    m_checkpointTimer.setInterval(2000);
    connect(&m_checkpointTimer, &QTimer::timeout, this, &Store::checkpoint);
    // A journal removed with nothing to save would take what it holds along at the next crash: it
    // is mended at once, as is a store removed or replaced, before a second writer could take the
    // path. A save does all of that and writes what the mend leaves pending.
    m_filesCheck.setSingleShot(true);
    m_filesCheck.setInterval(200);
    connect(&m_filesCheck, &QTimer::timeout, this, [this] {
        if (m_files.check() != StoreFiles::Change::none)
            save();
        m_lock.keepNote();
    });
}

struct Store::BackgroundRead
{
    EventChunks events;
    qint64 largestId = 0;
    QString error;
    bool ok = false;
};

Store::~Store()
{
    // A read nobody waits for any more ends early; the connection is this thread's again after.
    m_stopReading = true;
    if (m_reader.joinable())
        m_reader.join();
}

std::unique_ptr<Store> Store::open(const QString &path, QString *error, StoreLock lock, Loading loading)
{
    std::unique_ptr<Store> store(new Store(path));
    QString message;
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return nullptr;
    };
    const auto failed = [&](const QString &text) { return fail(failureText(*store->m_db, text)); };

    // Nothing is read from or made in a folder another user could have put there.
    if (const QString refused = ownershipProblem(path); !refused.isEmpty())
        return fail(refused);
    const bool exists = QFileInfo::exists(path);
    if (exists && !QFileInfo(path).isFile())
        return fail(QStringLiteral("%1 is not a file").arg(path));
    // What the file is gets decided before anything may write to it, its -wal and -shm included.
    bool journalUnmatched = false;
    if (exists && !validate(path, &message, &journalUnmatched))
        return fail(message);
    // Before anything writes to the file or its -wal: rows numbered by two writers would replace
    // each other's.
    if (!lock.isHeld())
        lock = StoreLock::acquire(QFile::encodeName(path).toStdString());
    if (!lock.isHeld())
        return fail(QString::fromStdString(lock.error()));
    store->m_lock = std::move(lock);
    if (journalUnmatched) {
        // Kept, never deleted unread: it may hold what the crash that left it did not save elsewhere.
        const QString keptAs = StoreFiles::setAside(path + QStringLiteral("-wal"));
        if (keptAs.isEmpty())
            return fail(QStringLiteral("the journal beside it (%1-wal) does not belong to it and cannot be "
                                       "moved aside")
                            .arg(path));
        store->m_mends.append(Mend{Mend::Kind::journalSetAside, keptAs, QString(), 0});
    }
    // Made private before SQLite writes to it; its -wal and -shm take the file's mode.
    if (!exists)
        PrivateFiles::createFile(path);
    if (!store->m_db->open(path, !exists, &message))
        return failed(message);

    // A -wal left by a crash may hold what the file alone did not show: read again, still only
    // reading, before the first write.
    auto version = store->m_db->queryInt("PRAGMA user_version", &message);
    if (!version && exists &&
        SqliteFailure::noRoomForShm(store->m_db->lastErrorCode(), store->m_db->lastSystemError())) {
        // The first connection rebuilds the -shm, which a full disk may not have room for: the
        // wal-index then lives in this connection's memory, and the file is ours alone while open.
        store->m_ownIndex = true;
        if (!store->m_db->open(path, false, &message))
            return failed(message);
        store->m_db->exec("PRAGMA locking_mode = EXCLUSIVE");
        version = store->m_db->queryInt("PRAGMA user_version", &message);
    }
    if (!version)
        return failed(message);
    if (!acceptable(*store->m_db, *version, &message))
        return failed(message);
    bool readLater = false;
    if (*version == schemaVersion) {
        const bool loaded =
            loading == Loading::now ? store->load(&message) : store->loadTriggers(&message, &readLater);
        if (!loaded)
            return failed(message);
    }

    store->configure(*store->m_db);
    if (*version < schemaVersion) {
        if (!createSchema(*store->m_db, &message))
            return fail(message);
        if (!store->load(&message))
            return failed(message);
    }
    store->recordFiles();
    if (readLater)
        store->startLoading();
    return store;
}

StoreLock Store::lockFor(const QString &path)
{
    const std::string name = QFile::encodeName(path).toStdString();
    QString unusable;
    // Nothing is made where another user could read it: the open that follows says why.
    if (!ownershipProblem(path).isEmpty())
        return {};
    bool journalUnmatched = false;
    if (QFileInfo::exists(path) &&
        (!QFileInfo(path).isFile() || !validate(path, &unusable, &journalUnmatched))) {
        // A writer that keeps the file to itself (a full disk, see open()) makes it read as locked:
        // busy then, not unusable. Nothing is made beside a file that is refused.
        StoreLock held = StoreLock::acquire(name, false);
        if (held.isBusy())
            return held;
        return {};
    }
    return StoreLock::acquire(name);
}

bool Store::validate(const QString &path, QString *error, bool *journalUnmatched)
{
    if (journalUnmatched)
        *journalUnmatched = false;
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (!wal.isFile() || wal.isSymLink() || wal.size() == 0)
        return probe(path, false, false, error) == Probe::ok;
    // A -wal a crash left beside the file may belong to another: a copy restored over the store it
    // belonged to meets it at the next start. Only the file can tell: it checks clean with its own
    // journal, and one that reads as damaged with this one and checks clean without is not its own.
    // A lock or a failing disk says nothing about that.
    const Probe reads = probe(path, true, false, error);
    if (reads == Probe::unreadable)
        return false;
    if (reads == Probe::ok && probe(path, true, true, nullptr) != Probe::damaged)
        return true;
    // Only a store with its records: a file that is still empty alone is the start of the store the
    // journal holds.
    qint64 versionAlone = 0;
    if (journalUnmatched && probe(path, false, true, nullptr, &versionAlone) == Probe::ok &&
        versionAlone == schemaVersion) {
        *journalUnmatched = true;
        return true;
    }
    // One that reads with it but fails the check opens as it always did.
    return reads == Probe::ok;
}

Store::Probe Store::probe(const QString &path, bool journal, bool clean, QString *error, qint64 *version)
{
    QString why;
    SqliteDatabase probe;
    Probe result = Probe::unreadable;
    if (probe.openUntouched(path, &why, journal)) {
        const auto read = probe.queryInt("PRAGMA user_version", &why);
        if (read && version)
            *version = *read;
        if (read && acceptable(probe, *read, &why))
            result = Probe::ok;
        else if (read || SqliteFailure::kindOf(probe.lastErrorCode()) == SqliteFailure::Kind::permanent)
            result = Probe::damaged;
    }
    if (result == Probe::ok && clean) {
        SqliteStatement check(probe, "PRAGMA quick_check(1)");
        if (!check.step() || check.columnText(0) != QLatin1String("ok")) {
            why = check.failed() ? probe.lastError() : check.columnText(0);
            const bool damaged = !check.failed() || SqliteFailure::kindOf(probe.lastErrorCode()) ==
                                                        SqliteFailure::Kind::permanent;
            result = damaged ? Probe::damaged : Probe::unreadable;
        }
    }
    if (result != Probe::ok && error)
        *error = failureText(probe, why);
    return result;
}

bool Store::createSchema(SqliteDatabase &db, QString *error, int *code)
{
    QString message;
    if (db.exec(kCreateSchema, &message))
        return true;
    // What failed, before the rollback replaces it.
    *error = failureText(db, message);
    if (code)
        *code = db.lastErrorCode();
    db.exec("ROLLBACK");
    return false;
}

bool Store::acceptable(SqliteDatabase &db, qint64 version, QString *error)
{
    if (version > schemaVersion) {
        *error =
            QStringLiteral("the store has schema version %1, newer than this version of Grumblix knows (%2)")
                .arg(version)
                .arg(schemaVersion);
        return false;
    }
    if (version == schemaVersion) {
        // A current store has both tables; without them it is not one this program can load.
        for (const char *table : {"VorpEvent", "Trigger"}) {
            SqliteStatement lookup(db,
                                   "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
            lookup.bind(1, QString::fromLatin1(table));
            if (!lookup.step()) {
                *error = db.lastError();
                return false;
            }
            if (lookup.columnInt(0) == 0) {
                *error = QStringLiteral("no such table: %1").arg(QLatin1String(table));
                return false;
            }
        }
    }
    if (version == 0) {
        // Our schema and its version are written in one transaction: a file without a version
        // but with tables belongs to some other program.
        const auto objects = db.queryInt("SELECT count(*) FROM sqlite_master", error);
        if (!objects)
            return false;
        if (*objects > 0) {
            *error = QStringLiteral("the file is a database of another program, not a Grumblix store");
            return false;
        }
    }
    return true;
}

void Store::configure(SqliteDatabase &db) const
{
    // Ahead of the first read, or it keeps the -shm.
    if (m_ownIndex)
        db.exec("PRAGMA locking_mode = EXCLUSIVE");
    db.setBusyTimeout(m_busyTimeout);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = FULL");
    // Debian's SQLite zeroes every page a delete frees, so erasing 100,000 incidents would write
    // the whole table once more; FAST still clears a deleted row from every page kept in use.
    db.exec("PRAGMA secure_delete = FAST");
}

bool Store::load(QString *error)
{
    Records records;
    if (!read(*m_db, &records, error))
        return false;
    adopt(std::move(records));
    return true;
}

bool Store::read(SqliteDatabase &db, Records *records, QString *error)
{
    qint64 largestId = 0;
    return readEvents(db, &records->events, &largestId, error) && readTriggers(db, &records->triggers, error);
}

bool Store::readTriggers(SqliteDatabase &db, QList<Trigger> *triggers, QString *error)
{
    SqliteStatement rows(db, TriggerRow::selectAll);
    while (rows.step())
        triggers->append(TriggerRow::read(rows));
    if (rows.failed()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

bool Store::readEvents(SqliteDatabase &db, EventChunks *events, qint64 *largestId, QString *error,
                       const std::atomic_bool *stop)
{
    // Straight into chunks, in the order the rows come: they are mostly in time order already,
    // which is checked on the way; sorting here is cheaper than in SQL.
    VorpEventRow::Reader reader;
    SqliteStatement rows(db, VorpEventRow::Reader::selectAll);
    bool sorted = true;
    qint64 largest = 0;
    std::optional<QDateTime> latest;
    qint64 count = 0;
    while (rows.step()) {
        VorpEvent event = reader.read(rows);
        largest = std::max(largest, event.id);
        if (latest && event.timestamp < *latest)
            sorted = false;
        else
            latest = event.timestamp;
        events->append(std::move(event));
        if (stop && (++count & 0xfff) == 0 && stop->load(std::memory_order_relaxed))
            return false;
    }
    if (rows.failed()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    if (!sorted) {
        QList<VorpEvent> all = events->takeAll();
        std::stable_sort(all.begin(), all.end(), eventBefore);
        events->assign(std::move(all));
    }
    *largestId = largest;
    return true;
}

bool Store::loadTriggers(QString *error, bool *hasEvents)
{
    QList<Trigger> triggers;
    if (!readTriggers(*m_db, &triggers, error))
        return false;
    // Both look up one end of the table's b-tree: no row is read.
    const std::optional<qint64> any = m_db->queryInt("SELECT EXISTS (SELECT 1 FROM VorpEvent)", error);
    const std::optional<qint64> largest =
        any ? m_db->queryInt("SELECT coalesce(max(rowid), 0) FROM VorpEvent", error) : std::nullopt;
    if (!largest)
        return false;
    Records records;
    records.triggers = std::move(triggers);
    adopt(std::move(records));
    // Incidents inserted while the others are read get ids past every row of the file.
    m_nextEventId = std::max(m_nextEventId, *largest + 1);
    *hasEvents = *any != 0;
    return true;
}

void Store::startLoading()
{
    m_loading = true;
    m_stopReading = false;
    auto read = std::make_shared<BackgroundRead>();
    m_read = read;
    // The connection is the reader's until it is done: nothing here uses it meanwhile (no save,
    // no checkpoint, no check of the files), so it is never used by two threads at once.
    SqliteDatabase *db = m_db.get();
    m_reader = std::thread([this, db, read] {
        pthread_setname_np(pthread_self(), "store read");
        read->ok = readEvents(*db, &read->events, &read->largestId, &read->error, &m_stopReading);
        QMetaObject::invokeMethod(this, &Store::takeRead, Qt::QueuedConnection);
    });
}

void Store::finishLoading()
{
    takeRead();
}

void Store::takeRead()
{
    if (!m_loading)
        return;
    m_reader.join();
    m_loading = false;
    const std::shared_ptr<BackgroundRead> read = std::exchange(m_read, nullptr);
    m_db->setBusyTimeout(m_busyTimeout);
    if (!read->ok) {
        m_loadError = read->error.isEmpty() ? QStringLiteral("the incidents could not be read") : read->error;
        Q_EMIT loadFailed(m_loadError);
        return;
    }
    m_nextEventId = std::max(m_nextEventId, read->largestId + 1);
    mergeRead(std::move(read->events));
    Q_EMIT changed();
    // What was kept meanwhile goes to the file now, and a file another program changed meanwhile
    // is mended first, as before any save.
    save();
    if (std::exchange(m_watchWhenLoaded, false))
        watch();
    Q_EMIT loaded();
}

void Store::mergeRead(EventChunks read)
{
    // Every incident held now was inserted while the file's were read: none is in the file yet.
    const EventSnapshot inserted = m_events.snapshot();
    m_dirtyEvents.clear();
    m_events = std::move(read);
    const QSignalBlocker quiet(this);
    for (const ChangeWhileLoading &change : std::exchange(m_changesWhileLoading, {})) {
        switch (change.kind) {
        case ChangeWhileLoading::Kind::removeAll:
            removeAllEvents();
            break;
        case ChangeWhileLoading::Kind::removeSource:
            removeEventsFrom(change.text);
            break;
        case ChangeWhileLoading::Kind::replaceKey:
            replaceTriggerKey(change.text, change.replacement);
            break;
        }
    }
    for (const VorpEvent &event : inserted) {
        placeEvent(event);
        m_dirtyEvents.insert(event.id, VorpEventRow::inserted);
    }
    ++m_rewrites;
}

void Store::adopt(Records records)
{
    ++m_rewrites;
    // Ids only grow, also past those of records that were here before.
    for (const VorpEvent &event : records.events.snapshot())
        m_nextEventId = std::max(m_nextEventId, event.id + 1);
    for (const Trigger &trigger : std::as_const(records.triggers))
        m_nextTriggerId = std::max(m_nextTriggerId, trigger.id + 1);
    m_events = std::move(records.events);
    m_triggers = std::move(records.triggers);
    clearPending();
}

QString Store::path() const
{
    return m_path;
}

qsizetype Store::indexOfEvent(qint64 id) const
{
    // From the end, where the incidents a user just logged and edits are.
    const EventSnapshot all = m_events.snapshot();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->id == id)
            return all.size() - 1 - (it - all.crbegin());
    }
    return -1;
}

std::optional<VorpEvent> Store::event(qint64 id) const
{
    const qsizetype at = indexOfEvent(id);
    if (at < 0)
        return std::nullopt;
    return m_events[at];
}

std::optional<VorpEvent> Store::event(const VorpEvent &held) const
{
    if (std::optional<VorpEvent> stored = event(held.id); stored && stored->uuid == held.uuid)
        return stored;
    if (held.uuid.isNull())
        return std::nullopt;
    const EventSnapshot all = m_events.snapshot();
    const auto found = std::find_if(all.crbegin(), all.crend(),
                                    [&](const VorpEvent &event) { return event.uuid == held.uuid; });
    return found == all.crend() ? std::nullopt : std::optional<VorpEvent>(*found);
}

std::optional<Trigger> Store::trigger(qint64 id) const
{
    for (const Trigger &trigger : m_triggers) {
        if (trigger.id == id)
            return trigger;
    }
    return std::nullopt;
}

void Store::placeEvent(const VorpEvent &event)
{
    // Binary search for the first later incident; a new one usually lands at the end.
    qsizetype lo = 0;
    qsizetype hi = m_events.size();
    if (hi > 0 && !eventBefore(event, m_events[hi - 1])) {
        lo = hi;
    } else {
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (eventBefore(event, m_events[mid]))
                hi = mid;
            else
                lo = mid + 1;
        }
    }
    if (lo != m_events.size())
        ++m_rewrites;
    m_events.insert(lo, event);
}

void Store::sortTriggers()
{
    std::stable_sort(m_triggers.begin(), m_triggers.end(), [](const Trigger &a, const Trigger &b) {
        return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.id < b.id;
    });
}

qint64 Store::insert(VorpEvent &event)
{
    event.id = m_nextEventId++;
    event.unreadable = nullptr;
    placeEvent(event);
    m_dirtyEvents.insert(event.id, VorpEventRow::inserted);
    Q_EMIT changed();
    return event.id;
}

qint64 Store::insert(Trigger &trigger)
{
    trigger.id = m_nextTriggerId++;
    m_triggers.append(trigger);
    sortTriggers();
    m_newTriggers.insert(trigger.id);
    Q_EMIT changed();
    return trigger.id;
}

bool Store::update(const VorpEvent &event)
{
    const qsizetype at = event.id == 0 ? -1 : indexOfEvent(event.id);
    if (at < 0)
        return false;
    // Only what changed is written, so a column the program could not read stays as it was.
    const VorpEvent &stored = m_events[at];
    const VorpEventRow::Fields fields = VorpEventRow::changedFields(stored, event);
    if (fields == 0)
        return true;
    VorpEvent edited = event;
    edited.unreadable = VorpEventRow::keptUnreadable(stored.unreadable, fields);
    ++m_rewrites;
    if (stored.timestamp == edited.timestamp) {
        m_events.replace(at, edited);
    } else {
        m_events.removeAt(at);
        placeEvent(edited);
    }
    m_dirtyEvents[event.id] |= fields;
    Q_EMIT changed();
    return true;
}

bool Store::update(const Trigger &trigger)
{
    const auto it = std::find_if(m_triggers.begin(), m_triggers.end(),
                                 [&](const Trigger &stored) { return stored.id == trigger.id; });
    if (trigger.id == 0 || it == m_triggers.end())
        return false;
    *it = trigger;
    sortTriggers();
    // A new one is written whole with what it holds by then.
    if (!m_newTriggers.contains(trigger.id))
        m_dirtyTriggers.insert(trigger.id);
    Q_EMIT changed();
    return true;
}

bool Store::removeEvent(qint64 id)
{
    // Found from the end, where a just-logged incident is, instead of asking every record.
    const qsizetype at = indexOfEvent(id);
    if (at < 0)
        return false;
    if (forgetRemoved(m_events[at]))
        m_deletedEvents.insert(id, m_events[at].uuid);
    m_events.removeAt(at);
    ++m_rewrites;
    Q_EMIT changed();
    return true;
}

bool Store::removeTrigger(qint64 id)
{
    const auto it = std::find_if(m_triggers.cbegin(), m_triggers.cend(),
                                 [id](const Trigger &trigger) { return trigger.id == id; });
    if (it == m_triggers.cend())
        return false;
    const QString key = it->key;
    m_triggers.erase(it);
    // One that never reached the file has no row to delete.
    if (!m_newTriggers.remove(id)) {
        m_dirtyTriggers.remove(id);
        m_deletedTriggers.insert(id, key);
    }
    Q_EMIT changed();
    return true;
}

bool Store::forgetRemoved(const VorpEvent &event)
{
    // One that never reached the file has no row to delete.
    const auto dirty = m_dirtyEvents.constFind(event.id);
    if (dirty == m_dirtyEvents.cend())
        return true;
    const bool written = !(*dirty & VorpEventRow::inserted);
    m_dirtyEvents.erase(dirty);
    return written;
}

int Store::removeEventsIf(const std::function<bool(const VorpEvent &)> &predicate)
{
    const auto removed = m_events.removeIf([&](const VorpEvent &event) {
        if (!predicate(event))
            return false;
        if (forgetRemoved(event))
            m_deletedEvents.insert(event.id, event.uuid);
        return true;
    });
    if (removed > 0) {
        ++m_rewrites;
        Q_EMIT changed();
    }
    return int(removed);
}

int Store::removeAllEvents()
{
    if (m_loading)
        m_changesWhileLoading.append({ChangeWhileLoading::Kind::removeAll, QString(), std::nullopt});
    const qsizetype removed = m_events.size();
    if (removed == 0)
        return 0;
    // Every incident of the file that the save would have deleted one way or another.
    qsizetype rows = removed + m_deletedEvents.size();
    for (const quint8 fields : std::as_const(m_dirtyEvents)) {
        if (fields & VorpEventRow::inserted)
            --rows;
    }
    for (const Sweep &sweep : std::as_const(m_sweeps))
        rows += sweep.rows;
    // Deleting every row takes what any earlier removal would have.
    m_sweeps.clear();
    if (rows > 0)
        m_sweeps.append(Sweep{std::nullopt, int(rows), 0, 0});
    m_dirtyEvents.clear();
    m_deletedEvents.clear();
    m_events.clear();
    ++m_rewrites;
    Q_EMIT changed();
    return int(removed);
}

int Store::removeEventsFrom(const QString &source)
{
    if (m_loading)
        m_changesWhileLoading.append({ChangeWhileLoading::Kind::removeSource, source, std::nullopt});
    // An unsaved edit of a row's source leaves the file's row another source than the one shown,
    // which a statement by source would misjudge: such a removal goes row by row.
    for (const quint8 fields : std::as_const(m_dirtyEvents)) {
        if (!(fields & VorpEventRow::inserted) && (fields & VorpEventRow::fieldBit(EventField::sourceRaw)))
            return removeEventsIf([&](const VorpEvent &event) { return event.sourceRaw == source; });
    }
    Sweep taken{source, 0, std::numeric_limits<qint64>::max(), 0};
    const auto removed = m_events.removeIf([&](const VorpEvent &event) {
        if (event.sourceRaw != source)
            return false;
        if (m_dirtyEvents.isEmpty() || forgetRemoved(event)) {
            ++taken.rows;
            taken.first = std::min(taken.first, event.id);
            taken.last = std::max(taken.last, event.id);
        }
        return true;
    });
    if (removed == 0)
        return 0;
    if (taken.rows > 0) {
        // Removals run together ahead of everything else, so one of a source counts for all.
        const auto same = std::find_if(m_sweeps.begin(), m_sweeps.end(), [&](const Sweep &sweep) {
            return !sweep.source || *sweep.source == source;
        });
        if (same == m_sweeps.end()) {
            m_sweeps.append(taken);
        } else {
            same->rows += taken.rows;
            same->first = std::min(same->first, taken.first);
            same->last = std::max(same->last, taken.last);
        }
    }
    ++m_rewrites;
    Q_EMIT changed();
    return int(removed);
}

int Store::removeUnsavedEventsFrom(qint64 firstId, qint64 endId)
{
    return removeEventsIf([&](const VorpEvent &event) {
        if (event.id < firstId || event.id >= endId)
            return false;
        const auto dirty = m_dirtyEvents.constFind(event.id);
        return dirty != m_dirtyEvents.cend() && (*dirty & VorpEventRow::inserted);
    });
}

int Store::replaceTriggerKey(const QString &key, const std::optional<QString> &replacement)
{
    if (m_loading)
        m_changesWhileLoading.append({ChangeWhileLoading::Kind::replaceKey, key, replacement});
    const auto affected = [&](const VorpEvent &event) {
        return event.triggerKey == key && event.triggerKey != replacement;
    };
    // Only the chunks holding such an incident are written (copied first if a snapshot reads them).
    const int changed = int(m_events.editIf(affected, [&](VorpEvent &event) {
        event.triggerKey = replacement;
        const VorpEventRow::Fields field = VorpEventRow::fieldBit(EventField::triggerKey);
        event.unreadable = VorpEventRow::keptUnreadable(event.unreadable, field);
        m_dirtyEvents[event.id] |= field;
    }));
    if (changed > 0) {
        ++m_rewrites;
        Q_EMIT this->changed();
    }
    return changed;
}

bool Store::hasPendingChanges() const
{
    return !m_dirtyEvents.isEmpty() || !m_deletedEvents.isEmpty() || !m_sweeps.isEmpty() ||
           !m_newTriggers.isEmpty() || !m_dirtyTriggers.isEmpty() || !m_deletedTriggers.isEmpty() ||
           !m_changesWhileLoading.isEmpty();
}

Store::PendingChanges Store::pendingChanges() const
{
    PendingChanges pending;
    for (const quint8 fields : m_dirtyEvents) {
        if (fields & VorpEventRow::inserted)
            ++pending.newIncidents;
        else
            ++pending.otherChanges;
    }
    pending.otherChanges += int(m_deletedEvents.size() + m_newTriggers.size() + m_dirtyTriggers.size() +
                                m_deletedTriggers.size());
    for (const Sweep &sweep : m_sweeps)
        pending.otherChanges += sweep.rows;
    return pending;
}

void Store::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    // The reader has the connection; it gets the timeout back with it.
    if (!m_loading)
        m_db->setBusyTimeout(milliseconds);
}

bool Store::reopenIfReadOnly()
{
    // A connection made while the file or its folder was write-protected stays read-only, and one
    // that met a read-only -wal or -shm keeps failing: after the protection is lifted only a
    // fresh connection can write.
    if (m_db->isOpen() && !m_db->isReadOnly() && !m_needsReopen)
        return true;
    m_db->close();
    takeBackSideFiles();
    return openConnection(false, nullptr, nullptr, true);
}

void Store::clearPending()
{
    m_dirtyEvents.clear();
    m_deletedEvents.clear();
    m_sweeps.clear();
    m_newTriggers.clear();
    m_dirtyTriggers.clear();
    m_deletedTriggers.clear();
}

void Store::takeBackSideFiles() const
{
    // SQLite makes -wal and -shm with the file's mode of the moment; made while the file was
    // read-only they would keep every later connection read-only. Ours, they follow the file.
    const QFileInfo file(m_path);
    if (!file.isWritable())
        return;
    const QFileDevice::Permissions mode = QFile::permissions(m_path);
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString side = m_path + QLatin1String(suffix);
        const QFileInfo info(side);
        if (info.exists() && !info.isSymLink() && info.ownerId() == file.ownerId() && !info.isWritable())
            QFile::setPermissions(side, mode);
    }
}

bool Store::checkpoint()
{
    if (m_loading || !m_loadError.isEmpty() || !m_db->isOpen() || m_db->isReadOnly())
        return false;
    // TRUNCATE empties the -wal, so the store file alone holds every saved record.
    return m_db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void Store::close()
{
    // What was kept while the incidents were read is written first (with them in).
    finishLoading();
    m_checkpointTimer.stop();
    m_filesCheck.stop();
    checkpoint();
    // The last connection deletes what lies at the journal's paths: only while that is its own.
    if (m_files.check() != StoreFiles::Change::none)
        m_db->keepJournalAtClose();
    m_db->close();
    m_files.forgetJournal();
}

void Store::setCheckpointDelay(int milliseconds)
{
    m_checkpointTimer.setInterval(milliseconds);
}

Store::SaveFailure Store::lastSaveFailure() const
{
    return m_lastFailure;
}

Store::SaveCause Store::lastSaveCause() const
{
    return m_lastCause;
}

QString Store::lastSaveError() const
{
    return m_lastError;
}

bool Store::save(QString *error)
{
    // Nothing is written before the file's incidents are in, nor into a file they could not be
    // read from; neither is a failure to tell (see isLoading()).
    if (m_loading || !m_loadError.isEmpty()) {
        if (error)
            *error = m_loading ? QStringLiteral("the store is still being read") : m_loadError;
        return false;
    }
    const auto succeed = [&] {
        m_lastFailure = SaveFailure::none;
        m_lastCause = SaveCause::none;
        m_lastError.clear();
        Q_EMIT saved();
        return true;
    };
    const auto fail = [&](const QString &message, int code, int systemError) {
        const QString text = SqliteFailure::describe(message, code, systemError);
        m_lastFailure = SqliteFailure::kindOf(code);
        m_lastCause = SqliteFailure::causeOf(code, systemError);
        m_lastError = text;
        // A read-only -wal or -shm fails the write, not the open: the next save starts afresh.
        if ((code & 0xff) == SQLITE_READONLY)
            m_needsReopen = true;
        if (error)
            *error = text;
        Q_EMIT saveFailed(text);
        return false;
    };
    // Also with nothing to write: a store removed meanwhile is written anew.
    QString message;
    int code = SQLITE_OK;
    if (!ensureFiles(&message, &code))
        return fail(message, code, 0);
    // Nothing to write (what failed may have been undone since): nothing is left unsaved.
    if (!hasPendingChanges())
        return succeed();
    if (!reopenIfReadOnly())
        return fail(QStringLiteral("the store file is read-only"), SQLITE_READONLY, 0);
    if (!m_db->exec("BEGIN IMMEDIATE", &message))
        return fail(message, m_db->lastErrorCode(), m_db->lastSystemError());

    bool ok = true;
    {
        VorpEventRow::Writer rows(*m_db);
        // A new trigger is a new row: one already at its id was never read here and stays.
        SqliteStatement addTrigger(*m_db, "INSERT INTO Trigger (key, name, emoji, sortOrder, isBuiltIn, "
                                          "isHidden, rowid) VALUES (?, ?, ?, ?, ?, ?, ?)");
        SqliteStatement editTrigger(*m_db, "UPDATE Trigger SET key = ?, name = ?, emoji = ?, sortOrder = ?, "
                                           "isBuiltIn = ?, isHidden = ? WHERE rowid = ?");
        SqliteStatement dropTrigger(*m_db, "DELETE FROM Trigger WHERE rowid = ?");
        ok = rows.isValid() && addTrigger.isValid() && editTrigger.isValid() && dropTrigger.isValid();

        // Before the changes made after them: what was logged since a removal of many stays.
        for (auto it = m_sweeps.cbegin(); ok && it != m_sweeps.cend(); ++it) {
            // By its ids too, so the table is read only where the incidents it took lie (demo
            // data added in one go lies together).
            SqliteStatement sweep(
                *m_db, it->source ? "DELETE FROM VorpEvent WHERE rowid BETWEEN ? AND ? AND sourceRaw = ?"
                                  : "DELETE FROM VorpEvent");
            if (it->source) {
                sweep.bind(1, it->first);
                sweep.bind(2, it->last);
                sweep.bind(3, *it->source);
            }
            ok = sweep.run();
        }
        for (auto it = m_deletedEvents.cbegin(); ok && it != m_deletedEvents.cend(); ++it)
            ok = rows.remove(it.key());
        if (ok && !m_dirtyEvents.isEmpty()) {
            // From the end, where new incidents are, stopping once every changed one is written.
            qsizetype left = m_dirtyEvents.size();
            const EventSnapshot all = m_events.snapshot();
            for (auto it = all.crbegin(); left > 0 && it != all.crend(); ++it) {
                const VorpEvent &event = *it;
                const auto dirty = m_dirtyEvents.constFind(event.id);
                if (dirty == m_dirtyEvents.cend())
                    continue;
                --left;
                // An edit writes its own columns alone.
                const VorpEventRow::Fields fields = *dirty;
                ok = fields & VorpEventRow::inserted ? rows.put(event) : rows.edit(event, fields);
                if (!ok)
                    break;
            }
        }
        for (auto it = m_deletedTriggers.cbegin(); ok && it != m_deletedTriggers.cend(); ++it) {
            dropTrigger.bind(1, it.key());
            ok = dropTrigger.run();
        }
        for (const Trigger &trigger : std::as_const(m_triggers)) {
            if (!ok)
                break;
            const bool added = m_newTriggers.contains(trigger.id);
            if (!added && !m_dirtyTriggers.contains(trigger.id))
                continue;
            SqliteStatement &put = added ? addTrigger : editTrigger;
            put.bind(1, trigger.key);
            put.bind(2, trigger.name);
            put.bind(3, trigger.emoji);
            put.bind(4, qint64(trigger.sortOrder));
            put.bind(5, qint64(trigger.isBuiltIn));
            put.bind(6, qint64(trigger.isHidden));
            put.bind(7, trigger.id);
            ok = put.run();
        }
        if (!ok)
            message = m_db->lastError();
    }
    if (ok && !m_db->exec("COMMIT", &message))
        ok = false;
    if (!ok) {
        const int code = m_db->lastErrorCode();
        const int systemError = m_db->lastSystemError();
        m_db->exec("ROLLBACK");
        return fail(message, code, systemError);
    }
    m_checkpointTimer.start();
    clearPending();
    return succeed();
}
