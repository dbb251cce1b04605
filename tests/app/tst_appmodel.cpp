/*
 * Drives AppModel through Qt Test, each case building a model over a store and a preferences file
 * in a fresh temporary folder, with fake services installed so the calls the model makes on them
 * are recorded in a journal the test reads back. init creates the folder, the preferences and a
 * fixed clock, then calls makeModel; because makeModel opens the store again at the same path, a
 * second call shows what was saved rather than what the last model held. The helper log moves the
 * clock, logs through the model and turns the event loop so deferred checks run, while seed writes
 * straight to the store with no follow-up. Save failures are staged with a full disk, an exclusive
 * lock taken on a second sqlite3 connection, or a table rebuilt with an extra NOT NULL column.
 */
#include "app/AppModel.h"
#include "models/Prefs.h"
#include "models/Store.h"
#include "support/FakeAppServices.h"
#include "support/FullDisk.h"
#include "support/StoredRecords.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace TestSupport;

// Each private slot is a test case that QtTest runs in declaration order, with init before it and
// cleanup after it; a slot with a _data twin runs once per row.
class TestAppModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test case, so no case inherits a store, preferences or clock from another.
    void init();
    // Runs after every test case and tears the objects down in an order that keeps the model from
    // outliving what it was built with.
    void cleanup();

    void firstLaunchSeedsAndOpensDashboard();
    void freshStoreAndItsFoldersArePrivate();
    void laterLaunchKeepsTriggerState();
    void launchArguments_data();
    void launchArguments();
    void demoArgumentNeedsEmptyStore();
    void hotKeyRegistration();
    void shortcutPressLogsAndShowsToast_data();
    void shortcutPressLogsAndShowsToast();

    void logRecordsAndAnswers();
    void logFallsBackToFrontmostApp();
    void todayCountHasNoUpperBound();
    void firstLogAnnouncesFirstAchievement();
    void onlyFirstOfSimultaneousAchievementsIsAnnounced();
    void laterAnnouncementIsNotClearedByEarlierTimer();
    void recordNotice_data();
    void recordNotice();
    void recordNoticeOncePerDay();
    void recordNoticeWhenLogsShareOneTurn();
    void recordNoticeSeesDeletedDays();
    void aLogTakenBackBreaksNoRecord();

    void addTriggerSortOrderAndKeys();
    void deleteTriggerUncategorizes();
    void setTriggerAlwaysTicks();
    void triggerOrderAndVisibilityAreSaved();
    void deleteAndEraseRefreshCount();
    void removeDemoDataKeepsManualIncidents();
    void addDemoDataAnnouncesNothing();
    void erasingWaitsForRoomWithWhatFollows_data();
    void erasingWaitsForRoomWithWhatFollows();

    void urlCommands_data();
    void urlCommands();
    void urlLogUsesLastExternalApp();

    void dayChangeRefreshesCount();
    void failedSaveIsRetriedAtQuit();
    void unmendableSaveFailureIsToldOnce_data();
    void unmendableSaveFailureIsToldOnce();
    void unsavedChangesAreCountedAndTold_data();
    void unsavedChangesAreCountedAndTold();
    void unsavedNoticeStaysQuietWhileSavesFail();
    void pendingChangesAreSavedOnceThereIsRoom();
    void retriesFollowTheCause_data();
    void retriesFollowTheCause();
    void aRowWrittenBehindTheModelsBackIsNeverReplaced();
    void whatTheStoreMendedIsToldOnce_data();
    void whatTheStoreMendedIsToldOnce();

    void checksAfterLogsWhileTheStoreIsReadCountEveryIncident();
    void startStepsThatCountIncidentsWaitForThem_data();
    void startStepsThatCountIncidentsWaitForThem();

private:
    // Replaces the current model with one over the same store file; the default reads every
    // incident before returning, while Loading::inBackground returns early.
    void makeModel(Store::Loading loading = Store::Loading::now);
    // The model over the same store again, its incidents read in the background.
    void reopenReading();
    // Used when a test needs each log judged on its own, as a press at that time would be.
    void log(int count, const QDateTime &at, std::optional<QString> key = std::nullopt);
    // Used for history the model must find already stored, without the tick, sound or achievement
    // and record checks that a log brings.
    void seed(const QDateTime &at, std::optional<QString> key = std::nullopt);
    // The achievement ids the model has recorded as seen in the preferences.
    QStringList seen() const { return m_prefs->stringListValue(PrefKey::seenAchievements); }

    // Holds both the config file and the store; a new one is made by each init.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Prefs> m_prefs;
    // Built by makeModel over *m_prefs, so the preferences must be created first.
    std::unique_ptr<AppModel> m_model;
    // Made afresh by each makeModel, so its journal only holds calls made since that model was
    // built.
    std::unique_ptr<FakeServices> m_fakes;
    // The model is given the same zone, so its idea of today matches the dates the tests build in
    // it.
    QTimeZone m_zone{"Europe/Berlin"};
    // Wednesday afternoon.
    QDateTime m_now;
};

void TestAppModel::init()
{
    // A new folder for each case keeps stores and preferences from leaking between cases.
    m_dir = std::make_unique<QTemporaryDir>();
    m_prefs = std::make_unique<Prefs>(m_dir->filePath(QStringLiteral("config/Grumblix.conf")));
    // Set after the folder exists and before makeModel, so the first model already reads this
    // time.
    m_now = QDateTime(QDate(2026, 12, 9), QTime(15, 0), m_zone);
    makeModel();
}

void TestAppModel::cleanup()
{
    // The model goes before the fakes installed into it and the preferences it was constructed
    // over.
    m_model.reset();
    m_fakes.reset();
    m_prefs.reset();
}

void TestAppModel::makeModel(Store::Loading loading)
{
    // The previous model is destroyed before the same store path is opened again.
    m_model.reset();
    m_fakes = std::make_unique<FakeServices>();
    QString error;
    // The error text is filled only when opening fails, and is then shown by the check below.
    m_model = std::make_unique<AppModel>(
        AppModel::openStore(m_dir->filePath(QStringLiteral("data/Grumblix/Grumblix.store")), &error, {},
                            loading),
        *m_prefs);
    QVERIFY2(m_model->isValid(), qPrintable(error));
    // The lambda captures this rather than a copy of the time, so later changes to m_now are seen.
    m_model->setClock([this] { return m_now; });
    m_model->setTimeZone(m_zone);
    // A short announcement keeps the QTRY waits for an achievement to clear brief.
    m_model->setAnnouncementDuration(std::chrono::milliseconds(200));
    // Installed after the clock and zone are set, so nothing the fakes trigger sees the real time.
    m_fakes->install(*m_model);
}

void TestAppModel::reopenReading()
{
    makeModel(Store::Loading::inBackground);
    // Cases that log during the read depend on the read still being under way here.
    QVERIFY(m_model->isLoading());
}

// Logs through the model at a given time, letting the follow-up checks run.
void TestAppModel::log(int count, const QDateTime &at, std::optional<QString> key)
{
    // The clock is restored afterwards so later steps in the caller see the time they set.
    const QDateTime saved = m_now;
    m_now = at;
    for (int i = 0; i < count; ++i) {
        m_model->log(EventSource::menuBar, AppContext{}, key);
        // Turning the loop after each log lets its deferred checks run before the next one, unlike
        // three logs made in one turn.
        QCoreApplication::processEvents();
    }
    m_now = saved;
}

// Puts an incident straight into the store, with no follow-up.
void TestAppModel::seed(const QDateTime &at, std::optional<QString> key)
{
    VorpEvent event = VorpEvent::make(at, {}, {}, std::move(key), {}, EventSource::menuBar);
    // Goes to the store, not through AppModel::log, so no tick, title update, achievement or
    // record notice follows.
    m_model->store().insert(event);
    // Saved at once so the row is on disk before any later makeModel reopens the store.
    QVERIFY(m_model->store().save());
}

void TestAppModel::firstLaunchSeedsAndOpensDashboard()
{
    // The property reads true before bootstrap has tried to register; hotKeyRegistration shows it
    // turning false when the fake refuses.
    QVERIFY(m_model->hotKeyRegistered());
    // Only a program name and no onboarding flag, so this is a first launch.
    m_model->bootstrap({QStringLiteral("grumblix")});

    // The exact order matters: the panel is closed before the dashboard is shown, and notices
    // start after registration.
    const QStringList expected{"startFrontmost", "warmUp",       "updateTitle", "setHandler",
                               "register",       "startNotices", "closePanel",  "showDashboard"};
    QCOMPARE(m_fakes->journal.calls, expected);

    const QList<Trigger> triggers = m_model->allTriggers();
    // Ten built-in triggers, in the order of Trigger::defaults, each with its index as sortOrder.
    QCOMPARE(triggers.size(), 10);
    for (int i = 0; i < triggers.size(); ++i) {
        QCOMPARE(triggers[i].key, QString::fromUtf8(Trigger::defaults()[i].key));
        QCOMPARE(triggers[i].sortOrder, i);
        QVERIFY(triggers[i].isBuiltIn && !triggers[i].isHidden);
    }
    // The seeded triggers are already written, with nothing left pending.
    QVERIFY(!m_model->store().hasPendingChanges());
    // The baseline is recorded: present, and empty as nothing is unlocked.
    QVERIFY(m_prefs->contains(PrefKey::seenAchievements));
    QCOMPARE(seen(), QStringList());
    QCOMPARE(m_model->dashboardTab(), DashboardTab::overview);
}

