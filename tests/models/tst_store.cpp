/*
 * Exercises Store, which keeps incidents (VorpEvent) and triggers in an SQLite file, end to end
 * against real files in a fresh temporary folder per test. Records are inserted and edited in
 * memory first. They are visible at once and count as pending until save() writes them. Tests then
 * reopen the file, or read it with raw sqlite3 calls or dumps, and check that failed saves (a held
 * lock, a read-only file, a full disk, refused rows) keep changes pending and report a kind and
 * cause. main() doubles as a child process, so crash tests can SIGKILL a real writer mid-life.
 */
#include "models/PrivateFiles.h"
#include "models/Store.h"
#include "support/FullDisk.h"
#include "support/MountNamespace.h"
#include "support/OddStore.h"
#include "support/StoredRecords.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Hashes the whole file with SHA-256, or gives an empty array when it cannot be opened, so a side
// file that is missing before and after compares equal.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every sample has the same app, bundle and trigger key; only the time and note vary, so tests
// tell records apart by id, time or note.
VorpEvent sampleEvent(const QDateTime &when, std::optional<QString> note = std::nullopt)
{
    return VorpEvent::make(when, QStringLiteral("Terminal"), QStringLiteral("org.gnome.Terminal"),
                           QStringLiteral("build"), std::move(note), EventSource::shortcut);
}

// The child half of the crash test: log one incident, report, then wait to be killed.
int childLogAndWait(const QString &path)
{
    // Exit code 2 means the store would not open and 3 that the save failed; in both cases no
    // "saved" line reaches the parent, whose wait for it then fails.
    auto store = Store::open(path);
    if (!store)
        return 2;
    VorpEvent event = sampleEvent(QDateTime::fromSecsSinceEpoch(1'800'000'000), QStringLiteral("crash"));
    store->insert(event);
    if (!store->save())
        return 3;
    // Flushed by hand: stdout to a pipe is fully buffered, and the parent kills the child as soon
    // as it reads this line.
    std::fputs("saved\n", stdout);
    std::fflush(stdout);
    // Sleeps forever with the store open, so the only way out is the parent's SIGKILL.
    for (;;)
        QThread::sleep(1);
}

// The rows a query gives, each column as text ("null" for NULL); empty when it cannot run. `uri`
// opens the file through a URI, read-only.
QList<QStringList> queryRows(const QString &path, const char *sql, const char *uri = nullptr)
{
    sqlite3 *db = nullptr;
    // The guard closes db on every return, also when open failed and left a handle behind;
    // sqlite3_close accepts a null handle.
    const auto closeDb = qScopeGuard([&] { sqlite3_close(db); });
    // With a uri suffix such as "?immutable=1", the name becomes "file:" + path + "?immutable=1"
    // and is opened read-only as a URI; without one, the plain path opens read-write.
    const QByteArray name = uri ? "file:" + QFile::encodeName(path) + uri : QFile::encodeName(path);
    const int flags = uri ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
    QList<QStringList> rows;
    sqlite3_stmt *st = nullptr;
    // Either failure gives an empty list, the same as a query that found no rows.
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            // sqlite3_column_text gives a null pointer for a NULL column, written as the text
            // "null".
            row << (text ? QString::fromUtf8(text) : QStringLiteral("null"));
        }
        rows << row;
    }
    sqlite3_finalize(st);
    return rows;
}

bool execute(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // Short-circuit: exec runs only when open succeeded, and the handle is closed either way.
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// kFolded incidents end up in the main file through a checkpoint and kLogged more only in the
// -wal; a whole store shows their sum, 500.
constexpr int kFolded = 200;
constexpr int kLogged = 300;

QString noteOf(int incident)
{
    // A note is four copies of a label, e.g. noteOf(7) is "incident 7 incident 7 incident 7
    // incident 7 ", so each row takes real room on the small disk and stays unique.
    return QStringLiteral("incident %1 ").arg(incident).repeated(4);
}

// Logs incidents `from` to `to` (excluded) and saves them.
bool logIncidents(Store &store, int from, int to)
{
    // A fixed UTC base puts incident i exactly i seconds after it, keeping the order by time equal
    // to the order by number.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    for (int i = from; i < to; ++i) {
        VorpEvent event = sampleEvent(base.addSecs(i), noteOf(i));
        store.insert(event);
    }
    // One save for the whole batch, whose result is the result of the call.
    return store.save();
}

// Saves kFolded incidents into the file and kLogged more into the -wal only, takes up the rest of
// the disk, then lets a checkpoint fail: the -wal now holds rows the torn file alone lacks.
bool fillDiskBehindTheWal(Store &store, const QString &filler)
{
    // A long checkpoint delay keeps the store from folding the second batch into the file on its
    // own before the explicit checkpoint.
    store.setCheckpointDelay(3'600'000);
    // The order matters: the first checkpoint folds incidents 0–199 into the file, 200–499 then
    // live only in the -wal, fill takes the remaining space, and the last checkpoint must fail
    // (hence the negation) because it cannot write the pages back.
    return logIncidents(store, 0, kFolded) && store.checkpoint() &&
           logIncidents(store, kFolded, kFolded + kLogged) && MountNamespace::fill(filler) &&
           !store.checkpoint();
}

