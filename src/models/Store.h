#pragma once

#include "EventSnapshot.h"
#include "SqliteFailure.h"
#include "StoreFiles.h"
#include "StoreLock.h"
#include "Trigger.h"
#include "VorpEvent.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

class SqliteDatabase;

// The SQLite file of incidents and triggers, held in memory as a unit of work: inserts, edits and
// deletes are visible to every query at once and written by save() in one transaction. A failed
// save keeps them pending and a later save retries them. WAL journal, synchronous=FULL, so a save
// that returned true survives a crash or a power cut.
//
// A save that returned true is in the file at the store's path: before each save the store makes
// sure that the files its connection writes are still the ones at the path, and mends what another
// program changed meanwhile (see Mend). Reading is apart from the rest: read() takes the records
// from a connection and touches nothing of the store, adopt() makes them the store's.
//
// The incidents of a large file take a while to read: open() may leave that to a thread of its own
// (Loading::inBackground) and hand over a store that is usable at once, see isLoading().
class Store : public QObject
{
    Q_OBJECT
public:
    static constexpr int schemaVersion = 1;

    // How open() takes the file's incidents: read before it returns, or by a thread of their own
    // while the caller goes on. Everything else (what the file is, its lock, its triggers) is
    // decided before open() returns either way.
    enum class Loading
    {
        now,
        inBackground,
    };

    // Opens the file, creating it (not its folder) when missing. Returns null with *error set when
    // the file is not a store this program can use, another program writes to it, or it or its
    // folder is not the user's own (see OwnPath); such a file is left byte for byte as it was. A
    // -wal beside it that the file does not check clean with, when it does without (one a crash
    // left beside a store restored over it), is set aside (see mends()). The store is this
    // process's to write for as long as it lives: it holds the file's writer lock (see StoreLock),
    // `lock` when that is held already.
    static std::unique_ptr<Store> open(const QString &path, QString *error = nullptr, StoreLock lock = {},
                                       Loading loading = Loading::now);
    // The writer lock of the store at `path` (its folder must exist), taken only when the file is
    // missing or one open() would use, so nothing is made beside a file it refuses. Not held
    // otherwise: busy when another program writes the store.
    static StoreLock lockFor(const QString &path);
    ~Store() override;

    QString path() const;

    // While the file's incidents are read in the background: events() holds only the incidents
    // inserted since, the triggers are all there, and every change is kept, to be made on the
    // incidents read as well (a removal of many, a trigger's key filed elsewhere). Nothing is
    // written meanwhile: save() writes nothing and returns false without a signal, and the store
    // saves by itself once the read is in, before loaded().
    bool isLoading() const { return m_loading; }
    // Waits for the background read and takes it in, as its end would (nothing while none runs).
    void finishLoading();
    // Why the background read failed: the store is then unusable and writes nothing at all.
    QString loadError() const { return m_loadError; }

    // Incidents by timestamp ascending (ties in insertion order), as a snapshot that later changes
    // leave as it is (see EventSnapshot); triggers by sortOrder ascending.
    EventSnapshot events() const { return m_events.snapshot(); }
    const QList<Trigger> &triggers() const { return m_triggers; }
    std::optional<VorpEvent> event(qint64 id) const;
    // The record a copy held elsewhere stands for: by its id, or by its uuid where a copy of the
    // store read in (see Mend) gave that id to another incident.
    std::optional<VorpEvent> event(const VorpEvent &held) const;
    std::optional<Trigger> trigger(qint64 id) const;

    // Changes. Inserting assigns the record's id; update and remove of an unknown id do nothing
    // and return false.
    qint64 insert(VorpEvent &event);
    qint64 insert(Trigger &trigger);
    bool update(const VorpEvent &event);
    bool update(const Trigger &trigger);
    bool removeEvent(qint64 id);
    bool removeTrigger(qint64 id);
    // Removes every incident the predicate accepts; returns how many.
    int removeEventsIf(const std::function<bool(const VorpEvent &)> &predicate);
    // Removes every incident, or every one whose sourceRaw is `source`, at once in memory and with
    // one statement at the next save, ahead of the changes made since, so what is logged after it
    // stays. The statement takes every such row of the file (of a source: among the ids of those
    // removed), ones put there by another program too. Returns how many were removed.
    int removeAllEvents();
    int removeEventsFrom(const QString &source);
    // Removes the incidents with an id from `firstId` up to `endId` (excluded) that no save has
    // written yet; they leave nothing to write. Returns how many.
    int removeUnsavedEventsFrom(qint64 firstId, qint64 endId = std::numeric_limits<qint64>::max());
    // The id the next inserted incident gets; every later one gets a larger one.
    qint64 nextEventId() const { return m_nextEventId; }
    // Files every incident whose triggerKey is `key` under `replacement` (none: uncategorized) in
    // one pass with one change notice; returns how many changed.
    int replaceTriggerKey(const QString &key, const std::optional<QString> &replacement);

    // Counts the changes that touched incidents already in the list: edits, removals and inserts
    // that did not land at the end. While it stays the same, events() only grew at its end, so a
    // caller may keep figures over a prefix and add the rest.
    quint64 rewrites() const { return m_rewrites; }

