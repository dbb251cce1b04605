/*
 * Tests how a failed save is reported and retried by UnsavedChanges, which watches a Store opened
 * in a fresh temporary folder with a FullDisk made just before it. logOne inserts one event and
 * saves at once, so each call is a save attempt that a full disk or a clashing row can make fail.
 * A table-driven test checks the wording that the static tell builds from pending counts, failure
 * kind, cause and error text. The other tests follow the store's saveFailed signal and the
 * watcher's toldChanged, unwritable and writable signals through repeated failures. They also
 * cover the retry delays and the return of a writable store.
 */
#include "app/UnsavedChanges.h"
#include "models/Store.h"
#include "support/FullDisk.h"

#include <QtTest>
#include <sqlite3.h>

using Failure = Store::SaveFailure;
using Cause = Store::SaveCause;
using namespace std::chrono_literals;

// What waits for a save after one failed: what is said of it, and the tries that save it later.
class TestUnsavedChanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tellsWhatWaitsAndWhy_data();
    void tellsWhatWaitsAndWhy();
    void triesAgainLaterAndLaterUntilThereIsRoom();
    void aFailureNoTryMendsIsToldOnceAndNotTriedAgain();
    void anUnwritableStoreIsToldUntilASaveSucceeds();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FullDisk> m_disk;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<UnsavedChanges> m_unsaved;

    VorpEvent logOne(const QString &note = {});
};

// Each test starts from an empty store in a new folder, so incident ids and pending changes never
// carry over from an earlier test.
void TestUnsavedChanges::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Before the store opens: its connection keeps the file system it was opened with.
    m_disk = std::make_unique<FullDisk>();
    m_store = Store::open(m_dir->filePath(QStringLiteral("Grumblix.store")));
    QVERIFY(m_store);
    m_unsaved = std::make_unique<UnsavedChanges>(*m_store);
}

// Teardown runs in the reverse order of init. The watcher goes before the store it was built on,
// and the store closes before its disk and the folder holding its file.
void TestUnsavedChanges::cleanup()
{
    m_unsaved.reset();
    m_store.reset();
    m_disk.reset();
    m_dir.reset();
}

// The timestamp is fixed, and an empty note becomes no note rather than an empty one. The save
// happens inside this call, so any saveFailed it causes has already fired when it returns, and
// callers can read the returned event's id.
VorpEvent TestUnsavedChanges::logOne(const QString &note)
{
    VorpEvent event = VorpEvent::make(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC), {}, {}, {},
                                      note.isEmpty() ? std::nullopt : std::optional(note), EventSource::url);
    m_store->insert(event);
    m_store->save();
    return event;
}

// Each row gives the pending counts, the failure kind, its cause and the error text, then the
// expected amount, summary, outlook and until. An empty amount means nothing is told.
void TestUnsavedChanges::tellsWhatWaitsAndWhy_data()
{
    QTest::addColumn<int>("newIncidents");
    QTest::addColumn<int>("otherChanges");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("outlook");
    QTest::addColumn<QString>("until");

    QTest::newRow("one incident, a full disk")
        << 1 << 0 << Failure::transient << Cause::diskFull << "database or disk is full"
        << "1 incident"
        << "1 incident isn't saved yet: the disk is full."
        << "Grumblix keeps it while it runs and saves it once there is room."
        << "once there is room";
    QTest::newRow("incidents, the disk full at a sync")
        << 3 << 0 << Failure::transient << Cause::diskFull << "the disk is full (disk I/O error)"
        << "3 incidents"
        << "3 incidents aren't saved yet: the disk is full."
        << "Grumblix keeps them while it runs and saves them once there is room."
        << "once there is room";
    // Anything but new incidents is counted as changes.
    QTest::newRow("an incident and an edit")
        << 1 << 1 << Failure::transient << Cause::diskFull << "database or disk is full"
        << "2 changes"
        << "2 changes aren't saved yet: the disk is full."
        << "Grumblix keeps them while it runs and saves them once there is room."
        << "once there is room";
    QTest::newRow("a deletion, the store locked")
        << 0 << 1 << Failure::transient << Cause::locked << "database is locked"
        << "1 change"
        << "1 change isn't saved yet: another program is holding the store."
        << "Grumblix keeps it while it runs and saves it once the store is free."
        << "once the store is free";
    QTest::newRow("a write-protected store")
        << 2 << 0 << Failure::transient << Cause::readOnly << "attempt to write a readonly database"
        << "2 incidents"
        << "2 incidents aren't saved yet: the store is write-protected."
        << "Grumblix keeps them while it runs and saves them once it may write there again."
        << "once it may write there again";
    QTest::newRow("an I/O error") << 1 << 0 << Failure::transient << Cause::other << "disk I/O error"
                                  << "1 incident"
                                  << "1 incident isn't saved yet: saving failed with “disk I/O error”."
                                  << "Grumblix keeps it while it runs and keeps trying to save it."
                                  << "once a later try succeeds";
    QTest::newRow("a failure without words") << 1 << 0 << Failure::transient << Cause::other << ""
                                             << "1 incident"
                                             << "1 incident isn't saved yet: saving failed."
                                             << "Grumblix keeps it while it runs and keeps trying to save it."
                                             << "once a later try succeeds";
    // No later try can save them: nothing promises that one will.
    QTest::newRow("a row the table refuses")
        << 2 << 0 << Failure::permanent << Cause::other << "NOT NULL constraint failed: VorpEvent.mood"
        << "2 incidents"
        << "2 incidents aren't saved yet: saving failed with “NOT NULL constraint failed: VorpEvent.mood”."
        << "Grumblix keeps them while it runs."
        << "";
    // Nothing pending means nothing is told, even after a failure.
    QTest::newRow("nothing waits after a failure")
        << 0 << 0 << Failure::transient << Cause::diskFull << "database or disk is full"
        << ""
        << ""
        << ""
        << "";
    // With no failure, pending changes are not reported: all four texts stay empty and the count
    // is 0.
    QTest::newRow("changes made since the last save, which passed")
        << 2 << 1 << Failure::none << Cause::none << ""
        << ""
        << ""
        << ""
        << "";
}

