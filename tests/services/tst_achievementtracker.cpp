/*
 * Checks AchievementTracker's unlocked achievements and previous daily best against a full recount
 * by AchievementService::evaluate and Analytics::maxDailyCount over the same store. init gives
 * each test function a fresh store in a temporary directory, a tracker built on it, and a "now" of
 * 15:00 Berlin on 9 December 2026. add inserts and saves one incident. compareWithScratch runs
 * after each change, so a mismatch names the step that caused it. The background case calls
 * prepare, changes the store, then drains the thread pool and posted events before checking.
 */
#include "models/Calendar.h"
#include "models/Store.h"
#include "services/AchievementService.h"
#include "services/AchievementTracker.h"
#include "services/Analytics.h"
#include "support/IncidentFixtures.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using Fixtures::at;
using Fixtures::incident;

// The kept tally and best day must always equal a count from scratch, whatever happened to the
// store in between: appends, inserts in the past, edits, removals, another zone, another day.
class TestAchievementTracker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void followsEveryKindOfChange();
    void bestDayLeavesOutToday();
    void countsMadeAheadStayRight_data();
    void countsMadeAheadStayRight();

private:
    void add(const QDateTime &when, std::optional<QString> key = std::nullopt);
    void compareWithScratch(const char *step);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<AchievementTracker> m_tracker;
    // The zone and "now" are reassigned inside tests, and compareWithScratch reads both, so the
    // tracker is always asked about the same zone and instant as the recount.
    QTimeZone m_zone{"Europe/Berlin"};
    QDateTime m_now;
};

void TestAchievementTracker::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = Store::open(m_dir->filePath(QStringLiteral("Grumblix.store")));
    QVERIFY(m_store);
    // Built after the store it is given; cleanup resets it first, so it never outlives that store.
    m_tracker = std::make_unique<AchievementTracker>(*m_store);
    m_now = at(m_zone, 2026, 12, 9, 15);
}

void TestAchievementTracker::cleanup()
{
    m_tracker.reset();
    m_store.reset();
    m_dir.reset();
}

void TestAchievementTracker::add(const QDateTime &when, std::optional<QString> key)
{
    VorpEvent event = incident(when, std::move(key));
    m_store->insert(event);
    // A failing QVERIFY here only returns from add, but the failure is still recorded for the
    // running test.
    QVERIFY(m_store->save());
}

void TestAchievementTracker::compareWithScratch(const char *step)
{
    const Calendar cal(m_zone);
    QStringList expected;
    for (const Achievement &a : AchievementService::evaluate(m_store->events(), m_now, cal)) {
        // Only achievements whose progress has reached their target count as unlocked.
        if (a.progress >= a.target)
            expected << a.id;
    }
    QStringList unlocked;
    for (const Achievement &a : m_tracker->unlocked(m_zone, m_now))
        unlocked << a.id;
    QVERIFY2(
        unlocked == expected,
        qPrintable(
            QStringLiteral("%1: %2 vs %3").arg(QLatin1String(step), unlocked.join(','), expected.join(','))));
    const int best = Analytics{m_store->events(), cal, m_now}.maxDailyCount(m_now);
    QVERIFY2(m_tracker->previousDailyBest(m_zone, m_now) == best, step);
}