    bool hasPendingChanges() const;
    // What waits to be written, each record once: incidents not yet in the file, and every other
    // change (an incident edited or removed, a trigger added, changed or removed; each incident of
    // the file a removal of many takes away). A record removed before it was ever written leaves
    // nothing to write.
    struct PendingChanges
    {
        int newIncidents = 0;
        int otherChanges = 0;
        int total() const { return newIncidents + otherChanges; }
        bool operator==(const PendingChanges &) const = default;
    };
    PendingChanges pendingChanges() const;
    // Writes every pending change in one transaction; false (and *error) leaves them pending.
    bool save(QString *error = nullptr);

    // How long a save waits for another connection's lock before it fails.
    void setBusyTimeout(int milliseconds);

    // Why the last save failed: whether a later try may pass (see SqliteFailure::Kind).
    using SaveFailure = SqliteFailure::Kind;
    SaveFailure lastSaveFailure() const;
    // What stopped the last save, as far as the file system or SQLite says.
    using SaveCause = SqliteFailure::Cause;
    SaveCause lastSaveCause() const;
    // SQLite's message for the last failed save, led by "the disk is full" where that is the cause
    // and SQLite's words do not say so; empty after a save that succeeded.
    QString lastSaveError() const;

    // Moves everything saved from the -wal into the file, so the file alone is a full copy.
    // Runs by itself this long after the last save of a burst (2 s).
    bool checkpoint();
    void setCheckpointDelay(int milliseconds);
    // Checkpoints and closes the connection (at quit); a later save opens it again.
    void close();

    // Watches the store's folder and its lock note from now on, so that what another program
    // removes, replaces or writes over there is mended at once, not only at the next save (see
    // Mend), and launches from other environments keep finding this writer by its note. For the
    // program's own store: a watch slows later reads of every file in that folder a little.
    void watch();

    // What the store did when another program changed its files: before each save, at once when
    // its folder changes, and at open for a journal that did not belong to the file.
    struct Mend
    {
        enum class Kind
        {
            // At open: the -wal beside the file did not belong to it (the file checks clean only
            // without it); the file was opened without it, kept as `keptAs`.
            journalSetAside,
            // The -wal or -shm was removed or replaced: what the connection held went into the
            // file, and a fresh connection began a new journal. A -wal found in its place is kept
            // as `keptAs`.
            journalRemade,
            // Another store took the file's place (a copy restored over it): read in, and the
            // `carried` changes not saved yet were made again on it.
            readIn,
            // Nothing lay at the path (the file or its folder removed), an empty file, or one this
            // program cannot use (kept as `keptAs`, for the reason `unusable`): the store was
            // written anew from the `carried` records held.
            writtenAnew,
        };
        Kind kind = Kind::journalRemade;
        QString keptAs;
        QString unusable;
        int carried = 0;
        bool operator==(const Mend &) const = default;
    };
    // Every mend since the store was opened, oldest first.
    const QList<Mend> &mends() const { return m_mends; }

    // The records of a store, as read from its file.
    struct Records
    {
        EventChunks events;
        QList<Trigger> triggers;
    };
    // Reads every record through `db`; false (and *error) when a row cannot be read. Touches no
    // store, so it may run on any thread that owns `db`.
    static bool read(SqliteDatabase &db, Records *records, QString *error = nullptr);
    // The triggers alone, appended to `triggers`.
    static bool readTriggers(SqliteDatabase &db, QList<Trigger> *triggers, QString *error);
    // The incidents alone, in time order, into `events`; the largest row id into *largestId. Stops
    // early (false, no error) once `stop` is set.
    static bool readEvents(SqliteDatabase &db, EventChunks *events, qint64 *largestId, QString *error,
                           const std::atomic_bool *stop = nullptr);

Q_SIGNALS:
    // Any change of the records, saved or not.
    void changed();
    // A save failed; its changes stay pending (see lastSaveFailure()).
    void saveFailed(const QString &error);
    // A save succeeded: nothing is pending any more.
    void saved();
    // Another program changed the store's files, and this is what the store did (see mends()).
    void mended(const Store::Mend &mend);
    // The background read is in: every incident is the store's (changed() came with it).
    void loaded();
    // The background read failed (see loadError()).
    void loadFailed(const QString &error);

private:
    explicit Store(const QString &path);
    bool load(QString *error);
    // The triggers, and where the ids of new incidents start: what a background read leaves.
    bool loadTriggers(QString *error, bool *hasEvents);
    // Hands the connection to a thread of its own until it has read the incidents.
    void startLoading();
    // The end of the background read, on this thread.
    void takeRead();
    // Makes the incidents read the store's, and again on them the changes made while they were read.
    void mergeRead(EventChunks read);
    // Makes the records the store's, nothing of them pending.
    void adopt(Records records);
    // Before a save: makes sure the connection writes the file at the path, with its journal.
    // False with *error and the SQLite result code it counts as when it cannot.
    bool ensureFiles(QString *error, int *code);
    bool remakeJournal(QString *error, int *code);
    bool readInReplaced(QString *error, int *code);
    bool writeAnew(const QString &keptAs, const QString &unusable, QString *error, int *code);
    // Opens a fresh connection to the file at the path, `create`d when missing, in WAL mode; with
    // `writable`, only one that can write replaces the connection. `error` and `code` may be null.
    bool openConnection(bool create, QString *error, int *code, bool writable = false);
    // Closes the connection without SQLite deleting what lies at the journal's paths.
    void closeKeepingJournal();
    void recordFiles();
    void tell(const Mend &mend);
    // Whether `path` is a store this program can use, what its -wal holds included. With
    // `journalUnmatched`, a -wal that the file checks clean only without is not taken as its own:
    // *journalUnmatched then, and the file is usable without it.
    static bool validate(const QString &path, QString *error, bool *journalUnmatched = nullptr);
    // Whether the file, with its -wal or without (`journal`), is a store this program can use, and
    // with `clean` passes SQLite's quick check too: damaged when what it reads is not a store or
    // fails the check, unreadable when it could not be read (a lock, the disk).
    enum class Probe
    {
        ok,
        damaged,
        unreadable,
    };
    static Probe probe(const QString &path, bool journal, bool clean, QString *error,
                       qint64 *version = nullptr);
    static QString ownershipProblem(const QString &path);
    static bool acceptable(SqliteDatabase &db, qint64 version, QString *error);
    // Writes the tables and the schema version into an empty file, in one transaction.
    static bool createSchema(SqliteDatabase &db, QString *error, int *code = nullptr);
    void configure(SqliteDatabase &db) const;
    bool reopenIfReadOnly();
    void takeBackSideFiles() const;
    // Forgets what awaited saving, once it is written or the records were replaced.
    void clearPending();