void TestUnsavedChanges::tellsWhatWaitsAndWhy()
{
    QFETCH(int, newIncidents);
    QFETCH(int, otherChanges);
    QFETCH(Failure, failure);
    QFETCH(Cause, cause);
    QFETCH(QString, error);
    QFETCH(QString, amount);
    QFETCH(QString, summary);
    QFETCH(QString, outlook);
    QFETCH(QString, until);
    const UnsavedChanges::Told told =
        UnsavedChanges::tell(Store::PendingChanges{newIncidents, otherChanges}, failure, cause, error);
    // The count is the sum of both kinds unless nothing is told. For example, 1 incident plus 1
    // edit gives 2.
    QCOMPARE(told.count, amount.isEmpty() ? 0 : newIncidents + otherChanges);
    QCOMPARE(told.amount, amount);
    QCOMPARE(told.summary, summary);
    QCOMPARE(told.outlook, outlook);
    QCOMPARE(told.until, until);
    // The notice is the summary and the outlook joined by one space, or an empty string when there
    // is no summary.
    QCOMPARE(told.notice(), summary.isEmpty() ? QString() : summary + QLatin1Char(' ') + outlook);
}

void TestUnsavedChanges::triesAgainLaterAndLaterUntilThereIsRoom()
{
    // The first wait is 20 ms and the longest is 80 ms. No wait is set before any save has failed.
    m_unsaved->setRetryDelays(20ms, 80ms);
    QCOMPARE(m_unsaved->retryDelay(), std::nullopt);
    // The wait set after each failed save.
    QList<qint64> waits;
    // Records the delay in force just after each failure, or -1 if none was set.
    connect(m_store.get(), &Store::saveFailed, this,
            [&] { waits << (m_unsaved->retryDelay() ? m_unsaved->retryDelay()->count() : -1); });
    QSignalSpy toldChanged(m_unsaved.get(), &UnsavedChanges::toldChanged);
    QSignalSpy unwritable(m_unsaved.get(), &UnsavedChanges::unwritable);

    m_disk->setFull(true);
    logOne(QStringLiteral("kept"));
    // The failure happened inside logOne, so the first wait is already recorded.
    QCOMPARE(waits, QList<qint64>{20});
    QCOMPARE(m_unsaved->told().count, 1);
    QCOMPARE(toldChanged.count(), 1);
    // Each failed try waits twice as long for the next, up to the longest wait; what is told stays.
    QTRY_VERIFY(waits.size() >= 5);
    // The wait doubles after each failure until it reaches the longest: 20, 40, 80, then 80 again.
    QCOMPARE(waits.mid(0, 5), (QList<qint64>{20, 40, 80, 80, 80}));
    QCOMPARE(toldChanged.count(), 1);
    QCOMPARE(unwritable.count(), 0);

    // Room again: a try of its own saves it, the tries stop and nothing is told any more.
    m_disk->setFull(false);
    // The retry runs from the event loop, so the test waits for it rather than checking at once.
    QTRY_COMPARE(m_unsaved->told().count, 0);
    QCOMPARE(m_unsaved->retryDelay(), std::nullopt);
    QCOMPARE(toldChanged.count(), 2);
    QVERIFY(!m_store->hasPendingChanges());

    // A later failure starts from the first wait again, and stopping ends the tries.
    m_disk->setFull(true);
    logOne();
    // A success resets the backoff, so the new failure starts again at 20 rather than 80.
    QCOMPARE(waits.last(), 20);
    // Stopping clears the pending retry but not what is told: the unsaved incident is still
    // counted.
    m_unsaved->stopRetrying();
    QCOMPARE(m_unsaved->retryDelay(), std::nullopt);
    QCOMPARE(m_unsaved->told().count, 1);
}

