/*
 * Tests a Store opened with background loading, which is usable at once while its incidents are
 * read off the GUI flow. Each case writes a store file with LargeStore, opens it in the
 * background, and acts on it while isLoading is true. It then waits through waitForRead and checks
 * the held events, the signals, and the file as StoredRecords reads it back. filesHash
 * fingerprints the store and its -wal so a case can show that nothing was written. init clears the
 * path before every case, so no file or lock carries over.
 */
#include "models/Store.h"
#include "support/LargeStore.h"
#include "support/StoredRecords.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Row count for the large cases; they rely on the read still running right after open, as their
// isLoading checks assert.
constexpr int kRows = 20'000;
// Fixed UTC start given to LargeStore::write; incidents logged during a read are stamped 400 days
// later.
const QDateTime kFirst = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// The store file and what lies beside it, byte for byte.
QByteArray filesHash(const QString &path)
{
    // Each path's name is hashed, then its contents if it opens; a file that cannot be opened adds
    // only its name, so that case hashes differently from the file having content. The -shm file
    // is not hashed.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &file : {path, path + QStringLiteral("-wal")}) {
        QFile f(file);
        hash.addData(file.toUtf8());
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    return hash.result();
}

// Logs against trigger "build"; sourceRaw is then set to source, so the demo cases can log
// incidents whose source is "demo".
VorpEvent incident(const QDateTime &when, const QString &note, const QString &source = QStringLiteral("url"))
{
    VorpEvent event = VorpEvent::make(when, QStringLiteral("Slack"), std::nullopt, QStringLiteral("build"),
                                      note, EventSource::url);
    event.sourceRaw = source;
    return event;
}

bool waitForRead(Store &store)
{
    // A store that was read at once, or whose read already ended, returns true here without
    // looking at loadFailed.
    if (!store.isLoading())
        return true;
    // The spy records only from here on, so a loadFailed emitted before this call is not seen.
    QSignalSpy failed(&store, &Store::loadFailed);
    // Spins the event loop for up to 60 s; false on timeout or if loadFailed fired meanwhile.
    return QTest::qWaitFor([&] { return !store.isLoading(); }, 60'000) && failed.isEmpty();
}

} // namespace