void TestAppModel::laterLaunchKeepsTriggerState()
{
    m_model->bootstrap({});
    QList<Trigger> triggers = m_model->allTriggers();
    // The first default is hidden and moved behind the others with a sortOrder of 20.
    Trigger meeting = triggers[0];
    meeting.isHidden = true;
    meeting.sortOrder = 20;
    m_model->store().update(meeting);
    // Removing a built-in lets the second bootstrap show whether it is put back.
    m_model->store().removeTrigger(triggers[3].id); // "code"
    QVERIFY(m_model->store().save());
    const qint64 meetingId = meeting.id;

    // Marks onboarding done, so the second launch must not open the dashboard.
    m_prefs->setValue(PrefKey::hasOnboarded, true);
    makeModel();
    m_model->bootstrap({});
    QVERIFY(!m_fakes->journal.calls.contains(QStringLiteral("showDashboard")));
    triggers = m_model->allTriggers();
    // Ten again: the removed built-in is restored while the edited one is kept as it was.
    QCOMPARE(triggers.size(), 10);
    const auto code = std::find_if(triggers.begin(), triggers.end(),
                                   [](const Trigger &t) { return t.key == QLatin1String("code"); });
    QVERIFY(code != triggers.end());
    // The restored trigger gets back its default sortOrder of 3.
    QCOMPARE(code->sortOrder, 3);
    // Last because 20 is above every default sortOrder of 0 to 9.
    QCOMPARE(triggers.last().id, meetingId);
    QVERIFY(triggers.last().isHidden);
    QCOMPARE(triggers.last().sortOrder, 20);
}

void TestAppModel::launchArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("onboarded");
    QTest::addColumn<DashboardTab>("tab");
    QTest::addColumn<bool>("dashboard");
    QTest::addColumn<bool>("panel");
    // Only the first --tab counts: a valid later one is ignored, and an invalid first one
    // ('History' differs in case) leaves the tab at overview.
    QTest::newRow("first tab wins") << QStringList{"--tab=history", "--tab=report"} << true
                                    << DashboardTab::history << false << false;
    QTest::newRow("invalid first tab")
        << QStringList{"--tab=History", "--tab=report"} << true << DashboardTab::overview << false << false;
    QTest::newRow("empty tab") << QStringList{"--tab="} << true << DashboardTab::overview << false << false;
    QTest::newRow("panel only") << QStringList{"--panel"} << true << DashboardTab::overview << false << true;
    QTest::newRow("dashboard and panel") << QStringList{"--panel", "--dashboard", "--tab=settings"} << true
                                         << DashboardTab::settings << true << true;
    QTest::newRow("not onboarded") << QStringList{} << false << DashboardTab::overview << true << false;
    // Wrong case, one dash, a missing value and a prefix are each ignored.
    QTest::newRow("near misses") << QStringList{"--Dashboard", "-panel", "--tab", "x--tab=report"} << true
                                 << DashboardTab::overview << false << false;
}

void TestAppModel::launchArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, onboarded);
    QFETCH(DashboardTab, tab);
    QFETCH(bool, dashboard);
    QFETCH(bool, panel);
    m_prefs->setValue(PrefKey::hasOnboarded, onboarded);
    // The program path is put first, as on a real command line.
    m_model->bootstrap(QStringList{QStringLiteral("/usr/bin/grumblix")} + arguments);
    QCOMPARE(m_model->dashboardTab(), tab);
    QCOMPARE(m_fakes->journal.calls.contains(QStringLiteral("showDashboard")), dashboard);
    QCOMPARE(m_fakes->journal.calls.contains(QStringLiteral("openPanel")), panel);
    if (dashboard && panel) // the panel opens after the dashboard
        QCOMPARE(m_fakes->journal.calls.last(), QStringLiteral("openPanel"));
}

void TestAppModel::demoArgumentNeedsEmptyStore()
{
    // One stored incident makes the store non-empty, so --demo must add nothing.
    seed(m_now.addDays(-1));
    m_model->bootstrap({QStringLiteral("--demo")});
    QCOMPARE(m_model->allEvents().size(), 1);

    // Erasing leaves the store empty, and the new model below sees that on launch.
    m_model->eraseEverything();
    makeModel();
    m_model->bootstrap({QStringLiteral("--demo")});
    // Every incident then added is marked as demo data.
    QVERIFY(m_model->allEvents().size() > 50);
    for (const VorpEvent &event : m_model->allEvents())
        QCOMPARE(event.sourceRaw, QStringLiteral("demo"));
}

void TestAppModel::hotKeyRegistration()
{
    // The fake refuses the registration the model asks for.
    m_fakes->hotKey.accept = false;
    QSignalSpy changed(m_model.get(), &AppModel::hotKeyRegisteredChanged);
    m_model->bootstrap({});
    QVERIFY(!m_model->hotKeyRegistered());
    // The change from the initial true to false is signalled once.
    QCOMPARE(changed.count(), 1);

    // Control+K, saved to preferences so the next model reads it as its shortcut.
    Shortcut custom{Qt::Key_K, Shortcut::controlBit, QStringLiteral("K")};
    custom.save(*m_prefs);
    makeModel();
    QCOMPARE(m_model->shortcut(), custom);
    m_model->bootstrap({});
    QVERIFY(m_model->hotKeyRegistered());
    // The fake received the custom shortcut, not a default one.
    QCOMPARE(m_fakes->hotKey.registered, std::optional<Shortcut>(custom));
}

void TestAppModel::shortcutPressLogsAndShowsToast_data()
{
    QTest::addColumn<bool>("showHUD");
    QTest::newRow("toast") << true;
    QTest::newRow("no toast") << false;
}

void TestAppModel::shortcutPressLogsAndShowsToast()
{
    QFETCH(bool, showHUD);
    m_prefs->setValue(PrefKey::showHUD, showHUD);
    // The frontmost app at the press is what the incident records.
    m_fakes->frontmost.current = AppContext{QStringLiteral("Firefox"), QStringLiteral("firefox")};
    m_model->bootstrap({});
    // Simulates the global shortcut; the model logs with source shortcut.
    m_fakes->hotKey.press();
    QCOMPARE(m_model->allEvents().size(), 1);
    const VorpEvent event = m_model->allEvents().first();
    QCOMPARE(event.sourceRaw, QStringLiteral("shortcut"));
    QCOMPARE(event.appName, std::optional<QString>(QStringLiteral("Firefox")));
    // The toast follows the showHUD preference: one when on, none when off.
    QCOMPARE(m_fakes->journal.toasts.size(), showHUD ? 1 : 0);
    if (showHUD)
        QVERIFY(m_fakes->journal.toasts.first().sameRecord(event));

    // A handler that outlives the model does nothing.
    const auto handler = m_fakes->hotKey.handler;
    m_model.reset();
    // Calling it after the model is gone must return without touching the destroyed model.
    handler();
}

void TestAppModel::logRecordsAndAnswers()
{
    m_model->bootstrap({});
    // Cleared so only what the log itself calls remains.
    m_fakes->journal.calls.clear();
    m_fakes->journal.titles.clear();
    QSignalSpy ticks(m_model.get(), &AppModel::logTickChanged);

    const AppContext app{QStringLiteral("Slack"), std::nullopt};
    // A note of only spaces is kept as given, not trimmed away.
    const VorpEvent event =
        m_model->log(EventSource::url, app, QStringLiteral("email"), QStringLiteral("   "));
    // The log plays a sound, flashes and updates the title, in that order.
    QCOMPARE(m_fakes->journal.calls, (QStringList{"play", "flash", "updateTitle"}));
    // The title receives the new count for today.
    QCOMPARE(m_fakes->journal.titles, QList<int>{1});
    QCOMPARE(m_model->logTick(), 1);
    QCOMPARE(ticks.count(), 1);

    QVERIFY(event.id != 0);
    QCOMPARE(event.timestamp, m_now);
    QCOMPARE(event.appName, app.name);
    QVERIFY(!event.bundleIdentifier);
    QCOMPARE(event.note, std::optional<QString>(QStringLiteral("   ")));
    QCOMPARE(event.sourceRaw, QStringLiteral("url"));
    // Logging writes through, leaving nothing pending when the store accepts the save.
    QVERIFY(!m_model->store().hasPendingChanges());

    // Written through: a fresh model over the same file sees it.
    makeModel();
    QCOMPARE(m_model->allEvents().size(), 1);
    QCOMPARE(m_model->allEvents().first().uuid, event.uuid);
}