// The delays are short so that any retry would show quickly; the test expects no retry at all.
void TestUnsavedChanges::aFailureNoTryMendsIsToldOnceAndNotTriedAgain()
{
    m_unsaved->setRetryDelays(1ms, 1ms);
    const qint64 next = logOne().id + 1;
    // Another program takes the number of the next incident.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(m_store->path().toUtf8(), &other), SQLITE_OK);
    // Inserts, on a separate connection, a row with the rowid the store will use next, so the
    // store's own insert of that id clashes on save.
    const QByteArray sql = "INSERT INTO VorpEvent (rowid, uuid, timestamp, sourceRaw) VALUES (" +
                           QByteArray::number(next) + ", 'c0ffee00-0000-4000-8000-0000000000ff', 1, 'url')";
    QCOMPARE(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    QSignalSpy unwritable(m_unsaved.get(), &UnsavedChanges::unwritable);
    QSignalSpy failed(m_store.get(), &Store::saveFailed);
    // Two failing saves bring two saveFailed signals but only one unwritable signal. Its arguments
    // are the store path and the error text.
    logOne();
    logOne();
    QCOMPARE(failed.count(), 2);
    QCOMPARE(unwritable.count(), 1);
    QCOMPARE(unwritable.at(0).at(0).toString(), m_store->path());
    QVERIFY2(unwritable.at(0).at(1).toString().contains(QLatin1String("UNIQUE constraint failed")),
             qPrintable(unwritable.at(0).at(1).toString()));
    // No retry is scheduled, and until is empty because no later try is expected to succeed. Both
    // incidents still count as waiting.
    QCOMPARE(m_unsaved->retryDelay(), std::nullopt);
    QCOMPARE(m_unsaved->told().count, 2);
    QVERIFY(m_unsaved->told().until.isEmpty());
}

// What was told of a store that does not take changes holds until a save succeeds: then it is
// taken back, and a later failure is told again.
void TestUnsavedChanges::anUnwritableStoreIsToldUntilASaveSucceeds()
{
    // Runs one statement on its own connection and always closes it. The result is false if either
    // opening or running fails.
    const auto takeNextId = [&](const char *sql) {
        sqlite3 *other = nullptr;
        const bool ok = sqlite3_open(m_store->path().toUtf8(), &other) == SQLITE_OK &&
                        sqlite3_exec(other, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(other);
        return ok;
    };
    // Takes the id the store will hand out next, so the following log fails.
    const QByteArray taken = "INSERT INTO VorpEvent (rowid, uuid, timestamp, sourceRaw) VALUES (" +
                             QByteArray::number(m_store->nextEventId()) +
                             ", 'c0ffee00-0000-4000-8000-0000000000ff', 1, 'url')";
    QVERIFY(takeNextId(taken.constData()));
    QSignalSpy unwritable(m_unsaved.get(), &UnsavedChanges::unwritable);
    QSignalSpy writable(m_unsaved.get(), &UnsavedChanges::writable);
    logOne();
    QCOMPARE(unwritable.count(), 1);
    QCOMPARE(writable.count(), 0);

    // Removing every row frees the clashing id, so an explicit save of the waiting incident
    // succeeds and writable fires.
    QVERIFY(takeNextId("DELETE FROM VorpEvent"));
    QVERIFY(m_store->save());
    QCOMPARE(writable.count(), 1);
    QCOMPARE(m_unsaved->told().count, 0);
    // A further successful save does not emit writable again, because nothing was reported
    // unwritable in between.
    logOne();
    QCOMPARE(writable.count(), 1);

    // A second row with a different uuid takes the new next id, and the failure that follows is
    // reported again.
    const QByteArray again = "INSERT INTO VorpEvent (rowid, uuid, timestamp, sourceRaw) VALUES (" +
                             QByteArray::number(m_store->nextEventId()) +
                             ", 'c0ffee00-0000-4000-8000-0000000000fe', 1, 'url')";
    QVERIFY(takeNextId(again.constData()));
    logOne();
    QCOMPARE(unwritable.count(), 2);
}

// Runs with a core application only. Its event loop is what the QTRY retries in these tests depend
// on.
QTEST_GUILESS_MAIN(TestUnsavedChanges)
#include "tst_unsavedchanges.moc"