// A store whose incidents a thread of their own reads: usable at once, the changes made meanwhile
// made again on what is read, nothing written before, and a read that fails writing nothing.
class TestStoreLoading : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Grumblix.store"));
    }

    void init()
    {
        // Removes the store, WAL, shared memory and lock file; a missing file only makes remove
        // return false.
        for (const char *suffix : {"", "-wal", "-shm", ".lock"})
            QFile::remove(m_path + QLatin1String(suffix));
    }

    void aStoreWithoutIncidentsIsReadAtOnce()
    {
        auto created = Store::open(m_path, nullptr, {}, Store::Loading::inBackground);
        QVERIFY(created);
        // No incident rows to read, so the background store is not loading even straight after
        // open.
        QVERIFY(!created->isLoading());
        Trigger trigger =
            Trigger::make(QStringLiteral("build"), QStringLiteral("Build"), QStringLiteral("🔨"), 0, true);
        created->insert(trigger);
        QVERIFY(created->save());
        // Dropping the store lets the reopen below take the store again rather than be refused as
        // a second writer.
        created.reset();

        auto reopened = Store::open(m_path, nullptr, {}, Store::Loading::inBackground);
        QVERIFY(reopened);
        QVERIFY(!reopened->isLoading());
        QCOMPARE(reopened->triggers().size(), 1);
    }

    void theIncidentsReadComeInWithOneChange()
    {
        QVERIFY(LargeStore::write(m_path, kRows, kFirst));
        auto store = Store::open(m_path, nullptr, {}, Store::Loading::inBackground);
        QVERIFY(store);
        // Spies made before the wait, so the counts checked later cover only what the read caused.
        QSignalSpy changed(store.get(), &Store::changed);
        QSignalSpy saved(store.get(), &Store::saved);
        QVERIFY(store->isLoading());
        // Incidents are not there until the read finishes.
        QVERIFY(store->events().isEmpty());
        // Ids past every row of the file, already.
        QCOMPARE(store->nextEventId(), kRows + 1);

        QVERIFY(waitForRead(*store));
        const EventSnapshot events = store->events();
        QCOMPARE(events.size(), kRows);
        QCOMPARE(events.first().id, 1);
        QCOMPARE(events.last().id, kRows);
        // Index 1000 is row id 1001, since the file's row ids start at 1.
        QCOMPARE(events.at(1000).note, std::optional(LargeStore::noteOf(1000)));
        QVERIFY(std::is_sorted(events.begin(), events.end(), [](const VorpEvent &a, const VorpEvent &b) {
            return a.timestamp < b.timestamp;
        }));
        // The read's incidents come in as a single changed signal, and the result is saved once.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(saved.size(), 1);
        QVERIFY(!store->hasPendingChanges());
    }

    void rowsOutOfTimeOrderAreSorted()
    {
        QVERIFY(LargeStore::write(m_path, 5000, kFirst));
        sqlite3 *db = nullptr;
        // The file is edited with SQLite directly before the store opens it.
        QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &db), SQLITE_OK);
        // The last row stamped before all others, as a changed clock leaves it.
        QCOMPARE(sqlite3_exec(db, "UPDATE VorpEvent SET timestamp = 1 WHERE rowid = 5000", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        auto store = Store::open(m_path, nullptr, {}, Store::Loading::inBackground);
        QVERIFY(store && waitForRead(*store));
        // Row 5000, stamped 1, sorts first; the rest keep their order, so ids run 5000, 1, 2, …
        // 4999.
        QCOMPARE(store->events().first().id, 5000);
        QCOMPARE(store->events().at(1).id, 1);
        QCOMPARE(store->events().last().id, 4999);
    }

    // What each change made while the file is read leaves in the file, once read and saved: every
    // incident's row id, source and trigger, in row order.
    void changesMadeWhileReadingAreMadeOnWhatIsRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("log") << "log";
        QTest::newRow("erase everything, then log") << "erase";
        QTest::newRow("remove the demo data") << "removeDemo";
        QTest::newRow("delete a trigger") << "refile";
        QTest::newRow("edit and delete what was logged") << "editLogged";
        QTest::newRow("add and change triggers") << "triggers";
    }

    void changesMadeWhileReadingAreMadeOnWhatIsRead()
    {
        QFETCH(QString, change);
        constexpr int rows = 2000;
        QVERIFY(LargeStore::write(m_path, rows, kFirst));
        {
            // Opened without the background flag; the block's end drops this store before the
            // background open below.
            auto seeded = Store::open(m_path);
            for (int i = 0; i < 3; ++i) {
                Trigger trigger = Trigger::make(QStringLiteral("t%1").arg(i), QStringLiteral("T%1").arg(i),
                                                QStringLiteral("🔥"), i, false);
                seeded->insert(trigger);
            }
            QVERIFY(seeded->save());
        }
        auto store = Store::open(m_path, nullptr, {}, Store::Loading::inBackground);
        QVERIFY(store && store->isLoading());
        // Triggers are there while loading; only incidents wait for the read.
        QCOMPARE(store->triggers().size(), 3);
        const QDateTime now = kFirst.addDays(400);

        // What the file should hold afterwards: (row id, source, trigger key, note) per incident.
        QList<QStringList> expected;
        // File index i becomes row id i+1 with its source, trigger and note as LargeStore wrote
        // them.
        const auto fileRow = [](int i) {
            return QStringList{QString::number(i + 1), LargeStore::sourceOf(i), LargeStore::triggerOf(i),
                               LargeStore::noteOf(i)};
        };
        // Appends the file rows that kept accepts, in index order, with the trigger column
        // replaced when trigger is given.
        const auto fileRows = [&](const std::function<bool(int)> &kept,
                                  const std::function<QString(int)> &trigger = {}) {
            for (int i = 0; i < rows; ++i) {
                if (!kept(i))
                    continue;
                QStringList row = fileRow(i);
                if (trigger)
                    row[2] = trigger(i);
                expected << row;
            }
        };
        // Returns the event as insert left it; the editLogged case uses its id for update and
        // removeEvent.
        const auto logged = [&](const QString &note, const QString &source = QStringLiteral("url")) {
            VorpEvent event = incident(now, note, source);
            store->insert(event);
            return event;
        };
        // Key and sortOrder per trigger, in the order the file returns them.
        QList<QStringList> expectedTriggers{{"t0", "0"}, {"t1", "1"}, {"t2", "2"}};

        if (change == QLatin1String("log")) {
            logged(QStringLiteral("first"));
            logged(QStringLiteral("second"));
            fileRows([](int) { return true; });
            // Logged ids follow the file's ids, since nextEventId already started past them.
            expected << QStringList{QString::number(rows + 1), "url", "build", "first"}
                     << QStringList{QString::number(rows + 2), "url", "build", "second"};
        } else if (change == QLatin1String("erase")) {
            logged(QStringLiteral("before"));
            // Clears the file's rows too, though they are not read yet: no file row is expected.
            store->removeAllEvents();
            logged(QStringLiteral("after"));
            // Id rows+1 went to "before", which was erased, so "after" gets rows+2.
            expected << QStringList{QString::number(rows + 2), "url", "build", "after"};
        } else if (change == QLatin1String("removeDemo")) {
            logged(QStringLiteral("demo before"), QStringLiteral("demo"));
            // Removes demo incidents both logged and in the file; ids are not reused, so the one
            // logged after gets rows+2.
            store->removeEventsFrom(QStringLiteral("demo"));
            logged(QStringLiteral("demo after"), QStringLiteral("demo"));
            fileRows([](int i) { return LargeStore::sourceOf(i) != QLatin1String("demo"); });
            expected << QStringList{QString::number(rows + 2), "demo", "build", "demo after"};
        } else if (change == QLatin1String("refile")) {
            logged(QStringLiteral("filed"));
            store->replaceTriggerKey(QStringLiteral("build"), std::nullopt);
            fileRows([](int) { return true; },
                     [](int i) { return i % 2 == 0 ? QString() : LargeStore::triggerOf(i); });
            expected << QStringList{QString::number(rows + 1), "url", QString(), "filed"};
        } else if (change == QLatin1String("editLogged")) {
            VorpEvent kept = logged(QStringLiteral("draft"));
            const VorpEvent dropped = logged(QStringLiteral("dropped"));
            kept.note = QStringLiteral("final");
            // Edits and removals of incidents logged during the read are accepted before it ends.
            QVERIFY(store->update(kept));
            QVERIFY(store->removeEvent(dropped.id));
            fileRows([](int) { return true; });
            expected << QStringList{QString::number(rows + 1), "url", "build", "final"};
        } else if (change == QLatin1String("triggers")) {
            Trigger moved = store->triggers().at(0);
            moved.sortOrder = 7;
            QVERIFY(store->update(moved));
            // After the update t0 has sortOrder 7, so at(0) is now t1, the one removed, as
            // expectedTriggers shows.
            QVERIFY(store->removeTrigger(store->triggers().at(0).id));
            Trigger added =
                Trigger::make(QStringLiteral("new"), QStringLiteral("New"), QStringLiteral("✨"), 3, false);
            store->insert(added);
            fileRows([](int) { return true; });
            expectedTriggers = {{"t2", "2"}, {"new", "3"}, {"t0", "7"}};
        }

        // Nothing of it is written before the file's incidents are in.
        QVERIFY(waitForRead(*store));
        // By the time the read is in, the combined result has already been saved.
        QVERIFY(!store->hasPendingChanges());
        const auto describe = [](const VorpEvent &event) {
            return QStringList{QString::number(event.id), event.sourceRaw,
                               event.triggerKey.value_or(QString()), event.note.value_or(QString())};
        };
        QList<QStringList> held;
        for (const VorpEvent &event : store->events())
            held << describe(event);
        QCOMPARE(held, expected);
        // Dropping the store before reading the file makes the second comparison look at what was
        // written.
        store.reset();
        QList<QStringList> stored;
        for (const VorpEvent &event : StoredRecords::events(m_path))
            stored << describe(event);
        QCOMPARE(stored, expected);
        QList<QStringList> triggers;
        for (const Trigger &trigger : StoredRecords::triggers(m_path))
            triggers << QStringList{trigger.key, QString::number(trigger.sortOrder)};
        QCOMPARE(triggers, expectedTriggers);
    }

    void nothingIsWrittenBeforeTheReadIsIn()
    {
        QVERIFY(LargeStore::write(m_path, kRows, kFirst));
        // Fingerprint taken before the store opens, to compare after the refused writes.
        const QByteArray before = filesHash(m_path);
        auto store = Store::open(m_path, nullptr, {}, Store::Loading::inBackground);
        QVERIFY(store && store->isLoading());
        QSignalSpy failed(store.get(), &Store::saveFailed);
        QSignalSpy saved(store.get(), &Store::saved);
        VorpEvent event = incident(kFirst.addDays(400), QStringLiteral("kept"));
        store->insert(event);
        QString error;
        // A save during the read is refused with a message and writes nothing.
        QVERIFY(!store->save(&error));
        QVERIFY(!error.isEmpty());
        // A checkpoint is refused as well.
        QVERIFY(!store->checkpoint());
        QCOMPARE(filesHash(m_path), before);
        QVERIFY(failed.isEmpty() && saved.isEmpty());

        QVERIFY(waitForRead(*store));
        // The deferred save happens once, when the read is in.
        QCOMPARE(saved.size(), 1);
        QVERIFY(failed.isEmpty());
        // The incident logged during the read takes the first id past the file's rows.
        QCOMPARE(StoredRecords::event(m_path, kRows + 1)->note, std::optional(QStringLiteral("kept")));
    }

    void closingWhileReadingWaitsAndSaves()
    {
        QVERIFY(LargeStore::write(m_path, kRows, kFirst));
        auto store = Store::open(m_path, nullptr, {}, Store::Loading::inBackground);
        QVERIFY(store && store->isLoading());
        VorpEvent event = incident(kFirst.addDays(400), QStringLiteral("at quit"));
        store->insert(event);
        // Closing waits for the read to finish, then saves, so the logged incident reaches the
        // file.
        store->close();
        QVERIFY(!store->isLoading());
        QCOMPARE(store->events().size(), kRows + 1);
        store.reset();
        QCOMPARE(StoredRecords::events(m_path).size(), kRows + 1);
    }

    void aStoreDroppedWhileReadingWritesNothing()
    {
        QVERIFY(LargeStore::write(m_path, kRows, kFirst));
        const QByteArray before = filesHash(m_path);
        auto store = Store::open(m_path, nullptr, {}, Store::Loading::inBackground);
        QVERIFY(store && store->isLoading());
        VorpEvent event = incident(kFirst.addDays(400), QStringLiteral("dropped"));
        store->insert(event);
        // Dropping the store mid-read writes neither the read's result nor the insert.
        store.reset();
        QCOMPARE(filesHash(m_path), before);
        // And the writer lock went with it.
        QVERIFY(Store::open(m_path));
    }

    void aReadThatFailsWritesNothing()
    {
        QVERIFY(LargeStore::write(m_path, kRows, kFirst));
        // Rows damaged so the background read fails.
        QVERIFY(LargeStore::damageRows(m_path));
        const QByteArray before = filesHash(m_path);
        auto store = Store::open(m_path, nullptr, {}, Store::Loading::inBackground);
        QVERIFY(store && store->isLoading());
        QSignalSpy failed(store.get(), &Store::loadFailed);
        QSignalSpy loaded(store.get(), &Store::loaded);
        VorpEvent event = incident(kFirst.addDays(400), QStringLiteral("never written"));
        store->insert(event);
        // wait() can time out if loadFailed was emitted before it started, so a recorded signal
        // also passes.
        QVERIFY(failed.wait(60'000) || !failed.isEmpty());
        QVERIFY(loaded.isEmpty());
        QVERIFY(!store->isLoading());
        // The load error passes on SQLite's "malformed" message.
        QVERIFY2(store->loadError().contains(QStringLiteral("malformed")), qPrintable(store->loadError()));
        QCOMPARE(failed.first().first().toString(), store->loadError());
        QString error;
        QVERIFY(!store->save(&error));
        // After a failed read, a save is refused with the load error as its message.
        QCOMPARE(error, store->loadError());
        store->close();
        store.reset();
        // Neither close nor dropping the store wrote anything after the failure.
        QCOMPARE(filesHash(m_path), before);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestStoreLoading)
#include "tst_storeloading.moc"