void TestAppModel::logFallsBackToFrontmostApp()
{
    m_fakes->frontmost.current = AppContext{QStringLiteral("Terminal"), QStringLiteral("org.gnome.Terminal")};
    // No app context is passed, so the model fills it from the frontmost app.
    const VorpEvent withFrontmost = m_model->log(EventSource::menuBar);
    QCOMPARE(withFrontmost.bundleIdentifier, std::optional<QString>(QStringLiteral("org.gnome.Terminal")));
    m_fakes->frontmost.current.reset();
    const VorpEvent without = m_model->log(EventSource::menuBar);
    // With no frontmost app, both the name and the identifier stay empty.
    QVERIFY(!without.appName && !without.bundleIdentifier);
}

void TestAppModel::todayCountHasNoUpperBound()
{
    const QDate today = m_now.date();
    // One second before today's midnight: yesterday, not counted.
    seed(QDateTime(today.addDays(-1), QTime(23, 59, 59), m_zone));
    // Exactly midnight already belongs to today.
    seed(QDateTime(today, QTime(0, 0), m_zone));
    seed(QDateTime(today, QTime(23, 0), m_zone)); // later today
    seed(m_now.addDays(3));                       // in the future
    // Three: midnight, later today and the future one; only the lower bound at midnight excludes
    // anything.
    QCOMPARE(m_model->todayCount(), 3);
}

void TestAppModel::firstLogAnnouncesFirstAchievement()
{
    m_model->bootstrap({});
    QSignalSpy fresh(m_model.get(), &AppModel::freshAchievementChanged);
    m_model->log(EventSource::menuBar);
    // Checked right after the log, before the loop has turned.
    QVERIFY(!m_model->freshAchievement()); // deferred to the next turn of the event loop
    QCoreApplication::processEvents();
    QVERIFY(m_model->freshAchievement());
    QCOMPARE(m_model->freshAchievement()->id, QStringLiteral("first"));
    QCOMPARE(seen(), QStringList{QStringLiteral("first")});
    // The announcement clears itself after the 200 ms set in makeModel.
    QTRY_VERIFY(!m_model->freshAchievement());
    // Two emissions: one when set and one when cleared.
    QCOMPARE(fresh.count(), 2);

    // Already seen: not announced again.
    log(1, m_now);
    QVERIFY(!m_model->freshAchievement());
}

void TestAppModel::onlyFirstOfSimultaneousAchievementsIsAnnounced()
{
    // With first already seen it cannot compete with the two below.
    m_prefs->setValue(PrefKey::seenAchievements, QStringList{QStringLiteral("first")});
    // Four production incidents at 40, 30, 20 and 10 seconds back; with the log below that makes
    // five within a minute.
    for (int s = 40; s >= 10; s -= 10)
        seed(m_now.addSecs(-s), QStringLiteral("production"));
    m_model->bootstrap({});
    log(1, m_now, QStringLiteral("production")); // 5 production, 5 within a minute
    QVERIFY(m_model->freshAchievement());
    // Both prod and speedrun unlock on the same log, but only prod is announced.
    QCOMPARE(m_model->freshAchievement()->id, QStringLiteral("prod"));
    // The one not announced is still recorded as seen, so it is never announced later.
    QVERIFY(seen().contains(QStringLiteral("speedrun")));
    QTRY_VERIFY(!m_model->freshAchievement());
    // Both are seen, so the next log announces nothing.
    log(1, m_now.addSecs(1), QStringLiteral("production"));
    QVERIFY(!m_model->freshAchievement());
}

void TestAppModel::laterAnnouncementIsNotClearedByEarlierTimer()
{
    // Longer than the default of the tests, so the two timers overlap.
    m_model->setAnnouncementDuration(std::chrono::milliseconds(400));
    m_model->bootstrap({});
    // Ten minutes back, the first incident of all, which unlocks first.
    log(1, m_now.addSecs(-600), QStringLiteral("production"));
    QCOMPARE(m_model->freshAchievement()->id, QStringLiteral("first"));
    // Halfway through the first announcement.
    QTest::qWait(200);
    for (int i = 0; i < 4; ++i)
        seed(m_now.addSecs(-500 + i), QStringLiteral("production"));
    // Setting the first incident's trigger again is a change that makes the model run its
    // achievement checks.
    m_model->setTrigger(QStringLiteral("production"), m_model->allEvents().first()); // re-check
    QCoreApplication::processEvents();
    QCOMPARE(m_model->freshAchievement()->id, QStringLiteral("prod"));
    // 200 plus 300 ms is past the 400 ms of the first announcement, but not of the second.
    QTest::qWait(300); // the first timer has fired
    QVERIFY(m_model->freshAchievement());
    QCOMPARE(m_model->freshAchievement()->id, QStringLiteral("prod"));
    // The second announcement clears by its own timer.
    QTRY_VERIFY(!m_model->freshAchievement());
}

void TestAppModel::recordNotice_data()
{
    QTest::addColumn<int>("bestEarlierDay");
    QTest::addColumn<int>("todayLogs");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<bool>("expected");
    // A best earlier day of five and six logs today gives the notice at the sixth.
    QTest::newRow("sixth after five") << 5 << 6 << true << true;
    // A best earlier day of four gives no notice here, even at nine logs today.
    QTest::newRow("best four") << 4 << 9 << true << false;
    // Equalling the best earlier day is not a record.
    QTest::newRow("only ties") << 7 << 7 << true << false;
    // The notifyRecord preference off means no notice and no stored record day.
    QTest::newRow("switched off") << 5 << 6 << false << false;
}

void TestAppModel::recordNotice()
{
    QFETCH(int, bestEarlierDay);
    QFETCH(int, todayLogs);
    QFETCH(bool, notify);
    QFETCH(bool, expected);
    m_prefs->setValue(PrefKey::notifyRecord, notify);
    // The best earlier day lies a week back, its incidents an hour apart.
    const QDateTime lastWeek = m_now.addDays(-7);
    for (int i = 0; i < bestEarlierDay; ++i)
        seed(lastWeek.addSecs(i * 3600));
    // A second earlier day holding one incident, so the best is chosen over days rather than taken
    // from the most recent.
    seed(m_now.addDays(-2));
    m_model->bootstrap({});
    // Each log gets its own turn, so the notice comes at the log that first breaks the best.
    log(todayLogs, m_now);
    QCOMPARE(m_fakes->journal.notices.size(), expected ? 1 : 0);
    if (expected) {
        QCOMPARE(m_fakes->journal.notices.first().first, QStringLiteral("New personal record"));
        QCOMPARE(m_fakes->journal.notices.first().second,
                 QStringLiteral("Congratulations? You just broke your daily record: 6 today."));
        // The day of the record is kept so it is not told again that day.
        QCOMPARE(m_prefs->stringValue(PrefKey::lastRecordDay), QStringLiteral("2026-12-9"));
    } else {
        QVERIFY(!m_prefs->contains(PrefKey::lastRecordDay));
    }
}

void TestAppModel::recordNoticeOncePerDay()
{
    for (int i = 0; i < 5; ++i)
        seed(m_now.addDays(-1).addSecs(i));
    m_prefs->setValue(PrefKey::notifyRecord, false);
    m_model->bootstrap({});
    // Six beats yesterday's five while notices are off, so nothing is told then.
    log(6, m_now); // the record falls while notices are off
    m_prefs->setValue(PrefKey::notifyRecord, true);
    log(1, m_now); // 7 is not 5 + 1
    QVERIFY(m_fakes->journal.notices.isEmpty());

    // A day later, yesterday holds seven (six plus one), the new best earlier day.
    m_now = m_now.addDays(1);
    // The eighth log beats seven and gives one notice.
    log(8, m_now); // the best earlier day is now 7
    QCOMPARE(m_fakes->journal.notices.size(), 1);
    // A ninth log still beats seven, but the day has had its notice.
    log(1, m_now);
    QCOMPARE(m_fakes->journal.notices.size(), 1);
}

void TestAppModel::recordNoticeWhenLogsShareOneTurn()
{
    for (int i = 0; i < 5; ++i)
        seed(m_now.addDays(-1).addSecs(i));
    m_model->bootstrap({});
    // Five today equals yesterday's five, so no record yet.
    log(5, m_now);
    // Three URLs opened at once: all three logs happen before any deferred check runs.
    for (int i = 0; i < 3; ++i)
        m_model->log(EventSource::url);
    // One turn runs the checks of all three, yet only the one that broke the record is told.
    QCoreApplication::processEvents();
    QCOMPARE(m_fakes->journal.notices.size(), 1);
    // The count is six, the total at the log that broke the record, not eight.
    QCOMPARE(m_fakes->journal.notices.first().second,
             QStringLiteral("Congratulations? You just broke your daily record: 6 today."));
}