    // The unsaved changes by the records' own keys (an incident's uuid, a trigger's key) instead of
    // row ids, so that they can be made again on another file: a copy restored over this one.
    struct UnsavedWork
    {
        QList<std::optional<QString>> sweeps;
        QList<QUuid> removedEvents;
        QList<std::pair<VorpEvent, quint8>> editedEvents;
        QList<VorpEvent> addedEvents;
        QStringList removedTriggers;
        QList<Trigger> editedTriggers;
        QList<Trigger> addedTriggers;
        int count() const;
    };
    UnsavedWork unsavedWork() const;
    void redo(const UnsavedWork &work);
    void placeEvent(const VorpEvent &event);
    // Drops what waits to be written for a removed incident; whether it was in the file.
    bool forgetRemoved(const VorpEvent &event);
    qsizetype indexOfEvent(qint64 id) const;
    void sortTriggers();

    QString m_path;
    StoreLock m_lock;
    std::unique_ptr<SqliteDatabase> m_db;
    StoreFiles m_files;
    QList<Mend> m_mends;
    // Runs the check of the files a moment after their folder changed, once for a burst.
    QTimer m_filesCheck;
    int m_busyTimeout = 2000;
    QTimer m_checkpointTimer;
    SaveFailure m_lastFailure = SaveFailure::none;
    SaveCause m_lastCause = SaveCause::none;
    QString m_lastError;
    bool m_needsReopen = false;
    // Opened without a -shm (no room for one): every connection keeps its wal-index in memory.
    bool m_ownIndex = false;
    EventChunks m_events;
    QList<Trigger> m_triggers;
    quint64 m_rewrites = 0;
    qint64 m_nextEventId = 1;
    qint64 m_nextTriggerId = 1;
    // Per pending incident, the fields to write, or the whole new record (VorpEventRow::Fields).
    QHash<qint64, quint8> m_dirtyEvents;
    // Removed incidents of the file, by id, with their uuid.
    QHash<qint64, QUuid> m_deletedEvents;
    // Removals of many incidents, each one statement run first at the next save: none deletes
    // every row, a source the rows of that sourceRaw with ids from `first` to `last`. `rows`: the
    // incidents of the file it takes.
    struct Sweep
    {
        std::optional<QString> source;
        int rows = 0;
        qint64 first = 0;
        qint64 last = 0;
    };
    QList<Sweep> m_sweeps;
    QSet<qint64> m_newTriggers;
    QSet<qint64> m_dirtyTriggers;
    // Removed triggers of the file, by id, with their key.
    QHash<qint64, QString> m_deletedTriggers;

    // The background read: its thread, which has the connection until it ends, and what it read.
    struct BackgroundRead;
    std::shared_ptr<BackgroundRead> m_read;
    std::thread m_reader;
    std::atomic_bool m_stopReading{false};
    bool m_loading = false;
    QString m_loadError;
    bool m_watchWhenLoaded = false;
    // What was done to the incidents while they were read, in order, to be done on them once read:
    // a removal of all (no source) or of one source, or a trigger key filed elsewhere.
    struct ChangeWhileLoading
    {
        enum class Kind
        {
            removeAll,
            removeSource,
            replaceKey,
        };
        Kind kind;
        QString text;
        std::optional<QString> replacement;
    };
    QList<ChangeWhileLoading> m_changesWhileLoading;
};