// The child half of the full-disk kill: holds the store the disk filled up behind, then waits.
int childFillAndWait(const QString &path)
{
    // Exit code 2 covers both a failed open and a setup that did not end in the failed checkpoint;
    // no "full" line is written then.
    auto store = Store::open(path);
    if (!store || !fillDiskBehindTheWal(*store, path + QStringLiteral(".filler")))
        return 2;
    std::fputs("full\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

// Each test function, and each of its data rows, gets a fresh temporary folder through init();
// storePath() names the store file inside it.
class TestStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void recordsRoundTripThroughReopen();
    void changesAreVisibleBeforeSave();
    void savedIncidentSurvivesKill();
    void unusableFilesAreLeftUntouched_data();
    void unusableFilesAreLeftUntouched();
    void failedSaveKeepsChangesPending();
    void readOnlyFileSavesOnceWritable();
    void storeFileAloneHoldsEverySavedRecord_data();
    void storeFileAloneHoldsEverySavedRecord();
    void rowsTheTableRefusesStayPending();
    void removalsAndTriggerEditsPersist();
    void replacingATriggerKeyIsOneChange();
    void oddRowsLoadWithFallbacks();
    void editsWriteOnlyTheChangedColumn_data();
    void editsWriteOnlyTheChangedColumn();
    void storeFilesAreMadePrivate();
    void fullDiskKeepsChangesUntilThereIsRoom();
    void saveFailuresNameTheirCause_data();
    void saveFailuresNameTheirCause();
    void openingOnAFullDiskSaysSo();
    void fullDiskAtTheEndLeavesAReadableStore_data();
    void fullDiskAtTheEndLeavesAReadableStore();
    void newRowsNeverReplaceRowsTheStoreDidNotRead_data();
    void newRowsNeverReplaceRowsTheStoreDidNotRead();
    void triggerEditsKeepColumnsTheStoreDoesNotKnow();
    void removalsOfManyTakeWhatWasThereThen_data();
    void removalsOfManyTakeWhatWasThereThen();
    void pendingChangesCountEachRecordOnce_data();
    void pendingChangesCountEachRecordOnce();

private:
    QString storePath() const { return m_dir->filePath(QStringLiteral("Grumblix.store")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestStore::init()
{
    // QtTest calls init before every test function and data row, and replacing the pointer deletes
    // the previous folder with every file in it.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestStore::recordsRoundTripThroughReopen()
{
    const QDateTime when = QDateTime(QDate(2026, 12, 5), QTime(9, 30, 15, 250), Qt::UTC);
    // The note mixes a comma, a newline, quotes, an em dash and a character outside the Basic
    // Multilingual Plane, so a round trip must keep text escaping and UTF-8 exact.
    VorpEvent full = sampleEvent(when, QStringLiteral("line one,\n\"two\" \u2014 \U0001F525"));
    // Every optional text is absent here, while the next record has them all present but empty.
    VorpEvent bare = VorpEvent::make(when.addSecs(-60), std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, EventSource::url);
    VorpEvent empty = VorpEvent::make(when.addSecs(60), QString(""), QString(""), QString(""), QString(""),
                                      EventSource::demo);
    Trigger trigger = Trigger::make(QStringLiteral("custom-abcdef12"), QStringLiteral("Printer"),
                                    QStringLiteral("\U0001F5A8\uFE0F"), 10, false);
    trigger.isHidden = true;
    {
        auto store = Store::open(storePath());
        QVERIFY(store);
        store->insert(full);
        store->insert(bare);
        store->insert(empty);
        store->insert(trigger);
        QVERIFY(store->save());
    }
    QString error;
    auto store = Store::open(storePath(), &error);
    QVERIFY2(store, qPrintable(error));
    const EventSnapshot events = store->events();
    // Sorted by time: bare (60 s before), full, then empty (60 s after), whatever the order of
    // insertion.
    QCOMPARE(events.size(), 3);
    // Oldest first.
    QCOMPARE(events[0].id, bare.id);
    QCOMPARE(events[1].id, full.id);
    QCOMPARE(events[2].id, empty.id);

    const VorpEvent &f = events[1];
    QCOMPARE(f.uuid, full.uuid);
    QCOMPARE(f.timestamp, when);
    QCOMPARE(f.appName, full.appName);
    QCOMPARE(f.bundleIdentifier, full.bundleIdentifier);
    QCOMPARE(f.triggerKey, full.triggerKey);
    QCOMPARE(f.note, full.note);
    QCOMPARE(f.sourceRaw, QStringLiteral("shortcut"));

    // Absent stays absent and empty stays empty.
    QVERIFY(!events[0].appName && !events[0].bundleIdentifier && !events[0].triggerKey && !events[0].note);
    QCOMPARE(events[2].appName, std::optional<QString>(QString()));
    QCOMPARE(events[2].note, std::optional<QString>(QString()));
    // Checked apart from the comparison so that an absent note cannot pass for an empty one.
    QVERIFY(events[2].note.has_value());

    QCOMPARE(store->triggers().size(), 1);
    const Trigger &t = store->triggers().first();
    QCOMPARE(t.id, trigger.id);
    QCOMPARE(t.key, trigger.key);
    QCOMPARE(t.emoji, trigger.emoji);
    QCOMPARE(t.sortOrder, 10);
    QVERIFY(t.isHidden && !t.isBuiltIn);

    // Absent texts are NULL in the file, never empty text; the pragmas hold.
    sqlite3 *db = nullptr;
    // A raw read-only connection sees the file as any other program would.
    QCOMPARE(sqlite3_open_v2(storePath().toUtf8(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    // Only bare has no note; empty stores "" rather than NULL, so the count must be exactly 1.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM VorpEvent WHERE note IS NULL", -1, &st, nullptr);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    // The journal mode is kept in the file, so a fresh connection reports "wal" when the store has
    // turned it on.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))), QByteArray("wal"));
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    // user_version carries the schema version, which open compares when judging a file.
    QCOMPARE(sqlite3_column_int(st, 0), Store::schemaVersion);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void TestStore::changesAreVisibleBeforeSave()
{
    auto store = Store::open(storePath());
    QVERIFY(store);
    QSignalSpy changed(store.get(), &Store::changed);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    VorpEvent later = sampleEvent(base.addSecs(10));
    VorpEvent earlier = sampleEvent(base);
    store->insert(later);
    store->insert(earlier);
    // insert writes the new id back into the record passed in; ids are nonzero and distinct.
    QVERIFY(later.id != 0 && earlier.id != 0 && later.id != earlier.id);
    // earlier was inserted second but lists first, because the events sort by time.
    QCOMPARE(store->events().first().id, earlier.id);
    QVERIFY(store->hasPendingChanges());

    earlier.note = QStringLiteral("edited");
    QVERIFY(store->update(earlier));
    QCOMPARE(store->event(earlier.id)->note, earlier.note);
    QVERIFY(store->removeEvent(later.id));
    QVERIFY(!store->event(later.id));
    // Four announcements: two inserts, one update and one removal.
    QCOMPARE(changed.count(), 4);
    QVERIFY(!store->update(later)); // gone

    QVERIFY(store->save());
    QVERIFY(!store->hasPendingChanges());
    // The store is destroyed before the reopen, so the reopen reads only the file.
    store.reset();
    store = Store::open(storePath());
    QCOMPARE(store->events().size(), 1);
    QCOMPARE(store->events().first().note, std::optional<QString>(QStringLiteral("edited")));
}

void TestStore::savedIncidentSurvivesKill()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable makes main() run childLogAndWait on this path instead of the tests.
    env.insert(QStringLiteral("GRUMBLIX_STORE_CHILD"), storePath());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // Waits up to 10000 ms for the child's "saved" line.
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("saved"));
    child.kill(); // SIGKILL: no destructor, no close
    QVERIFY(child.waitForFinished());

    // The child never closed the store, so the record can be here only if save() committed it to
    // disk.
    auto store = Store::open(storePath());
    QVERIFY(store);
    QCOMPARE(store->events().size(), 1);
    QCOMPARE(store->events().first().note, std::optional<QString>(QStringLiteral("crash")));
}

void TestStore::unusableFilesAreLeftUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("errorPart");
    // Each row names how the file is set up and a part of the open error expected, matched
    // case-insensitively.
    QTest::newRow("garbage") << "garbage"
                             << "not a database";
    QTest::newRow("newer schema") << "newer"
                                  << "newer";
    QTest::newRow("missing table") << "foreign"
                                   << "no such table";
    QTest::newRow("another program's, no version") << "unversioned"
                                                   << "another program";
    QTest::newRow("another program's, in WAL use") << "unversioned-wal"
                                                   << "another program";
}

void TestStore::unusableFilesAreLeftUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, errorPart);
    // 8192 bytes computed from a fixed formula, so every run writes the same file.
    if (kind == QLatin1String("garbage")) {
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes(8192, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 131 + 7) & 0xff);
        file.write(bytes);
    }
    sqlite3 *db = nullptr;
    const auto closeDb = qScopeGuard([&] { sqlite3_close(db); });
    if (kind != QLatin1String("garbage")) {
        QCOMPARE(sqlite3_open(storePath().toUtf8(), &db), SQLITE_OK);
        // "newer" has the expected tables but a user_version of 7; "foreign" has version 1 but
        // none of the store's tables; the two unversioned kinds leave user_version 0 and hold
        // another program's table.
        const char *sql =
            kind == QLatin1String("newer")
                ? "CREATE TABLE VorpEvent (uuid TEXT); CREATE TABLE Trigger (key TEXT); PRAGMA user_version "
                  "= 7;"
            : kind == QLatin1String("foreign")
                ? "CREATE TABLE Other (x INTEGER); INSERT INTO Other VALUES (1); PRAGMA user_version = 1;"
            : kind == QLatin1String("unversioned")
                ? "CREATE TABLE Notes (x TEXT); INSERT INTO Notes VALUES ('mine');"
                // The other program is still running: its last rows are in the -wal only.
                : "PRAGMA journal_mode = WAL; CREATE TABLE Notes (x TEXT); INSERT INTO Notes VALUES "
                  "('mine');";
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // The WAL row keeps its connection open, so the -wal and -shm stay in use while Store
        // tries to open; the others close it first.
        if (!kind.endsWith(QLatin1String("-wal"))) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    // The main file and each side file are hashed; a missing one hashes to empty and must stay
    // missing.
    const QStringList sides = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                               QStringLiteral("-journal")};
    QStringList before;
    for (const QString &side : sides)
        before << fileHash(storePath() + side);
    // The list of names must match too, so the failed open may not leave any new file behind.
    const QStringList filesBefore = QDir(m_dir->path()).entryList(QDir::Files);

    QString error;
    auto store = Store::open(storePath(), &error);
    QVERIFY(!store);
    QVERIFY2(error.contains(errorPart, Qt::CaseInsensitive), qPrintable(error));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), filesBefore);
    for (int i = 0; i < sides.size(); ++i) {
        // A live -shm is shared memory that every reader marks; only its presence is ours to keep.
        if (sides[i] == QLatin1String("-shm") && db)
            continue;
        QVERIFY2(fileHash(storePath() + sides[i]) == before[i], qPrintable(sides[i]));
    }
}

void TestStore::failedSaveKeepsChangesPending()
{
    auto store = Store::open(storePath());
    QVERIFY(store);
    // A short busy timeout makes the save give up quickly instead of waiting on the held lock.
    store->setBusyTimeout(20);
    VorpEvent event = sampleEvent(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));

    // Another connection holds the write lock, so the save cannot write.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(storePath().toUtf8(), &other), SQLITE_OK);
    // The exclusive transaction holds the write lock until the ROLLBACK below.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->insert(event);
    QString error;
    QVERIFY(!store->save(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(store->hasPendingChanges());
    QCOMPARE(store->events().size(), 1); // still visible

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the lock is released, the same pending change saves without being inserted again.
    QVERIFY(store->save());
    QVERIFY(!store->hasPendingChanges());
    store.reset();
    QCOMPARE(Store::open(storePath())->events().size(), 1);
}

void TestStore::readOnlyFileSavesOnceWritable()
{
    // Root writes through any permission: the case is run as an ordinary user.
    if (const auto passed = Unprivileged::runTestFunction(QStringLiteral("readOnlyFileSavesOnceWritable"))) {
        QVERIFY(*passed);
        return;
    }
    // The store is opened and dropped at once, so the file exists with its schema before its write
    // permission is taken away.
    Store::open(storePath()).reset();
    QFile::setPermissions(storePath(), QFile::ReadOwner | QFile::ReadUser);
    if (QFileInfo(storePath()).isWritable())
        QSKIP("running with privileges that ignore file permissions");
    auto store = Store::open(storePath());
    QVERIFY(store);
    VorpEvent event = sampleEvent(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    store->insert(event);
    QVERIFY(!store->save());
    QCOMPARE(store->events().size(), 1);
    // A read-only file counts as transient: the change stays pending for a later try.
    QCOMPARE(store->lastSaveFailure(), Store::SaveFailure::transient);

    // SQLite made the -wal and -shm with the file's read-only mode; they must not keep the store
    // read-only once the file is writable again.
    QFile::setPermissions(storePath(), QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    QVERIFY2(store->save(&error), qPrintable(error));
    // Later saves keep working on the fresh connection.
    VorpEvent second = sampleEvent(QDateTime::fromSecsSinceEpoch(1'800'000'100, Qt::UTC));
    store->insert(second);
    QVERIFY2(store->save(&error), qPrintable(error));
    store.reset();
    QCOMPARE(Store::open(storePath())->events().size(), 2);
}

void TestStore::storeFileAloneHoldsEverySavedRecord_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed at quit") << true;
    QTest::newRow("idle after a burst") << false;
}

void TestStore::storeFileAloneHoldsEverySavedRecord()
{
    QFETCH(bool, closed);
    auto store = Store::open(storePath());
    QVERIFY(store);
    // A short checkpoint delay lets the idle row see the -wal folded well within the wait below.
    store->setCheckpointDelay(50);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // Twenty separate saves make the burst, each one its own write.
    for (int i = 0; i < 20; ++i) {
        VorpEvent event = sampleEvent(base.addSecs(i));
        store->insert(event);
        QVERIFY(store->save());
    }
    // Either close() folds the -wal into the file, or QTRY polls until the store's own checkpoint
    // has emptied it.
    if (closed)
        store->close();
    else
        QTRY_COMPARE(QFileInfo(storePath() + QStringLiteral("-wal")).size(), 0);

    // A backup that copies only the store file, while the program still has it open.
    const QString copy = m_dir->filePath(QStringLiteral("backup.store"));
    // The copy takes the main file only, so it can hold all 20 records only if they were folded
    // into it.
    QVERIFY(QFile::copy(storePath(), copy));
    auto restored = Store::open(copy);
    QVERIFY(restored);
    QCOMPARE(restored->events().size(), 20);
    restored.reset();

    if (closed) {
        // A save after the close opens the store again.
        VorpEvent late = sampleEvent(base.addSecs(100));
        store->insert(late);
        QVERIFY(store->save());
        store.reset();
        // 21 is the 20 from the burst plus the late one.
        QCOMPARE(Store::open(storePath())->events().size(), 21);
    }
}

void TestStore::rowsTheTableRefusesStayPending()
{
    // Our schema version, but the incident table gained a column that every insert leaves empty.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(storePath().toUtf8(), &db), SQLITE_OK);
    // The tables match the store's own, plus a mood column marked NOT NULL with no default, so
    // every insert the store makes is refused; user_version 1 makes open accept the file.
    const char *sql = "CREATE TABLE VorpEvent (uuid TEXT NOT NULL, timestamp REAL NOT NULL, appName TEXT, "
                      "bundleIdentifier TEXT, triggerKey TEXT, note TEXT, sourceRaw TEXT NOT NULL, "
                      "mood TEXT NOT NULL);"
                      "CREATE TABLE Trigger (key TEXT NOT NULL, name TEXT NOT NULL, emoji TEXT NOT NULL, "
                      "sortOrder INTEGER NOT NULL, isBuiltIn INTEGER NOT NULL, isHidden INTEGER NOT NULL);"
                      "PRAGMA user_version = 1;";
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto store = Store::open(storePath());
    QVERIFY(store);
    QSignalSpy failed(store.get(), &Store::saveFailed);
    VorpEvent event = sampleEvent(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    store->insert(event);
    QString error;
    QVERIFY(!store->save(&error));
    QVERIFY2(error.contains(QStringLiteral("NOT NULL")), qPrintable(error));
    // A constraint fails the same way on every try, so the failure is permanent, and the change is
    // still kept.
    QCOMPARE(store->lastSaveFailure(), Store::SaveFailure::permanent);
    QVERIFY(store->hasPendingChanges());
    // saveFailed fires once per failed save and carries the same text as the error.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), error);
}

void TestStore::removalsAndTriggerEditsPersist()
{
    auto store = Store::open(storePath());
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    for (int i = 0; i < 6; ++i) {
        VorpEvent event = sampleEvent(base.addSecs(i));
        // Odd i are demo, so incidents 1, 3 and 5 (three of six) are demo.
        event.sourceRaw = i % 2 ? QStringLiteral("demo") : QStringLiteral("menuBar");
        store->insert(event);
    }
    Trigger a = Trigger::make(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("x"), 0, true);
    Trigger b = Trigger::make(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("y"), 1, true);
    store->insert(a);
    store->insert(b);
    QVERIFY(store->save());

    // removeEventsIf returns how many it removed: the three demo incidents.
    QCOMPARE(store->removeEventsIf([](const VorpEvent &e) { return e.sourceRaw == QLatin1String("demo"); }),
             3);
    a.sortOrder = 5;
    QVERIFY(store->update(a));
    // Triggers sort by sortOrder: a moved from 0 to 5, so b at 1 now comes first, before any save.
    QCOMPARE(store->triggers().first().key, QStringLiteral("b")); // re-sorted at once
    QVERIFY(store->removeTrigger(b.id));
    QVERIFY(store->save());

    store.reset();
    store = Store::open(storePath());
    QCOMPARE(store->events().size(), 3);
    for (const VorpEvent &e : store->events())
        QCOMPARE(e.sourceRaw, QStringLiteral("menuBar"));
    QCOMPARE(store->triggers().size(), 1);
    QCOMPARE(store->triggers().first().sortOrder, 5);

    // New ids never collide with stored ones.
    VorpEvent fresh = sampleEvent(base);
    store->insert(fresh);
    for (const VorpEvent &e : store->events())
        QVERIFY(e.id != fresh.id || e.uuid == fresh.uuid);
}

void TestStore::replacingATriggerKeyIsOneChange()
{
    auto store = Store::open(storePath());
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // Three of the five incidents carry the key "gone"; the nullopt and "kept" ones must be left
    // alone.
    const QList<std::optional<QString>> keys{QStringLiteral("gone"), std::nullopt, QStringLiteral("kept"),
                                             QStringLiteral("gone"), QStringLiteral("gone")};
    for (int i = 0; i < keys.size(); ++i) {
        VorpEvent event = sampleEvent(base.addSecs(i));
        event.triggerKey = keys[i];
        store->insert(event);
    }
    QVERIFY(store->save());
    const EventSnapshot before = store->events(); // a reader's snapshot stays as it was
    // The rewrite counter before the replacement; it must rise once the key is replaced.
    const quint64 rewrites = store->rewrites();

    QSignalSpy changes(store.get(), &Store::changed);
    // Returns the count replaced, 3, and announces all of them with a single changed signal.
    QCOMPARE(store->replaceTriggerKey(QStringLiteral("gone"), std::nullopt), 3);
    QCOMPARE(changes.count(), 1);
    QVERIFY(store->rewrites() > rewrites);
    QCOMPARE(before.at(0).triggerKey, std::optional<QString>(QStringLiteral("gone")));
    // A second call finds nothing: it returns 0 and emits nothing.
    QCOMPARE(store->replaceTriggerKey(QStringLiteral("gone"), std::nullopt), 0);
    QCOMPARE(changes.count(), 1); // nothing left to change, nothing announced
    QVERIFY(store->save());

    store.reset();
    store = Store::open(storePath());
    QList<std::optional<QString>> stored;
    for (const VorpEvent &e : store->events())
        stored << e.triggerKey;
    QCOMPARE(stored, (QList<std::optional<QString>>{std::nullopt, std::nullopt, QStringLiteral("kept"),
                                                    std::nullopt, std::nullopt}));
}

void TestStore::oddRowsLoadWithFallbacks()
{
    // The file made from OddStore's rows is compared by dump before and after, so any rewrite of a
    // row would show.
    QVERIFY(OddStore::create(storePath(), OddStore::rows()));
    const QByteArray before = OddStore::dump(storePath());
    auto store = Store::open(storePath());
    QVERIFY(store);
    const auto row = [&](qint64 id) { return *store->event(id); };
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Times that name no moment show as the epoch; the stored bytes stay with the record.
    for (qint64 id : {2, 3, 4, 5}) {
        QCOMPARE(row(id).timestamp, epoch);
        QVERIFY(row(id).unreadableColumn(EventField::timestamp));
    }
    QCOMPARE(*row(4).unreadableColumn(EventField::timestamp), QByteArray("1.0e+20"));
    QCOMPARE(*row(5).unreadableColumn(EventField::timestamp), QByteArray("yesterday"));
    // A date far in the future is still a moment and is read as it stands.
    QCOMPARE(row(6).timestamp.date(), QDate(11476, 8, 15));
    QCOMPARE(row(1).timestamp, QDateTime::fromMSecsSinceEpoch(1'800'000'000'250, Qt::UTC));
    QVERIFY(!row(1).unreadable);
    QCOMPARE(*row(8).unreadableColumn(EventField::uuid), QByteArray("not-a-uuid"));
    // An empty uuid is unreadable too, and kept as an empty byte array.
    QCOMPARE(*row(9).unreadableColumn(EventField::uuid), QByteArray());
    QCOMPARE(row(10).note, std::optional<QString>(QString()));
    QVERIFY(!row(10).unreadable);
    QCOMPARE(*row(11).unreadableColumn(EventField::note), QByteArray("A\xC3(B\"\xFF"));
    // An unknown source text gives an empty source() rather than a guess.
    QVERIFY(!row(12).source());

    // Loading, an update that changes nothing and a save leave every byte as it was.
    for (const VorpEvent &event : store->events())
        QVERIFY(store->update(event));
    QVERIFY(!store->hasPendingChanges());
    QVERIFY(store->save());
    store->close();
    QCOMPARE(OddStore::dump(storePath()), before);
}

void TestStore::editsWriteOnlyTheChangedColumn_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QByteArray>("sql"); // the same edit made by hand
    // Two rows per OddStore row: a note edit and a trigger key edit, each with the same edit made
    // by hand in SQL on a copy, addressed by rowid i + 1.
    const QList<OddStore::Row> &rows = OddStore::rows();
    for (int i = 0; i < rows.size(); ++i) {
        const qint64 id = i + 1;
        QTest::addRow("note of %s", rows[i].label)
            << id
            << QByteArray("UPDATE VorpEvent SET note = 'edited' WHERE rowid = ") + QByteArray::number(id);
        QTest::addRow("trigger of %s", rows[i].label)
            << id
            << QByteArray("UPDATE VorpEvent SET triggerKey = 'work' WHERE rowid = ") + QByteArray::number(id);
    }
}

void TestStore::editsWriteOnlyTheChangedColumn()
{
    QFETCH(qint64, id);
    QFETCH(QByteArray, sql);
    const QString expectedPath = m_dir->filePath(QStringLiteral("expected.store"));
    // Two identical files: the store edits one, and the SQL edits the other by hand.
    QVERIFY(OddStore::create(storePath(), OddStore::rows()));
    QVERIFY(OddStore::create(expectedPath, OddStore::rows()));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(expectedPath.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto store = Store::open(storePath());
    QVERIFY(store);
    VorpEvent event = *store->event(id);
    // The unreadable columns before the edit, to check afterwards that the save kept them.
    const auto keptBefore = event.unreadable;
    if (sql.contains("note"))
        event.note = QStringLiteral("edited");
    else
        event.triggerKey = QStringLiteral("work");
    QVERIFY(store->update(event));
    QVERIFY(store->save());
    // What the program could not read is still there to show and export.
    const VorpEvent after = *store->event(id);
    // Every column but the one edited must keep the unreadable flag it had before.
    for (int field = 0; field < eventFieldCount; ++field) {
        const auto f = EventField(field);
        if (f == EventField::note || f == EventField::triggerKey)
            continue;
        QCOMPARE(bool(after.unreadableColumn(f)), bool(keptBefore && (*keptBefore)[f]));
    }
    store->close();
    // Equal dumps mean the store changed just the one column of the one row, exactly as the
    // hand-written UPDATE did.
    QCOMPARE(OddStore::dump(storePath()), OddStore::dump(expectedPath));
}

void TestStore::storeFilesAreMadePrivate()
{
    const QString folder = m_dir->filePath(QStringLiteral("data/Grumblix"));
    const QString path = folder + QStringLiteral("/Grumblix.store");
    // The usual umask, under which new files would be readable by everyone.
    const mode_t umaskBefore = ::umask(022);
    // The umask belongs to the whole process, so the guard puts it back for the tests that follow.
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    QString error;
    // The parent folder "data" does not exist yet; makeFolder creates it along with the final
    // folder, and both must come out private.
    QVERIFY(PrivateFiles::makeFolder(folder));
    auto store = Store::open(path, &error);
    QVERIFY2(store, qPrintable(error));
    VorpEvent event = sampleEvent(QDateTime::fromSecsSinceEpoch(1'800'000'000));
    store->insert(event);
    QVERIFY(store->save());
    // The mask keeps all four of Qt's permission groups (owner, user, group, other), so any group
    // or other bit shows up as a mismatch.
    const auto mode = [](const QString &file) { return QFileInfo(file).permissions() & 0x7777; };
    // Read and write for the owner; Qt reports the current user's bits both as Owner and as User.
    const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QCOMPARE(mode(folder), owner | QFile::ExeOwner | QFile::ExeUser);
    QCOMPARE(mode(QFileInfo(folder).path()), owner | QFile::ExeOwner | QFile::ExeUser);
    // The main file, the -wal and the -shm must each exist and carry owner bits only, despite the
    // 022 umask.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QVERIFY2(QFileInfo::exists(path + QLatin1String(suffix)), suffix);
        QCOMPARE(mode(path + QLatin1String(suffix)), owner);
    }
    store->close();

    // A store that already exists keeps the mode its owner gave it.
    const QString shared = m_dir->filePath(QStringLiteral("shared.store"));
    QVERIFY(QFile(shared).open(QIODevice::WriteOnly));
    const auto readable = owner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(shared, readable));
    // Opening an existing file must leave its group and other read bits as they were.
    QVERIFY(Store::open(shared));
    QCOMPARE(mode(shared), readable);
}

void TestStore::fullDiskKeepsChangesUntilThereIsRoom()
{
    // FullDisk makes file writes fail while setFull(true) is in force; refusedWrites shows it was
    // actually hit.
    FullDisk disk;
    auto store = Store::open(storePath());
    QVERIFY(store);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    VorpEvent saved = sampleEvent(base);
    store->insert(saved);
    QVERIFY(store->save());
    QSignalSpy failed(store.get(), &Store::saveFailed);
    QSignalSpy written(store.get(), &Store::saved);

    disk.setFull(true);
    VorpEvent first = sampleEvent(base.addSecs(60), QStringLiteral("kept in memory"));
    store->insert(first);
    QString error;
    QVERIFY(!store->save(&error));
    QVERIFY(disk.refusedWrites() > 0);
    QCOMPARE(error, QStringLiteral("database or disk is full"));
    QCOMPARE(store->lastSaveFailure(), Store::SaveFailure::transient);
    QCOMPARE(store->lastSaveCause(), Store::SaveCause::diskFull);
    QCOMPARE(store->lastSaveError(), error);
    // An edit made meanwhile waits with it; later tries fail the same way and lose nothing.
    VorpEvent edited = *store->event(saved.id);
    edited.triggerKey = QStringLiteral("email");
    QVERIFY(store->update(edited));
    QVERIFY(!store->save());
    QVERIFY(!store->save());
    // Three failures: the first save and the two retries, with no successful save among them.
    QCOMPARE(failed.count(), 3);
    QCOMPARE(written.count(), 0);
    QCOMPARE(store->events().size(), 2);
    // One new incident and one edit of the saved incident are pending.
    QCOMPARE(store->pendingChanges(), (Store::PendingChanges{1, 1}));

    disk.setFull(false);
    QVERIFY2(store->save(&error), qPrintable(error));
    QCOMPARE(written.count(), 1);
    QCOMPARE(store->lastSaveFailure(), Store::SaveFailure::none);
    QCOMPARE(store->lastSaveCause(), Store::SaveCause::none);
    QVERIFY(store->lastSaveError().isEmpty());
    // A default PendingChanges is zero of both, meaning nothing pending.
    QCOMPARE(store->pendingChanges(), Store::PendingChanges{});
    store.reset();

    store = Store::open(storePath());
    QVERIFY(store);
    QCOMPARE(store->events().size(), 2);
    // Oldest first: saved, at base, carries the edit, and first, at 60 s later, carries the note.
    QCOMPARE(store->events().at(0).triggerKey, std::optional<QString>(QStringLiteral("email")));
    QCOMPARE(store->events().at(1).note, std::optional<QString>(QStringLiteral("kept in memory")));
}

void TestStore::saveFailuresNameTheirCause_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<Store::SaveCause>("cause");
    QTest::addColumn<QString>("message");
    QTest::newRow("full disk") << "disk" << Store::SaveCause::diskFull << "database or disk is full";
    // SQLite's own words for it say nothing of the disk.
    QTest::newRow("full disk met while syncing")
        << "sync" << Store::SaveCause::diskFull << "the disk is full (disk I/O error)";
    QTest::newRow("another connection holds the lock")
        << "lock" << Store::SaveCause::locked << "database is locked";
}

void TestStore::saveFailuresNameTheirCause()
{
    QFETCH(QString, obstacle);
    QFETCH(Store::SaveCause, cause);
    QFETCH(QString, message);
    FullDisk disk;
    auto store = Store::open(storePath());
    QVERIFY(store);
    // A short busy timeout makes the locked row fail fast.
    store->setBusyTimeout(10);
    sqlite3 *other = nullptr;
    const auto closeOther = qScopeGuard([&] { sqlite3_close(other); });
    if (obstacle == QLatin1String("lock")) {
        QCOMPARE(sqlite3_open(storePath().toUtf8(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // The lock row keeps room on the disk; "sync" makes syncs fail, "disk" makes writes fail.
    disk.setFull(obstacle != QLatin1String("lock"),
                 obstacle == QLatin1String("sync") ? FullDisk::Failing::syncs : FullDisk::Failing::writes);

    VorpEvent event = sampleEvent(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    store->insert(event);
    QString error;
    QVERIFY(!store->save(&error));
    QCOMPARE(store->lastSaveCause(), cause);
    QCOMPARE(store->lastSaveFailure(), Store::SaveFailure::transient);
    QCOMPARE(store->lastSaveError(), error);
    QCOMPARE(error, message);

    // Undoing the change leaves nothing to write: the next save has nothing left to fail on.
    QVERIFY(store->removeEvent(event.id));
    QVERIFY(!store->hasPendingChanges());
    QVERIFY(store->save());
    QCOMPARE(store->lastSaveCause(), Store::SaveCause::none);
    QCOMPARE(store->lastSaveFailure(), Store::SaveFailure::none);
}

void TestStore::pendingChangesCountEachRecordOnce_data()
{
    // Steps on a store holding one saved incident ("saved") and one saved trigger, while the disk
    // is full: n new incident, e edit it, d delete it (of the last new one, else of the saved
    // one), t new trigger, r delete it, u trigger edit.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("newIncidents");
    QTest::addColumn<int>("otherChanges");
    QTest::newRow("three new incidents") << "nnn" << 3 << 0;
    // One incident filed and then edited twice is still one new incident: 1 and 0.
    QTest::newRow("new incident filed and noted") << "nee" << 1 << 0;
    QTest::newRow("new incident deleted") << "nd" << 0 << 0;
    QTest::newRow("saved incident edited twice") << "ee" << 0 << 1;
    // An edit followed by a deletion of a saved incident is one change: the deletion.
    QTest::newRow("saved incident edited and deleted") << "ed" << 0 << 1;
    QTest::newRow("new incident, saved trigger edited, new trigger") << "nut" << 1 << 2;
    // A trigger added and deleted before any save leaves nothing: 0 and 0.
    QTest::newRow("new trigger deleted") << "tr" << 0 << 0;
}

void TestStore::pendingChangesCountEachRecordOnce()
{
    QFETCH(QString, steps);
    QFETCH(int, newIncidents);
    QFETCH(int, otherChanges);
    FullDisk disk;
    auto store = Store::open(storePath());
    QVERIFY(store);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    VorpEvent saved = sampleEvent(base);
    store->insert(saved);
    Trigger trigger = Trigger::make(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("x"), 0, true);
    store->insert(trigger);
    QVERIFY(store->save());

    disk.setFull(true);
    // current starts at the saved incident and moves to each new one that 'n' logs, so 'e' and 'd'
    // act on the latest.
    qint64 current = saved.id;
    qint64 newTrigger = 0;
    int edits = 0;
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'n': {
            // The time depends on the current id, so each new incident gets a time of its own.
            VorpEvent event = sampleEvent(base.addSecs(60 + current));
            current = store->insert(event);
            break;
        }
        case 'e': {
            VorpEvent event = *store->event(current);
            event.note = QStringLiteral("edit %1").arg(++edits);
            QVERIFY(store->update(event));
            break;
        }
        case 'd':
            QVERIFY(store->removeEvent(current));
            break;
        case 't': {
            Trigger added =
                Trigger::make(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("y"), 1, false);
            added.id = store->insert(added);
            newTrigger = added.id;
            break;
        }
        case 'r':
            QVERIFY(store->removeTrigger(newTrigger));
            break;
        case 'u': {
            Trigger edited = *store->trigger(trigger.id);
            edited.isHidden = true;
            QVERIFY(store->update(edited));
            break;
        }
        }
        // A save after every step, failing while the disk is full, mirrors the model; its result
        // is ignored here.
        store->save();
    }
    QCOMPARE(store->pendingChanges(), (Store::PendingChanges{newIncidents, otherChanges}));
    QCOMPARE(store->hasPendingChanges(), newIncidents + otherChanges > 0);

    // What was counted is what reaches the file once there is room.
    const qsizetype shown = store->events().size();
    disk.setFull(false);
    QVERIFY(store->save());
    QCOMPARE(store->pendingChanges(), Store::PendingChanges{});
    const QByteArray written = OddStore::dump(storePath());
    store.reset();
    QCOMPARE(Store::open(storePath())->events().size(), shown);
    // The dump must have as many lines as incidents shown, so nothing counted was lost or added.
    QCOMPARE(written.count('\n'), shown);
}

void TestStore::openingOnAFullDiskSaysSo()
{
    // A store made on a disk with no room left: SQLite meets it growing the -shm or syncing, and
    // calls it an I/O error. (The program's own message on a real full disk: tst_storefailure.)
    FullDisk disk;
    // Syncs fail here, so SQLite reports an I/O error that describe turns into the full-disk
    // message.
    disk.setFull(true, FullDisk::Failing::syncs);
    QString error;
    QVERIFY(!Store::open(storePath(), &error));
    QCOMPARE(error, QStringLiteral("the disk is full (disk I/O error)"));
}

void TestStore::fullDiskAtTheEndLeavesAReadableStore_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("closed at quit") << "close";
    QTest::newRow("killed") << "kill";
    // Nothing lets the -shm grow back while the disk is full.
    QTest::newRow("closed at quit, the -shm lost") << "close, -shm lost";
    // Folded whole and its side files gone: reading it needs a new -shm.
    QTest::newRow("closed with room, then the disk filled") << "clean";
}

void TestStore::fullDiskAtTheEndLeavesAReadableStore()
{
    QFETCH(QString, end);
    RUN_IN_MOUNT_NAMESPACE();
    const QString folder = m_dir->filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    // A 1024 * 1024-byte tmpfs on the folder, so the disk really fills up.
    const MountNamespace::Tmpfs tmpfs(folder, 1024 * 1024);
    QVERIFY(tmpfs.isMounted());
    const QString path = folder + QStringLiteral("/Grumblix.store");
    const QString filler = path + QStringLiteral(".filler");

    // The child fills the disk behind the -wal and is then killed with SIGKILL, leaving the -wal
    // and -shm as they were.
    if (end == QLatin1String("kill")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GRUMBLIX_FULL_DISK_CHILD"), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("full"));
        child.kill();
        QVERIFY(child.waitForFinished());
    } else if (end == QLatin1String("clean")) {
        auto store = Store::open(path);
        QVERIFY(store);
        QVERIFY(logIncidents(*store, 0, kFolded + kLogged));
        store.reset();
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-shm")));
        QVERIFY(MountNamespace::fill(filler));
    } else {
        auto store = Store::open(path);
        QVERIFY(store);
        QVERIFY(fillDiskBehindTheWal(*store, filler));
        store->close();
        if (end.endsWith(QLatin1String("-shm lost"))) {
            QVERIFY(QFile::remove(path + QStringLiteral("-shm")));
            // Its pages go to the filler too.
            QVERIFY(MountNamespace::fill(filler));
        }
    }
    // The file read alone with immutable=1 ignores the -wal, so it must lack some of the 500 rows;
    // this is what makes the store's recovery matter.
    if (end != QLatin1String("clean")) {
        // The file alone is torn: the fault was to judge the store by it.
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
        QVERIFY(queryRows(path, "SELECT count(*) FROM VorpEvent", "?immutable=1") !=
                QList<QStringList>{{QString::number(kFolded + kLogged)}});
    }

    // The expected answer is integrity "ok" and all 500 incidents, as one row of two columns.
    const QList<QStringList> whole{{QStringLiteral("ok"), QString::number(kFolded + kLogged)}};
    const char *check = "SELECT (SELECT group_concat(integrity_check) FROM pragma_integrity_check), "
                        "(SELECT count(*) FROM VorpEvent)";
    // The first pass opens with the disk still full, the second after the filler is removed.
    for (const bool full : {true, false}) {
        if (!full)
            QVERIFY(QFile::remove(filler));
        QString error;
        auto store = Store::open(path, &error);
        QVERIFY2(store, qPrintable(error));
        QCOMPARE(store->events().size(), kFolded + kLogged);
        // The last note belongs to incident 499, one of those that lived only in the -wal.
        QCOMPARE(store->events().last().note, std::optional(noteOf(kFolded + kLogged - 1)));
        store->close();
        store.reset();
        // Read as another program would, through the -wal; on the full disk without writing.
        QCOMPARE(queryRows(path, check, full ? "?mode=ro&readonly_shm=1" : nullptr), whole);
    }
    // With room, closing folded everything into the file.
    QCOMPARE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    // immutable=1 reads the main file alone, which must now hold all 500 rows intact.
    QCOMPARE(queryRows(path, check, "?immutable=1"), whole);
}

void TestStore::newRowsNeverReplaceRowsTheStoreDidNotRead_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("incident") << "incident";
    QTest::newRow("trigger") << "trigger";
}

void TestStore::newRowsNeverReplaceRowsTheStoreDidNotRead()
{
    QFETCH(QString, record);
    const bool incident = record == QLatin1String("incident");
    auto store = Store::open(storePath());
    QVERIFY(store);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    VorpEvent event = sampleEvent(base);
    store->insert(event);
    Trigger trigger = Trigger::make(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("x"), 0, true);
    store->insert(trigger);
    QVERIFY(store->save());

    // Another program writes behind the store's back (the writer lock is only advisory), at the
    // id the store gives its next record.
    const QByteArray sql =
        incident ? "INSERT INTO VorpEvent (rowid, uuid, timestamp, note, sourceRaw) VALUES (" +
                       QByteArray::number(event.id + 1) +
                       ", 'c0ffee00-0000-4000-8000-0000000000ff', 1, 'theirs', 'url')"
                 : "INSERT INTO Trigger (rowid, key, name, emoji, sortOrder, isBuiltIn, isHidden) VALUES (" +
                       QByteArray::number(trigger.id + 1) + ", 'theirs', 'Theirs', 'y', 5, 0, 0)";
    QVERIFY(execute(storePath(), sql.constData()));
    const char *table = incident ? "SELECT rowid, uuid, note FROM VorpEvent ORDER BY rowid"
                                 : "SELECT rowid, key, name FROM Trigger ORDER BY rowid";
    const QList<QStringList> before = queryRows(storePath(), table);
    QCOMPARE(before.size(), 2);

    QSignalSpy failed(store.get(), &Store::saveFailed);
    if (incident) {
        VorpEvent mine = sampleEvent(base.addSecs(60), QStringLiteral("mine"));
        // The store never read that row, so insert still hands out event.id + 1 or trigger.id + 1;
        // the save must then fail rather than replace the other row.
        QCOMPARE(store->insert(mine), event.id + 1);
    } else {
        Trigger mine = Trigger::make(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("z"), 1, false);
        QCOMPARE(store->insert(mine), trigger.id + 1);
    }
    QString error;
    QVERIFY(!store->save(&error));
    QVERIFY2(error.contains(QLatin1String("UNIQUE constraint failed")), qPrintable(error));
    // Trying again cannot mend it: told as a failure of the file, the change kept.
    QCOMPARE(store->lastSaveFailure(), Store::SaveFailure::permanent);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(store->pendingChanges().total(), 1);
    // The file still holds exactly the two rows it had, the other program's among them.
    QCOMPARE(queryRows(storePath(), table), before);
}

void TestStore::triggerEditsKeepColumnsTheStoreDoesNotKnow()
{
    // A later version's column, or another tool's: an edit writes only the trigger's own columns.
    QVERIFY(execute(storePath(),
                    "CREATE TABLE VorpEvent (uuid TEXT NOT NULL, timestamp REAL NOT NULL, appName TEXT, "
                    "bundleIdentifier TEXT, triggerKey TEXT, note TEXT, sourceRaw TEXT NOT NULL);"
                    "CREATE TABLE Trigger (key TEXT NOT NULL, name TEXT NOT NULL, emoji TEXT NOT NULL, "
                    "sortOrder INTEGER NOT NULL, isBuiltIn INTEGER NOT NULL, isHidden INTEGER NOT NULL, "
                    "colour TEXT);"
                    "INSERT INTO Trigger VALUES ('build', 'Build', 'b', 2, 1, 0, 'red');"
                    "PRAGMA user_version = 1;"));
    auto store = Store::open(storePath());
    QVERIFY(store);
    Trigger build = store->triggers().first();
    build.isHidden = true;
    build.sortOrder = 7;
    QVERIFY(store->update(build));
    QVERIFY(store->save());
    store->close();
    // colour keeps "red" and the rowid stays 1: the edit changed only sortOrder and isHidden.
    QCOMPARE(queryRows(storePath(), "SELECT rowid, key, sortOrder, isHidden, colour FROM Trigger"),
             (QList<QStringList>{{"1", "build", "7", "1", "red"}}));
}

void TestStore::removalsOfManyTakeWhatWasThereThen_data()
{
    // Steps on a store holding the saved incidents h1 and h2 (logged by hand) and d1 and d2
    // (demo), while the disk is full: E erases everything, R removes the demo incidents, h and d
    // log one of each kind ("h+", "d+"), x deletes h1, s makes h1 a demo incident, S makes d1 a
    // hand-logged one. Then there is room, and the file must hold what the store showed.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("newIncidents");
    QTest::addColumn<int>("otherChanges");
    QTest::addColumn<QStringList>("kept");
    // Erasing the four saved incidents is four changes, with no new ones.
    QTest::newRow("erase") << "E" << 0 << 4 << QStringList{};
    QTest::newRow("log, then erase") << "hE" << 0 << 4 << QStringList{};
    QTest::newRow("erase, then log") << "Eh" << 1 << 4 << QStringList{"h+"};
    QTest::newRow("a deletion, then erase") << "xE" << 0 << 4 << QStringList{};
    QTest::newRow("remove demo") << "R" << 0 << 2 << QStringList{"h1", "h2"};
    QTest::newRow("remove demo twice") << "RR" << 0 << 2 << QStringList{"h1", "h2"};
    QTest::newRow("demo logged, then removed") << "dR" << 0 << 2 << QStringList{"h1", "h2"};
    // Demo incidents removed (two changes), then d+ and h+ logged after the removal and kept: two
    // new.
    QTest::newRow("remove demo, then demo and hand logged")
        << "Rdh" << 2 << 2 << QStringList{"h1", "h2", "d+", "h+"};
    QTest::newRow("remove demo, then erase, then demo logged") << "REd" << 1 << 4 << QStringList{"d+"};
    // d+ is logged and removed again before any save, so it is not counted as new.
    QTest::newRow("erase, then demo logged and removed") << "EdR" << 0 << 4 << QStringList{};
    // The file still holds the sources as saved, which a removal by source must not go by.
    QTest::newRow("a hand incident turned demo, then remove demo") << "sR" << 0 << 3 << QStringList{"h2"};
    // d1 turned hand survives: its edit plus the removal of d2 make two changes; the order by time
    // is d1, h1, h2.
    QTest::newRow("a demo incident turned hand, then remove demo")
        << "SR" << 0 << 2 << QStringList{"d1", "h1", "h2"};
}

void TestStore::removalsOfManyTakeWhatWasThereThen()
{
    QFETCH(QString, steps);
    QFETCH(int, newIncidents);
    QFETCH(int, otherChanges);
    QFETCH(QStringList, kept);
    FullDisk disk;
    auto store = Store::open(storePath());
    QVERIFY(store);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    QHash<QString, qint64> ids;
    // Each log is 60 s after the last, so the notes list in the order they were logged.
    int at = 0;
    const auto log = [&](const QString &note, EventSource source) {
        VorpEvent event = sampleEvent(base.addSecs(60 * at++), note);
        event.sourceRaw = rawValue(source);
        ids[note] = store->insert(event);
    };
    log(QStringLiteral("d1"), EventSource::demo);
    log(QStringLiteral("h1"), EventSource::shortcut);
    log(QStringLiteral("d2"), EventSource::demo);
    log(QStringLiteral("h2"), EventSource::shortcut);
    QVERIFY(store->save());
    // Changes a saved incident's source in memory only; the file keeps the old source until a save
    // succeeds.
    const auto turn = [&](const QString &note, EventSource source) {
        VorpEvent event = *store->event(ids[note]);
        event.sourceRaw = rawValue(source);
        QVERIFY(store->update(event));
    };

    disk.setFull(true);
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'E':
            store->removeAllEvents();
            break;
        case 'R':
            store->removeEventsFrom(QStringLiteral("demo"));
            break;
        case 'h':
            log(QStringLiteral("h+"), EventSource::shortcut);
            break;
        case 'd':
            log(QStringLiteral("d+"), EventSource::demo);
            break;
        case 'x':
            QVERIFY(store->removeEvent(ids[QStringLiteral("h1")]));
            break;
        case 's':
            turn(QStringLiteral("h1"), EventSource::demo);
            break;
        case 'S':
            turn(QStringLiteral("d1"), EventSource::shortcut);
            break;
        }
        // Each change tried and failed, as the model saves after each.
        QVERIFY(!store->hasPendingChanges() || !store->save());
    }
    // One line per incident with id, note and source, so the stored file and the shown list can be
    // compared as text.
    const auto described = [](const QList<VorpEvent> &events) {
        QStringList lines;
        for (const VorpEvent &event : events)
            lines << QStringLiteral("%1 %2 %3")
                         .arg(event.id)
                         .arg(event.note.value_or(QString()), event.sourceRaw);
        return lines;
    };
    const QList<VorpEvent> shown = store->events().toList();
    QStringList notes;
    for (const VorpEvent &event : shown)
        notes << *event.note;
    QCOMPARE(notes, kept);
    QCOMPARE(store->pendingChanges(), (Store::PendingChanges{newIncidents, otherChanges}));

    disk.setFull(false);
    QVERIFY(store->save());
    QVERIFY(!store->hasPendingChanges());
    // StoredRecords reads the file back by itself, and it must give exactly the incidents the
    // store showed.
    QCOMPARE(described(StoredRecords::events(storePath())), described(shown));
}

// main() is written out instead of using QTEST_GUILESS_MAIN so that the same binary can run a
// child half when one of the two variables is set; only the tests that spawn this binary set them.
int main(int argc, char **argv)
{
    const QString child = qEnvironmentVariable("GRUMBLIX_STORE_CHILD");
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        return childLogAndWait(child);
    }
    const QString fullDiskChild = qEnvironmentVariable("GRUMBLIX_FULL_DISK_CHILD");
    if (!fullDiskChild.isEmpty()) {
        QCoreApplication app(argc, argv);
        return childFillAndWait(fullDiskChild);
    }
    QCoreApplication app(argc, argv);
    TestStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store.moc"