void TestAppModel::recordNoticeSeesDeletedDays()
{
    for (int i = 0; i < 6; ++i)
        seed(m_now.addDays(-1).addSecs(i));
    m_model->bootstrap({});
    // Five today against a best earlier day of six.
    log(5, m_now); // the best earlier day (6) is known now
    // Deleting one of yesterday's incidents lowers the best earlier day to 5, so the sixth
    // log today is the record; a remembered best of 6 would miss it.
    const EventSnapshot all = m_model->allEvents();
    const auto yesterday = std::find_if(
        all.begin(), all.end(), [&](const VorpEvent &e) { return e.timestamp < m_now.addSecs(-12 * 3600); });
    QVERIFY(yesterday != all.end());
    // Yesterday drops to five and today still equals it, so this alone tells nothing.
    m_model->deleteEvent(*yesterday);
    QCoreApplication::processEvents();
    QVERIFY(m_fakes->journal.notices.isEmpty());
    // Six today beats the lowered best of five.
    log(1, m_now);
    QCOMPARE(m_fakes->journal.notices.size(), 1);
    QCOMPARE(m_fakes->journal.notices.first().second,
             QStringLiteral("Congratulations? You just broke your daily record: 6 today."));
}

void TestAppModel::aLogTakenBackBreaksNoRecord()
{
    for (int i = 0; i < 5; ++i)
        seed(m_now.addDays(-1).addSecs(i));
    m_model->bootstrap({});
    log(5, m_now);
    // The sixth is logged while another program holds the store, and taken back before the
    // deferred checks run, as a launch's incident is.
    m_model->store().setBusyTimeout(10);
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(m_model->store().path().toUtf8(), &other), SQLITE_OK);
    const auto closeOther = qScopeGuard([&] { sqlite3_close(other); });
    // The exclusive transaction keeps the model from writing.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Marks the incidents logged from here on, so they can be settled together.
    const qint64 mark = m_model->eventMark();
    m_model->log(EventSource::url);
    // The unsaved log is taken back and reported as withdrawn.
    QCOMPARE(m_model->settleSince(mark), AppModel::Settled::withdrawn);
    // Back to the five that were saved.
    QCOMPARE(m_model->todayCount(), 5);
    QCoreApplication::processEvents();
    // The deferred checks see no sixth incident, so no record is told or stored.
    QVERIFY(m_fakes->journal.notices.isEmpty());
    QVERIFY(!m_prefs->contains(PrefKey::lastRecordDay));

    // Lock released; the next log is the sixth again and gives the notice.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    log(1, m_now);
    QCOMPARE(m_fakes->journal.notices.size(), 1);
}

void TestAppModel::addTriggerSortOrderAndKeys()
{
    // Before bootstrap the store holds no triggers yet.
    m_model->addTrigger(QStringLiteral("Alone"), QStringLiteral("1"));
    QCOMPARE(m_model->allTriggers().first().sortOrder, 1); // none stored: 0 + 1
    // Removed again so bootstrap below sees no triggers and seeds the ten defaults.
    m_model->store().removeTrigger(m_model->allTriggers().first().id);

    m_model->bootstrap({});
    const int tick = m_model->logTick();
    // The name is kept with its spaces.
    m_model->addTrigger(QStringLiteral(" Printer "), QStringLiteral("\U0001F5A8"));
    // The same name again makes a second trigger with its own key.
    m_model->addTrigger(QStringLiteral("Printer"), QStringLiteral("\U0001F5A8"));
    QList<Trigger> triggers = m_model->allTriggers();
    QCOMPARE(triggers.size(), 12);
    // The defaults hold 0 to 9, so the new ones get 10 and 11.
    QCOMPARE(triggers[10].sortOrder, 10);
    QCOMPARE(triggers[11].sortOrder, 11);
    QCOMPARE(triggers[10].name, QStringLiteral(" Printer "));
    const QRegularExpression form(QStringLiteral("^custom-[0-9a-f]{8}$"));
    QVERIFY(form.match(triggers[10].key).hasMatch());
    QVERIFY(form.match(triggers[11].key).hasMatch());
    QVERIFY(triggers[10].key != triggers[11].key);
    QVERIFY(!triggers[10].isBuiltIn && !triggers[10].isHidden);
    // Adding a trigger does not tick.
    QCOMPARE(m_model->logTick(), tick);
    QVERIFY(!m_model->store().hasPendingChanges());
}

void TestAppModel::deleteTriggerUncategorizes()
{
    m_model->bootstrap({});
    // Five bug incidents 0, 100, 200, 300 and 400 seconds back.
    for (int i = 0; i < 5; ++i)
        log(1, m_now.addSecs(-i * 100), QStringLiteral("bug"));
    log(1, m_now, QStringLiteral("email"));
    const int today = m_model->todayCount();
    const int tick = m_model->logTick();
    // Index 5 holds bug among the seeded defaults.
    const Trigger bug = m_model->allTriggers()[5];
    QCOMPARE(bug.key, QStringLiteral("bug"));
    m_model->deleteTrigger(bug);

    makeModel(); // what was saved
    int uncategorized = 0;
    for (const VorpEvent &event : m_model->allEvents())
        uncategorized += event.triggerKey ? 0 : 1;
    // The five bug incidents lose their trigger; none of them is deleted.
    QCOMPARE(uncategorized, 5);
    QCOMPARE(m_model->allEvents().size(), 6);
    QCOMPARE(m_model->todayCount(), today);
    QCOMPARE(m_model->allTriggers().size(), 9);
    // The trigger from index 6 moves to index 5 but keeps sortOrder 6: nothing is renumbered.
    QCOMPARE(m_model->allTriggers()[5].sortOrder, 6); // the others keep theirs
    Q_UNUSED(tick);
}

void TestAppModel::setTriggerAlwaysTicks()
{
    const VorpEvent event = m_model->log(EventSource::menuBar);
    // Lets the log's deferred checks finish before the tick is read.
    QCoreApplication::processEvents();
    const int tick = m_model->logTick();
    // The incident already has no trigger, yet the unchanged value still ticks.
    m_model->setTrigger(std::nullopt, event);
    QCOMPARE(m_model->logTick(), tick + 1);
    m_model->setTrigger(QStringLiteral("meeting"), event);
    QCOMPARE(m_model->logTick(), tick + 2);
    makeModel();
    // The last value set is the one saved.
    QCOMPARE(m_model->allEvents().first().triggerKey, std::optional<QString>(QStringLiteral("meeting")));
}

void TestAppModel::triggerOrderAndVisibilityAreSaved()
{
    m_model->bootstrap({});
    QList<Trigger> triggers = m_model->allTriggers();
    // A stale copy with another name must not overwrite the stored one: only the order is taken.
    QList<Trigger> reordered{triggers[2], triggers[0], triggers[1]};
    reordered[0].name = QStringLiteral("stale");
    Trigger unknown = triggers[3];
    // An id no stored trigger has.
    unknown.id = 999;
    reordered << unknown;
    for (int i = 0; i < reordered.size(); ++i)
        reordered[i].sortOrder = i - 3; // -3, -2, -1: ahead of all others
    // Only the sortOrder of each known id is written.
    m_model->reorderTriggers(reordered);
    // Hides the trigger that now sits second.
    m_model->setTriggerHidden(triggers[0], true);
    m_model->setTriggerHidden(triggers[5], true);
    // Hidden and shown again ends visible.
    m_model->setTriggerHidden(triggers[5], false);
    QVERIFY(!m_model->store().hasPendingChanges());

    makeModel(); // what was saved
    const QList<Trigger> stored = m_model->allTriggers();
    QCOMPARE(stored.size(), 10);
    QCOMPARE(stored[0].key, triggers[2].key);
    // The stored name survives the stale copy.
    QCOMPARE(stored[0].name, triggers[2].name);
    QCOMPARE(stored[1].key, triggers[0].key);
    QCOMPARE(stored[2].key, triggers[1].key);
    QCOMPARE(stored[3].key, triggers[3].key);
    QCOMPARE(stored[3].sortOrder, 3); // the unknown id wrote nothing
    // The trigger hidden above, now second.
    QVERIFY(stored[1].isHidden);
    for (int i = 2; i < stored.size(); ++i)
        QVERIFY(!stored[i].isHidden);
}