void TestAchievementTracker::followsEveryKindOfChange()
{
    compareWithScratch("empty store");
    for (int i = 0; i < 6; ++i)
        add(at(m_zone, 2026, 12, 7, 10, i));
    compareWithScratch("a busy Monday");
    for (int i = 0; i < 4; ++i) {
        // Four logs today at 14:56, 14:57, 14:58 and 14:59, each later than everything stored, so
        // each one is a plain append.
        add(m_now.addSecs(-60 * (4 - i)), QStringLiteral("meetings"));
        compareWithScratch("logging today");
    }

    // An incident put in the past is not an append: the counts start over.
    add(at(m_zone, 2026, 12, 7, 23, 30));
    compareWithScratch("backdated insert");
    add(at(m_zone, 2026, 11, 1, 3, 0));
    compareWithScratch("a night long ago");

    // Whichever event the store lists first gets a new trigger key; the tally has to change
    // without any count of events changing.
    VorpEvent edited = m_store->events().first();
    edited.triggerKey = QStringLiteral("email");
    m_store->update(edited);
    QVERIFY(m_store->save());
    compareWithScratch("edited trigger");

    // The busiest day shrinks.
    for (int i = 0; i < 3; ++i) {
        m_store->removeEvent(m_store->events().at(1).id);
        QVERIFY(m_store->save());
    }
    compareWithScratch("removed from the best day");

    // The store is untouched, but day boundaries move with the zone, so the best day may change.
    // Berlin is restored right after.
    m_zone = QTimeZone("America/Los_Angeles");
    compareWithScratch("another zone");
    m_zone = QTimeZone("Europe/Berlin");
    // Moving to 10 December turns today's four logs into a past day that the best day can now
    // count.
    m_now = m_now.addDays(1);
    compareWithScratch("the next day");
    add(m_now);
    compareWithScratch("first log of the next day");

    // The predicate accepts every event, so the store ends up empty.
    m_store->removeEventsIf([](const VorpEvent &) { return true; });
    QVERIFY(m_store->save());
    compareWithScratch("erased");
}

void TestAchievementTracker::bestDayLeavesOutToday()
{
    for (int i = 0; i < 3; ++i)
        add(at(m_zone, 2026, 12, 8, 9, i));
    for (int i = 0; i < 7; ++i) {
        // Each log lands one second earlier than the one before, so these are out of time order.
        // Today is never the best day, so the best stays at the 3 from 8 December.
        add(m_now.addSecs(-i));
        QCOMPARE(m_tracker->previousDailyBest(m_zone, m_now), 3);
    }
    // A day later, that busy day counts.
    QCOMPARE(m_tracker->previousDailyBest(m_zone, m_now.addDays(1)), 7);
}

void TestAchievementTracker::countsMadeAheadStayRight_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("nothing") << QString();
    QTest::newRow("a log") << QStringLiteral("append");
    QTest::newRow("a backdated incident") << QStringLiteral("backdate");
    QTest::newRow("everything erased") << QStringLiteral("erase");
    // In this row a from-scratch check runs while the background counts are still pending.
    QTest::newRow("counted here first") << QStringLiteral("count");
}

// Counts made on another thread arrive later; whatever the store went through meanwhile, what
// they leave must equal a count from scratch, then and after the next log.
void TestAchievementTracker::countsMadeAheadStayRight()
{
    QFETCH(QString, meanwhile);
    for (int i = 0; i < 6; ++i)
        add(at(m_zone, 2026, 12, 7, 10, i), QStringLiteral("meetings"));
    for (int i = 0; i < 2; ++i)
        add(m_now.addSecs(-600 + i));

    QObject owner;
    // The local owner stays alive until after the posted events are delivered below.
    m_tracker->prepare(m_zone, m_now, &owner);
    if (meanwhile == QLatin1String("append")) {
        add(m_now.addSecs(-60));
    } else if (meanwhile == QLatin1String("backdate")) {
        for (int i = 0; i < 7; ++i)
            add(at(m_zone, 2026, 12, 8, 22, i));
    } else if (meanwhile == QLatin1String("erase")) {
        m_store->removeEventsIf([](const VorpEvent &) { return true; });
        QVERIFY(m_store->save());
    } else if (meanwhile == QLatin1String("count")) {
        add(m_now.addSecs(-60));
        compareWithScratch("counted before the counts arrive");
    }
    QThreadPool::globalInstance()->waitForDone();
    // waitForDone only finishes the pool work; delivering posted events on this thread is what
    // lets the results reach the tracker before the check.
    QCoreApplication::sendPostedEvents();

    compareWithScratch("once they arrived");
    add(m_now.addSecs(-30));
    compareWithScratch("the next log");
}

QTEST_GUILESS_MAIN(TestAchievementTracker)
#include "tst_achievementtracker.moc"