void TestAppModel::deleteAndEraseRefreshCount()
{
    m_model->bootstrap({});
    m_model->eraseEverything(); // empty store: still stores the list and ticks
    // One tick for the erase of an empty store.
    QCOMPARE(m_model->logTick(), 1);
    QVERIFY(m_prefs->contains(PrefKey::seenAchievements));

    // Three logs today, each its own turn, which unlocks at least one achievement.
    log(3, m_now);
    QVERIFY(!seen().isEmpty());
    // An earlier record day, used below to show erasing leaves it alone.
    m_prefs->setValue(PrefKey::lastRecordDay, QStringLiteral("2026-12-1"));
    m_fakes->journal.titles.clear();
    m_model->deleteEvent(m_model->allEvents().first());
    // The title shows the two left today.
    QCOMPARE(m_fakes->journal.titles, QList<int>{2});
    // Five ticks: one for the first erase, three for the logs and one for the deletion.
    QCOMPARE(m_model->logTick(), 5);

    m_model->eraseEverything();
    // The erase brings the title to zero.
    QCOMPARE(m_fakes->journal.titles, (QList<int>{2, 0}));
    QVERIFY(m_prefs->contains(PrefKey::seenAchievements));
    // The seen list is kept but emptied, so achievements can be announced again.
    QCOMPARE(seen(), QStringList());
    QCOMPARE(m_prefs->stringValue(PrefKey::lastRecordDay), QStringLiteral("2026-12-1"));
    // Erasing leaves the ten triggers.
    QCOMPARE(m_model->allTriggers().size(), 10);
    makeModel();
    QVERIFY(m_model->allEvents().isEmpty());
}

void TestAppModel::removeDemoDataKeepsManualIncidents()
{
    m_model->bootstrap({});
    m_model->addDemoData();
    const int demo = m_model->allEvents().size();
    // Two manual incidents a minute back.
    log(2, m_now.addSecs(-60));
    QCOMPARE(m_model->allEvents().size(), demo + 2);
    m_fakes->journal.titles.clear();
    // Only incidents added as demo data go.
    m_model->removeDemoData();
    QCOMPARE(m_model->allEvents().size(), 2);
    // The title shows the two manual incidents of today.
    QCOMPARE(m_fakes->journal.titles, QList<int>{2});
    makeModel();
    QCOMPARE(m_model->allEvents().size(), 2);
}

void TestAppModel::addDemoDataAnnouncesNothing()
{
    m_model->bootstrap({});
    const int tick = m_model->logTick();
    // Demo data can unlock achievements but none of them is announced.
    m_model->addDemoData();
    QCoreApplication::processEvents();
    QVERIFY(!m_model->freshAchievement());
    // first is recorded as seen though nothing was told.
    QVERIFY(seen().contains(QStringLiteral("first")));
    // The whole batch is one tick.
    QCOMPARE(m_model->logTick(), tick + 1);
    log(1, m_now);
    // A real first log now cannot announce first.
    QVERIFY(!m_model->freshAchievement() || m_model->freshAchievement()->id != QLatin1String("first"));
}

void TestAppModel::erasingWaitsForRoomWithWhatFollows_data()
{
    QTest::addColumn<bool>("everything");
    QTest::newRow("erase everything") << true;
    QTest::newRow("remove demo data") << false;
}

void TestAppModel::erasingWaitsForRoomWithWhatFollows()
{
    QFETCH(bool, everything);
    FullDisk disk;
    makeModel();
    // An hour between tries, so no try of its own runs during the test.
    m_model->setSaveRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
    m_model->bootstrap({});
    log(2, m_now.addSecs(-3600));
    m_model->addDemoData();
    // Everything but the two manual incidents is demo data.
    const int demo = int(m_model->allEvents().size()) - 2;
    QVERIFY(demo > 0);

    // The erase below cannot be saved.
    disk.setFull(true);
    const int tick = m_model->logTick();
    if (everything)
        m_model->eraseEverything();
    else
        m_model->removeDemoData();
    // The erase still ticks though it is not yet saved.
    QCOMPARE(m_model->logTick(), tick + 1);
    // Each stored incident it takes is a change waiting.
    const int taken = everything ? demo + 2 : demo;
    QCOMPARE(m_model->unsavedChanges(), taken);
    const VorpEvent after =
        m_model->log(EventSource::menuBar, AppContext{}, std::nullopt, QStringLiteral("after"));
    // A log after the erase waits with it.
    QCOMPARE(m_model->unsavedChanges(), taken + 1);

    disk.setFull(false);
    // Once there is room, one flush writes the erase and the log together.
    QVERIFY(m_model->flushPendingChanges());
    QCOMPARE(m_model->unsavedChanges(), 0);
    makeModel();
    const EventSnapshot kept = m_model->allEvents();
    // Erasing everything leaves only the later log; removing demo data also keeps the two manual
    // incidents.
    QCOMPARE(kept.size(), everything ? 1 : 3);
    // The log made after the erase is kept.
    QCOMPARE(kept.last().uuid, after.uuid);
    for (const VorpEvent &event : kept)
        QVERIFY(event.sourceRaw != QLatin1String("demo"));
}

void TestAppModel::urlCommands_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("logs");
    QTest::addColumn<QString>("source");
    QTest::addColumn<std::optional<QString>>("trigger");
    QTest::addColumn<std::optional<QString>>("note");
    QTest::addColumn<bool>("dashboard");
    QTest::addColumn<DashboardTab>("tab");
    const std::optional<QString> none;
    const auto text = [](const char *s) { return std::optional<QString>(QString::fromUtf8(s)); };
    // Rows show: source is matched in exact case, an empty trigger value is kept while one without
    // = is dropped, escapes are decoded and + is kept, the first note wins and the path is
    // ignored.
    QTest::newRow("bare log") << "grumblix://log" << true << "url" << none << none << false
                              << DashboardTab::history;
    QTest::newRow("source") << "grumblix://log?source=shortcut" << true << "shortcut" << none << none << false
                            << DashboardTab::history;
    QTest::newRow("source case") << "grumblix://log?source=Shortcut" << true << "url" << none << none << false
                                 << DashboardTab::history;
    QTest::newRow("empty trigger") << "grumblix://log?trigger=" << true << "url" << text("") << none << false
                                   << DashboardTab::history;
    QTest::newRow("bare trigger") << "grumblix://log?trigger&note=x" << true << "url" << none << text("x")
                                  << false << DashboardTab::history;
    QTest::newRow("escapes") << "grumblix://log?note=Build%20broke%2C%20again&trigger=build" << true << "url"
                             << text("build") << text("Build broke, again") << false << DashboardTab::history;
    QTest::newRow("plus stays") << "grumblix://log?note=a+b%26c" << true << "url" << none << text("a+b&c")
                                << false << DashboardTab::history;
    QTest::newRow("first note") << "grumblix://log/ignored/path?note=one&note=two&x=1" << true << "url"
                                << none << text("one") << false << DashboardTab::history;
    // A trigger key no trigger has is stored as given.
    QTest::newRow("unknown trigger") << "grumblix://log?trigger=nope" << true << "url" << text("nope") << none
                                     << false << DashboardTab::history;
    // A scheme in other case is not handled at all: no log and no dashboard.
    QTest::newRow("scheme case") << "GRUMBLIX://log" << false << "" << none << none << false
                                 << DashboardTab::history;
    QTest::newRow("other scheme") << "https://log" << false << "" << none << none << false
                                  << DashboardTab::history;
    QTest::newRow("no scheme") << "log?note=x" << false << "" << none << none << false
                               << DashboardTab::history;
    // report opens the dashboard on the report tab.
    QTest::newRow("report") << "grumblix://report" << false << "" << none << none << true
                            << DashboardTab::report;
    // A host in other case is no log command; like other hosts it opens the dashboard on the
    // current tab.
    QTest::newRow("host case") << "grumblix://LOG?note=x" << false << "" << none << none << true
                               << DashboardTab::history;
    QTest::newRow("no host") << "grumblix:" << false << "" << none << none << true << DashboardTab::history;
    QTest::newRow("other host") << "grumblix://settings" << false << "" << none << none << true
                                << DashboardTab::history;
    QTest::newRow("garbage") << "grumblix://%%%?\x01" << false << "" << none << none << true
                             << DashboardTab::history;
}

void TestAppModel::urlCommands()
{
    QFETCH(QString, url);
    QFETCH(bool, logs);
    QFETCH(QString, source);
    QFETCH(std::optional<QString>, trigger);
    QFETCH(std::optional<QString>, note);
    QFETCH(bool, dashboard);
    QFETCH(DashboardTab, tab);
    // Onboarded, so bootstrap itself opens no dashboard.
    m_prefs->setValue(PrefKey::hasOnboarded, true);
    m_model->bootstrap({});
    // A start tab other than overview, so a row can show the tab staying put.
    m_model->setDashboardTab(DashboardTab::history);
    // Cleared so only the URL's own calls remain.
    m_fakes->journal.calls.clear();

    m_model->handle(url);
    QCOMPARE(m_model->allEvents().size(), logs ? 1 : 0);
    if (logs) {
        const VorpEvent event = m_model->allEvents().first();
        QCOMPARE(event.sourceRaw, source);
        QCOMPARE(event.triggerKey, trigger);
        QCOMPARE(event.note, note);
        // With showHUD left unset here, a URL log shows one toast.
        QCOMPARE(m_fakes->journal.toasts.size(), 1);
    }
    QCOMPARE(m_fakes->journal.calls.contains(QStringLiteral("showDashboard")), dashboard);
    if (dashboard)
        QCOMPARE(m_fakes->journal.calls, (QStringList{"closePanel", "showDashboard"}));
    QCOMPARE(m_model->dashboardTab(), tab);
}

void TestAppModel::urlLogUsesLastExternalApp()
{
    m_prefs->setValue(PrefKey::showHUD, false);
    // The current frontmost app is this program itself, with another app as the last external one.
    m_fakes->frontmost.current = AppContext{QStringLiteral("Grumblix"), QStringLiteral("grumblix")};
    m_fakes->frontmost.external = AppContext{QStringLiteral("Firefox"), std::nullopt};
    m_model->handle(QStringLiteral("grumblix://log"));
    // The URL log records the last external app instead of the frontmost.
    QCOMPARE(m_model->allEvents().last().appName, std::optional<QString>(QStringLiteral("Firefox")));
    QVERIFY(!m_model->allEvents().last().bundleIdentifier);
    // No toast with showHUD off.
    QVERIFY(m_fakes->journal.toasts.isEmpty());

    m_fakes->frontmost.external.reset();
    // With no external app known, the frontmost one is used.
    m_fakes->frontmost.current = AppContext{QStringLiteral("Terminal"), std::nullopt};
    m_model->handle(QStringLiteral("grumblix://log"));
    QCOMPARE(m_model->allEvents().last().appName, std::optional<QString>(QStringLiteral("Terminal")));
}

void TestAppModel::dayChangeRefreshesCount()
{
    // Half a second before midnight.
    m_now = QDateTime(QDate(2026, 12, 9), QTime(23, 59, 59, 500), m_zone);
    // Ten seconds earlier the same day, counted in the first title.
    seed(m_now.addSecs(-10));
    m_model->bootstrap({});
    QCOMPARE(m_fakes->journal.titles, QList<int>{1});
    // The clock passes midnight without any log or call.
    m_now = m_now.addSecs(1); // past midnight
    // The model notices the new day itself and the title drops to zero within three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_fakes->journal.titles, (QList<int>{1, 0}), 3000);
}

void TestAppModel::failedSaveIsRetriedAtQuit()
{
    // A short busy timeout makes the locked save fail quickly.
    m_model->store().setBusyTimeout(10);
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(m_model->store().path().toUtf8(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Logged while the other connection holds the store.
    const VorpEvent event = m_model->log(EventSource::menuBar, AppContext{});
    // The failed save is ignored: the incident is returned, counted and answered.
    QCOMPARE(m_model->allEvents().size(), 1);
    QCOMPARE(m_model->todayCount(), 1);
    // The incident waits unsaved.
    QVERIFY(m_model->store().hasPendingChanges());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // With the lock gone, the flush saves it.
    m_model->flushPendingChanges();
    makeModel();
    QCOMPARE(m_model->allEvents().size(), 1);
    // The reopened store holds the same incident.
    QCOMPARE(m_model->allEvents().first().uuid, event.uuid);
}

void TestAppModel::unmendableSaveFailureIsToldOnce_data()
{
    QTest::addColumn<bool>("tableChanged");
    QTest::newRow("another connection holds the lock") << false;
    QTest::newRow("table gained a NOT NULL column") << true;
}

void TestAppModel::unmendableSaveFailureIsToldOnce()
{
    QFETCH(bool, tableChanged);
    const QString path = m_model->store().path();
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
    const auto closeOther = qScopeGuard([&] { sqlite3_close(other); });
    if (tableChanged) {
        // The model is gone before the table is rebuilt.
        m_model.reset();
        // Rebuilds VorpEvent with an extra mood column that is NOT NULL, which the model's saves
        // do not fill.
        const char *sql = "ALTER TABLE VorpEvent RENAME TO Old; CREATE TABLE VorpEvent (uuid TEXT NOT NULL, "
                          "timestamp REAL NOT NULL, appName TEXT, bundleIdentifier TEXT, triggerKey TEXT, "
                          "note TEXT, sourceRaw TEXT NOT NULL, mood TEXT NOT NULL); DROP TABLE Old;";
        QCOMPARE(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // A new model over the changed table.
        makeModel();
    } else {
        m_model->store().setBusyTimeout(10);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    QSignalSpy told(m_model.get(), &AppModel::storeUnwritable);
    for (int i = 0; i < 3; ++i)
        m_model->log(EventSource::menuBar, AppContext{});
    // All three are still held and shown.
    QCOMPARE(m_model->allEvents().size(), 3);
    QVERIFY(m_model->store().hasPendingChanges());
    // A flush asked for fails in both cases.
    QVERIFY(!m_model->flushPendingChanges());
    // The changed table is told once for all failures; the held lock is not told at all.
    QCOMPARE(told.count(), tableChanged ? 1 : 0);
    if (tableChanged) {
        // The signal carries the store path and the error text.
        QCOMPARE(told.at(0).at(0).toString(), path);
        QVERIFY2(told.at(0).at(1).toString().contains(QStringLiteral("NOT NULL")),
                 qPrintable(told.at(0).at(1).toString()));
    }
}

void TestAppModel::unsavedChangesAreCountedAndTold_data()
{
    // With one incident saved before the disk filled up: l logs one, f files the last logged one,
    // e files the saved one, d deletes the last logged one (else the saved one).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("outlook");
    // Filing an unsaved incident adds no change (three, not four), an edit to a saved incident
    // turns the wording into changes, and logging then deleting leaves nothing.
    QTest::newRow("one incident") << "l" << 1 << "1 incident"
                                  << "1 incident isn't saved yet: the disk is full."
                                  << "Grumblix keeps it while it runs and saves it once there is room.";
    QTest::newRow("three incidents, one filed")
        << "llfl" << 3 << "3 incidents"
        << "3 incidents aren't saved yet: the disk is full."
        << "Grumblix keeps them while it runs and saves them once there is room.";
    QTest::newRow("an incident and an edit")
        << "le" << 2 << "2 changes"
        << "2 changes aren't saved yet: the disk is full."
        << "Grumblix keeps them while it runs and saves them once there is room.";
    QTest::newRow("a deletion") << "d" << 1 << "1 change"
                                << "1 change isn't saved yet: the disk is full."
                                << "Grumblix keeps it while it runs and saves it once there is room.";
    QTest::newRow("an incident logged and deleted again") << "ld" << 0 << ""
                                                          << ""
                                                          << "";
}

void TestAppModel::unsavedChangesAreCountedAndTold()
{
    QFETCH(QString, steps);
    QFETCH(int, count);
    QFETCH(QString, amount);
    QFETCH(QString, summary);
    QFETCH(QString, outlook);
    FullDisk disk;
    makeModel();
    // No try of its own in between: what is told comes from the saves the steps make.
    m_model->setSaveRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
    // Saved before the disk fills, for the e and d steps.
    seed(m_now.addSecs(-600));
    const VorpEvent saved = m_model->allEvents().first();

    disk.setFull(true);
    std::optional<VorpEvent> last;
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'l':
            last = m_model->log(EventSource::menuBar, AppContext{});
            break;
        case 'f':
            // f is only used after an l, so last is set.
            m_model->setTrigger(QStringLiteral("email"), *last);
            break;
        case 'e':
            m_model->setTrigger(QStringLiteral("build"), saved);
            break;
        case 'd':
            // Deleting the last logged incident clears last, so a second d would delete the saved
            // one.
            m_model->deleteEvent(last ? *last : saved);
            last.reset();
            break;
        }
    }
    QCOMPARE(m_model->unsavedChanges(), count);
    QCOMPARE(m_model->unsavedAmount(), amount);
    QCOMPARE(m_model->unsavedSummary(), summary);
    QCOMPARE(m_model->unsavedOutlook(), outlook);
    // The notice is the summary and the outlook joined by a space, or empty.
    QCOMPARE(m_model->unsavedNotice(), count ? summary + QLatin1Char(' ') + outlook : QString());
    QCOMPARE(m_model->unsavedReason(), count ? QStringLiteral("the disk is full") : QString());

    // Room again: the next save writes them all and the notice goes.
    QSignalSpy changed(m_model.get(), &AppModel::unsavedChangesChanged);
    const EventSnapshot shown = m_model->allEvents();
    disk.setFull(false);
    QVERIFY(m_model->flushPendingChanges());
    QCOMPARE(m_model->unsavedChanges(), 0);
    QVERIFY(m_model->unsavedNotice().isEmpty());
    // One emission when there was something unsaved, none otherwise.
    QCOMPARE(changed.count(), count ? 1 : 0);
    // The reopened store shows what the model showed before, trigger keys included.
    makeModel();
    QCOMPARE(m_model->allEvents().size(), shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        QCOMPARE(m_model->allEvents().at(i).triggerKey, shown.at(i).triggerKey);
}

void TestAppModel::unsavedNoticeStaysQuietWhileSavesFail()
{
    FullDisk disk;
    makeModel();
    // Tries every 10 ms, so many fail quickly.
    m_model->setSaveRetryDelays(std::chrono::milliseconds(10), std::chrono::milliseconds(10));
    QSignalSpy changed(m_model.get(), &AppModel::unsavedChangesChanged);
    QSignalSpy unwritable(m_model.get(), &AppModel::storeUnwritable);
    disk.setFull(true);
    m_fakes->journal.calls.clear();
    log(1, m_now);
    // The first failed change emits once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_model->unsavedChanges(), 1);

    // Tries keep failing, by themselves and on request: the notice stays as it is, told once.
    const int refused = disk.refusedWrites();
    // Waits until more than three further writes have been refused.
    QTRY_VERIFY(disk.refusedWrites() > refused + 3);
    QVERIFY(!m_model->flushPendingChanges());
    // Failed tries, timed or asked for, emit nothing more.
    QCOMPARE(changed.count(), 1);
    log(1, m_now);
    // A new unsaved change emits again.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(m_model->unsavedSummary(), QStringLiteral("2 incidents aren't saved yet: the disk is full."));
    // Nothing pops up: no message, no notification; the presses were answered as usual.
    QCOMPARE(unwritable.count(), 0);
    QVERIFY(m_fakes->journal.notices.isEmpty());
    // Both presses still played their sound.
    QCOMPARE(m_fakes->journal.calls.count(QStringLiteral("play")), 2);
}

void TestAppModel::pendingChangesAreSavedOnceThereIsRoom()
{
    FullDisk disk;
    makeModel();
    // First wait 20 ms, longest 80 ms.
    m_model->setSaveRetryDelays(std::chrono::milliseconds(20), std::chrono::milliseconds(80));
    // No try is scheduled before anything has failed.
    QCOMPARE(m_model->saveRetryDelay(), std::nullopt);
    // The wait set after each failed save (the model hears of the failure first).
    QList<qint64> waits;
    QObject listening; // the connections end with the test
    const auto listen = [&] {
        connect(&m_model->store(), &Store::saveFailed, &listening,
                [&] { waits << (m_model->saveRetryDelay() ? m_model->saveRetryDelay()->count() : -1); });
    };
    listen();
    disk.setFull(true);
    const VorpEvent event = m_model->log(EventSource::url, AppContext{}, std::nullopt, QStringLiteral("x"));
    // The first failure schedules the first wait.
    QCOMPARE(waits, QList<qint64>{20});
    // Each failed try waits twice as long for the next, up to the longest wait.
    QTRY_VERIFY(waits.size() >= 5);
    // 20, then 40, then 80, where doubling stops at the longest wait.
    QCOMPARE(waits.mid(0, 5), (QList<qint64>{20, 40, 80, 80, 80}));
    QCOMPARE(m_model->unsavedChanges(), 1);

    // Space comes back: the next try saves with nothing else logged, and the tries stop.
    disk.setFull(false);
    // The next timed try saves without any further log.
    QTRY_COMPARE(m_model->unsavedChanges(), 0);
    // No try is left scheduled once saved.
    QCOMPARE(m_model->saveRetryDelay(), std::nullopt);
    QVERIFY(!m_model->store().hasPendingChanges());
    makeModel();
    QCOMPARE(m_model->allEvents().size(), 1);
    QCOMPARE(m_model->allEvents().first().uuid, event.uuid);
    // The note is saved along with the incident.
    QCOMPARE(m_model->allEvents().first().note, std::optional<QString>(QStringLiteral("x")));

    // A later failure starts from the first wait again.
    waits.clear();
    // The model was rebuilt above, so its delays are set again.
    m_model->setSaveRetryDelays(std::chrono::milliseconds(20), std::chrono::milliseconds(80));
    // Connects to the new model's store.
    listen();
    disk.setFull(true);
    m_model->log(EventSource::menuBar, AppContext{});
    QTRY_VERIFY(waits.size() >= 2);
    disk.setFull(false);
    QTRY_COMPARE(m_model->unsavedChanges(), 0);
    disk.setFull(true);
    // The first failure after a success.
    m_model->log(EventSource::menuBar, AppContext{});
    // The wait starts again at 20 ms, not at the 80 reached before.
    QCOMPARE(waits.last(), 20);
}

void TestAppModel::retriesFollowTheCause_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("retried");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("outlook");
    QTest::addColumn<QString>("until"); // when they will be saved
    // Disk and lock rows expect a try to be scheduled and an outlook that promises the save.
    QTest::newRow("full disk") << "disk" << true << "1 incident isn't saved yet: the disk is full."
                               << "Grumblix keeps it while it runs and saves it once there is room."
                               << "once there is room";
    QTest::newRow("another connection holds the lock")
        << "lock" << true << "1 incident isn't saved yet: another program is holding the store."
        << "Grumblix keeps it while it runs and saves it once the store is free."
        << "once the store is free";
    // No later try can save it: nothing promises that one will.
    QTest::newRow("table gained a NOT NULL column")
        << "table" << false
        << "1 incident isn't saved yet: saving failed with “NOT NULL constraint failed: VorpEvent.mood”."
        << "Grumblix keeps it while it runs."
        << "";
}

void TestAppModel::retriesFollowTheCause()
{
    QFETCH(QString, obstacle);
    QFETCH(bool, retried);
    QFETCH(QString, summary);
    QFETCH(QString, outlook);
    QFETCH(QString, until);
    FullDisk disk;
    const QString path = m_model->store().path();
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
    const auto closeOther = qScopeGuard([&] { sqlite3_close(other); });
    // Closed before the table is rebuilt for the table row.
    m_model.reset();
    if (obstacle == QLatin1String("table")) {
        const char *sql = "ALTER TABLE VorpEvent RENAME TO Old; CREATE TABLE VorpEvent (uuid TEXT NOT NULL, "
                          "timestamp REAL NOT NULL, appName TEXT, bundleIdentifier TEXT, triggerKey TEXT, "
                          "note TEXT, sourceRaw TEXT NOT NULL, mood TEXT NOT NULL); DROP TABLE Old;";
        QCOMPARE(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    makeModel();
    // An hour between tries, so none runs during the check.
    m_model->setSaveRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
    // A short busy timeout makes the lock row fail quickly.
    m_model->store().setBusyTimeout(10);
    if (obstacle == QLatin1String("lock"))
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Only the disk row fills the disk.
    disk.setFull(obstacle == QLatin1String("disk"));

    m_model->log(EventSource::menuBar, AppContext{});
    QCOMPARE(m_model->unsavedSummary(), summary);
    QCOMPARE(m_model->unsavedOutlook(), outlook);
    QCOMPARE(m_model->unsavedUntil(), until);
    // A try is scheduled only for the obstacles that a later try can get past.
    QCOMPARE(m_model->saveRetryDelay().has_value(), retried);
}

void TestAppModel::aRowWrittenBehindTheModelsBackIsNeverReplaced()
{
    m_model->log(EventSource::menuBar, AppContext{});
    const QString path = m_model->store().path();
    // The id the model will give its next incident.
    const qint64 next = m_model->allEvents().last().id + 1;
    // Another program (the writer lock is only advisory) takes the id of the next incident.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
    // Inserts a row at that rowid from another connection.
    const QByteArray sql = "INSERT INTO VorpEvent (rowid, uuid, timestamp, note, sourceRaw) VALUES (" +
                           QByteArray::number(next) +
                           ", 'c0ffee00-0000-4000-8000-0000000000ff', 1, 'theirs', 'url')";
    QCOMPARE(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    QSignalSpy told(m_model.get(), &AppModel::storeUnwritable);
    const VorpEvent mine =
        m_model->log(EventSource::menuBar, AppContext{}, std::nullopt, QStringLiteral("mine"));
    // The model still gives its incident that id.
    QCOMPARE(mine.id, next);
    // The save fails on the unique constraint and is told once.
    QCOMPARE(told.count(), 1);
    QVERIFY2(told.at(0).at(1).toString().contains(QLatin1String("UNIQUE constraint failed")),
             qPrintable(told.at(0).at(1).toString()));
    // The incident is kept unsaved, with no try scheduled.
    QCOMPARE(m_model->unsavedChanges(), 1);
    QCOMPARE(m_model->saveRetryDelay(), std::nullopt);
    // The other program's row keeps its note.
    QCOMPARE(StoredRecords::event(path, next)->note, std::optional(QStringLiteral("theirs")));
}

void TestAppModel::freshStoreAndItsFoldersArePrivate()
{
    QTemporaryDir dir;
    // The usual umask, under which new files would be readable by everyone.
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    // None of these folders exists yet.
    const QString data = dir.filePath(QStringLiteral("home/.local/share"));
    const QString path = data + QStringLiteral("/Grumblix/Grumblix.store");
    QString error;
    // Opening creates the folders and the store.
    auto store = AppModel::openStore(path, &error);
    QVERIFY2(store, qPrintable(error));
    VorpEvent event =
        VorpEvent::make(QDateTime::fromSecsSinceEpoch(1'800'000'000), {}, {}, {}, {}, EventSource::menuBar);
    store->insert(event);
    // Saving makes the journal files beside the store.
    QVERIFY(store->save());
    const auto mode = [](const QString &file) { return QFileInfo(file).permissions() & 0x7777; };
    const auto file = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const auto folder = file | QFile::ExeOwner | QFile::ExeUser;
    // Each folder the open made is for the owner only.
    for (const QString &made :
         {dir.filePath(QStringLiteral("home")), data, data + QStringLiteral("/Grumblix")})
        QCOMPARE(mode(made), folder);
    // The store, its -wal and its -shm files are read and write for the owner only.
    for (const char *suffix : {"", "-wal", "-shm"})
        QCOMPARE(mode(path + QLatin1String(suffix)), file);
    // A folder that was there keeps the mode it had.
    const auto before = mode(dir.path());
    // A store opened in a folder that already exists.
    QVERIFY(AppModel::openStore(dir.filePath(QStringLiteral("other.store")), &error));
    QCOMPARE(mode(dir.path()), before);
}

// Runs the cases with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAppModel)
// Another program changed the store's files: the log that met it is saved all the same, the user is
// told once what happened (a line for the Data card and a desktop notice) and the views count
// again when the store read in another file.
void TestAppModel::whatTheStoreMendedIsToldOnce_data()
{
    // %1 stands for the store path, filled in by the test.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("incidents"); // after the log
    // Removing the journal still keeps all three incidents: two logged and the last one.
    QTest::newRow("journal removed") << "wal"
                                     << "At 15:00 another program removed the journal beside %1. Grumblix "
                                        "moved all it held into the store and began a new journal: nothing "
                                        "was lost."
                                     << 3;
    // The copy holds only the first log; with the last one that makes two.
    QTest::newRow("a copy restored")
        << "copy"
        << "At 15:00 another file took the place of %1, a restored copy perhaps. Grumblix read it in and "
           "keeps what you log in it from now on, with the 1 change made since added to it."
        << 2;
    // Rewritten from the three incidents the model holds.
    QTest::newRow("store removed")
        << "store"
        << "At 15:00 %1 had been removed or emptied. Grumblix wrote it anew with the "
           "3 incidents it holds."
        << 3;
}

void TestAppModel::whatTheStoreMendedIsToldOnce()
{
    QFETCH(QString, change);
    QFETCH(QString, told);
    QFETCH(int, incidents);
    // The time is put in the locale's short format, as the model writes it.
    told.replace(QStringLiteral("At 15:00"),
                 QStringLiteral("At ") + QLocale().toString(QTime(15, 0), QLocale::ShortFormat));
    m_model->bootstrap({QStringLiteral("grumblix")});
    const QString path = m_model->store().path();
    log(1, m_now);
    // Moves the journal into the store file, so the copy holds the first log.
    QVERIFY(m_model->store().checkpoint());
    const QString copy = m_dir->filePath(QStringLiteral("copy.store"));
    QVERIFY(QFile::copy(path, copy));
    // A second log, in the journal and not in the copy.
    log(1, m_now);
    if (change == QLatin1String("wal"))
        QVERIFY(QFile::remove(path + QStringLiteral("-wal")));
    else if (change == QLatin1String("store"))
        QVERIFY(QFile::remove(path));
    else
        QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
    // Cleared so only the notice about the change is counted.
    m_fakes->journal.notices.clear();
    QSignalSpy toldChanged(m_model.get(), &AppModel::storeNoticesChanged);
    const int tick = m_model->logTick();

    // The log that meets the changed files.
    const VorpEvent logged =
        m_model->log(EventSource::url, AppContext{}, std::nullopt, QStringLiteral("last"));
    QCOMPARE(m_model->allEvents().size(), incidents);
    // The file on disk holds as many incidents as the model shows.
    QCOMPARE(StoredRecords::events(path).size(), incidents);
    // The last log is stored with its note.
    QCOMPARE(m_model->store().event(logged.id)->note, std::optional(QStringLiteral("last")));
    QCOMPARE(m_model->storeNotices(), QStringList{told.arg(path)});
    // The notice list changes once.
    QCOMPARE(toldChanged.count(), 1);
    QCOMPARE(m_fakes->journal.notices.size(), 1);
    QCOMPARE(m_fakes->journal.notices.first(),
             std::pair(QStringLiteral("Grumblix mended its store"), told.arg(path)));
    // A tick, so views count again from what was read in.
    QVERIFY(m_model->logTick() > tick);

    // Another log tells nothing new.
    log(1, m_now);
    QCOMPARE(m_model->storeNotices().size(), 1);
    QCOMPARE(m_fakes->journal.notices.size(), 1);
}

// Logged while the store reads its incidents, each press is judged once they are in, by the count
// it made then: the fifth today after a best earlier day of five is the record, not the last one
// nor the first ones, which would count only what was logged meanwhile.
void TestAppModel::checksAfterLogsWhileTheStoreIsReadCountEveryIncident()
{
    // Five incidents three days back: a best earlier day of five.
    for (int i = 0; i < 5; ++i)
        seed(m_now.addDays(-3).addSecs(i * 60));
    // Three incidents within the last hour today.
    for (int i = 0; i < 3; ++i)
        seed(m_now.addSecs(-3600 + i * 60));
    m_prefs->setSeenAchievements({});
    // The incidents are read in the background.
    reopenReading();
    m_model->bootstrap({});
    // Four presses ten seconds apart during the read; the third makes 3 + 3 = 6 today, the first
    // above five.
    for (int i = 0; i < 4; ++i) {
        m_now = m_now.addSecs(10);
        m_model->log(EventSource::shortcut);
    }
    // Nothing judged yet, nor the notices' own checks started.
    QVERIFY(m_model->isLoading());
    QVERIFY(m_fakes->journal.notices.isEmpty());
    // The notices' checks wait for the read too.
    QVERIFY(!m_fakes->journal.calls.contains(QStringLiteral("startNotices")));
    // Only the four pressed so far are shown.
    QCOMPARE(m_model->allEvents().size(), 4);

    QSignalSpy loaded(m_model.get(), &AppModel::loaded);
    // Waits for the read to finish.
    QVERIFY(loaded.wait(60'000));
    // 5 + 3 + 4 = 12 incidents in all.
    QCOMPARE(m_model->allEvents().size(), 12);
    QCOMPARE(m_fakes->journal.notices.size(), 1);
    // The notice counts six, the total at the third press.
    QCOMPARE(m_fakes->journal.notices.first().second,
             QStringLiteral("Congratulations? You just broke your daily record: 6 today."));
    QVERIFY(m_fakes->journal.calls.contains(QStringLiteral("startNotices")));
    // Saved with the incidents read, in the order they were logged.
    const QList<VorpEvent> stored = StoredRecords::events(m_model->store().path());
    QCOMPARE(stored.size(), 12);
    // The presses follow the read incidents: the last is number 12, at the last press's time.
    QCOMPARE(stored.last().id, 12);
    QCOMPARE(stored.last().timestamp, m_now);
}

void TestAppModel::startStepsThatCountIncidentsWaitForThem_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("the first run's achievement baseline") << "baseline";
    QTest::newRow("demo data asked for") << "demo";
}

void TestAppModel::startStepsThatCountIncidentsWaitForThem()
{
    QFETCH(QString, step);
    // A history that unlocks achievements, read in the background at the next start.
    for (int day = 0; day < 10; ++day) {
        // Ten earlier days of six incidents, an hour apart: sixty in all.
        for (int i = 0; i < 6; ++i)
            seed(m_now.addDays(-day - 1).addSecs(i * 600));
    }
    // No seen list: this start counts as a first run.
    m_prefs->remove(PrefKey::seenAchievements);
    reopenReading();
    // --demo after an empty program name.
    m_model->bootstrap(step == QLatin1String("demo") ? QStringList{QString(), QStringLiteral("--demo")}
                                                     : QStringList{});
    // The read is still under way when bootstrap returns.
    QVERIFY(m_model->isLoading());
    QSignalSpy loaded(m_model.get(), &AppModel::loaded);
    QVERIFY(loaded.wait(60'000));
    // Lets the steps deferred until the read is done run.
    QCoreApplication::processEvents();

    if (step == QLatin1String("baseline")) {
        // What the history unlocks counts as seen, and nothing of it is announced.
        QStringList unlocked;
        // An achievement is unlocked when its progress reaches its target.
        for (const Achievement &achievement : m_model->achievements()) {
            if (achievement.progress >= achievement.target)
                unlocked << achievement.id;
        }
        QVERIFY(!unlocked.isEmpty());
        QStringList seen = m_prefs->seenAchievements();
        seen.sort();
        unlocked.sort();
        // The seen list holds exactly what the history unlocks.
        QCOMPARE(seen, unlocked);
        QVERIFY(!m_model->freshAchievement());
    } else {
        // The store holds incidents: no demo data.
        QCOMPARE(m_model->allEvents().size(), 60);
        for (const VorpEvent &event : m_model->allEvents())
            QVERIFY(event.sourceRaw != QLatin1String("demo"));
    }
}

#include "tst_appmodel.moc"
