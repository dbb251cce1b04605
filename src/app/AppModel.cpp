/*
 * Ties a store of incidents and triggers to the user's prefs and to optional desktop services
 * (status item, toast, notices, hot key, sound, frontmost app). While the store is still reading
 * its incidents, any step that needs all of them is queued through whenLoaded and run in order
 * once Store::loaded fires. Logging, editing and deleting write to the store and save at once,
 * then move the status badge and the log tick, which views follow to count again. Achievement and
 * record checks run a turn later, or after loading. Store mends and unsaved-change state become
 * notices, and settleSince and closeStore decide what becomes of unsaved incidents at the end.
 */
#include "AppModel.h"

#include "app/DashboardWindow.h"
#include "app/FrontmostApp.h"
#include "app/GlobalHotKey.h"
#include "app/LaunchArguments.h"
#include "app/NoticeSender.h"
#include "app/PressSound.h"
#include "app/StatusItem.h"
#include "app/StoreNotice.h"
#include "app/Toast.h"
#include "app/UnsavedChanges.h"
#include "app/UrlCommand.h"
#include "models/BaseFolders.h"
#include "models/Calendar.h"
#include "models/CalendarKeys.h"
#include "models/CsvExport.h"
#include "models/DemoData.h"
#include "models/Prefs.h"
#include "models/PrivateFiles.h"
#include "models/Store.h"
#include "services/AchievementTracker.h"
#include "services/Analytics.h"
#include "services/DayWatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTimer>
#include <QUuid>
#include <algorithm>

// openStore may return null; the delegated constructor then builds no tracker and no
// UnsavedChanges, isValid reports false, and errorMessage holds the store's reason.
AppModel::AppModel(const QString &storePath, Prefs &prefs, QString *errorMessage, QObject *parent)
    : AppModel(openStore(storePath, errorMessage), prefs, parent)
{
}

// The DayWatcher asks through a lambda that calls now(), so a clock set later with setClock
// reaches it too.
AppModel::AppModel(std::unique_ptr<Store> store, Prefs &prefs, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_prefs(prefs),
      m_clock([] { return QDateTime::currentDateTime(); }), m_timeZone(QTimeZone::systemTimeZone()),
      m_days(new DayWatcher([this] { return now(); }, m_timeZone, this))
{
    m_shortcut = Shortcut::load(m_prefs);
    // Everything tied to the store is made only when there is one; the unsaved accessors below
    // fall back to empty values without it.
    if (m_store) {
        m_tracker = std::make_unique<AchievementTracker>(*m_store);
        m_unsaved = new UnsavedChanges(*m_store, this);
        connect(m_unsaved, &UnsavedChanges::toldChanged, this, &AppModel::unsavedChangesChanged);
        connect(m_unsaved, &UnsavedChanges::unwritable, this, &AppModel::storeUnwritable);
        connect(m_unsaved, &UnsavedChanges::writable, this, &AppModel::storeWritable);
        // What the store mended as it opened, and what it mends while it runs.
        for (const Store::Mend &mend : m_store->mends())
            storeMended(mend, std::nullopt);
        // Mends that happen while running carry the time of day, so storeMended sends them at
        // once; those found on opening get no time and wait in m_untoldNotices for bootstrap.
        connect(m_store.get(), &Store::mended, this,
                [this](const Store::Mend &mend) { storeMended(mend, now().toTimeZone(m_timeZone).time()); });
        connect(m_store.get(), &Store::loaded, this, &AppModel::storeLoaded);
        connect(m_store.get(), &Store::loadFailed, this, &AppModel::loadFailed);
        // The first log's checks then find their counts made.
        whenLoaded([this] { m_tracker->prepare(m_timeZone, now(), this); });
    }
    // The badge shows today's count, so a new day changes it even with no new incident.
    connect(m_days, &DayWatcher::dayChanged, this, [this] {
        refreshStatusTitle();
        Q_EMIT dayChanged();
    });
}

// The error text is copied out only when the open failed and the caller gave somewhere to put it.
std::unique_ptr<Store> AppModel::openStore(const QString &storePath, QString *errorMessage, StoreLock lock,
                                           Store::Loading loading)
{
    // A folder that cannot be made, or one of another user's, is left to the store open to report.
    PrivateFiles::makeFolder(QFileInfo(storePath).absolutePath());
    QString error;
    auto store = Store::open(storePath, &error, std::move(lock), loading);
    if (!store && errorMessage)
        *errorMessage = error;
    return store;
}

AppModel::~AppModel() = default;

QString AppModel::defaultStorePath()
{
    const QString data = QFile::decodeName(BaseFolders::dataHome().c_str());
    return data + QStringLiteral("/Grumblix/Grumblix.store");
}

bool AppModel::isValid() const
{
    return m_store != nullptr;
}

bool AppModel::isLoading() const
{
    return m_store && m_store->isLoading();
}

// Steps run at once when there is no store or loading is over; otherwise they queue and run in the
// order they were added.
void AppModel::whenLoaded(std::function<void()> step)
{
    if (isLoading())
        m_whenLoaded.append(std::move(step));
    else
        step();
}

// The queue is swapped out before it runs, so a step that calls whenLoaded again sees loading
// finished and runs at once instead of being added to a list that is being walked.
void AppModel::storeLoaded()
{
    // Every view counts again once, the badge with them; then what waited, in the order it came.
    refreshStatusTitle();
    advanceLogTick();
    Q_EMIT loaded();
    const QList<std::function<void()>> waiting = std::exchange(m_whenLoaded, {});
    for (const std::function<void()> &step : waiting)
        step();
}

void AppModel::setServices(AppServices services)
{
    m_services = std::move(services);
}

// now() and the DayWatcher both read through m_clock, so one call moves both.
void AppModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime AppModel::now() const
{
    return m_clock();
}

// The tracker was prepared with the zone in force at load time; only the DayWatcher and later
// calls here see the new one.
void AppModel::setTimeZone(const QTimeZone &zone)
{
    m_timeZone = zone;
    m_days->setTimeZone(zone);
}

DayWatcher &AppModel::days()
{
    return *m_days;
}

QTimeZone AppModel::timeZone() const
{
    return m_timeZone;
}

void AppModel::setAnnouncementDuration(std::chrono::milliseconds duration)
{
    m_announcementDuration = duration;
}

Store &AppModel::store()
{
    return *m_store;
}

Prefs &AppModel::prefs()
{
    return m_prefs;
}

DashboardTab AppModel::dashboardTab() const
{
    return m_dashboardTab;
}

void AppModel::setDashboardTab(DashboardTab tab)
{
    m_dashboardTab = tab;
    Q_EMIT dashboardTabChanged();
}

Shortcut AppModel::shortcut() const
{
    return m_shortcut;
}

// Only the wish is stored here; registering it with the hot key service happens elsewhere.
void AppModel::setShortcut(const Shortcut &shortcut)
{
    m_shortcut = shortcut;
    // A new wish: nothing is known of how the desktop binds it yet.
    m_boundShortcutDescription.clear();
    Q_EMIT shortcutChanged();
}

// The desktop's own description wins; when it yields no caps, for instance right after setShortcut
// cleared it, the caps are the shortcut's modifier symbols followed by its key label.
QStringList AppModel::shortcutKeyCaps() const
{
    const QStringList bound = Shortcut::capsFromDescription(m_boundShortcutDescription);
    return bound.isEmpty() ? m_shortcut.modifierSymbols() << m_shortcut.keyLabel : bound;
}

// Emits only on a real change, so repeated reports from the desktop cause no redraws.
void AppModel::setBoundShortcutDescription(const QString &description)
{
    if (m_boundShortcutDescription == description)
        return;
    m_boundShortcutDescription = description;
    Q_EMIT shortcutChanged();
}

bool AppModel::hotKeyRegistered() const
{
    return m_hotKeyRegistered;
}

void AppModel::setHotKeyRegistered(bool registered)
{
    m_hotKeyRegistered = registered;
    Q_EMIT hotKeyRegisteredChanged();
}

const Achievement *AppModel::freshAchievement() const
{
    return m_freshAchievement.get();
}

int AppModel::logTick() const
{
    return m_logTick;
}

StatusItem *AppModel::statusItem() const
{
    return m_services.statusItem;
}

Toast *AppModel::hud() const
{
    return m_services.toast;
}

DashboardWindow *AppModel::windows() const
{
    return m_services.dashboardWindow;
}

// The status panel is closed first, so it does not stay open over the dashboard.
void AppModel::showDashboard()
{
    if (statusItem())
        statusItem()->closePanel();
    if (windows())
        windows()->showDashboard();
}

void AppModel::requestNotificationPermission()
{
    if (m_services.notices)
        m_services.notices->requestAuthorization();
}

// Triggers are seeded before anything can log. The hot key handler holds a QPointer, so a press
// after the model is gone does nothing. Notices from opening are sent once the notice service
// exists, and the list is cleared even without one. Launch arguments are applied last, when
// everything they open is ready.
void AppModel::bootstrap(const QStringList &arguments)
{
    seedTriggersIfNeeded();
    if (m_services.frontmostApp)
        m_services.frontmostApp->start();
    if (m_services.sound)
        m_services.sound->warmUp();
    refreshStatusTitle();
    if (m_services.hotKey) {
        m_services.hotKey->setHandler([model = QPointer<AppModel>(this)] {
            if (model)
                model->logFromShortcut();
        });
        setHotKeyRegistered(m_services.hotKey->registerShortcut(m_shortcut));
    }
    // On a first run everything already unlocked is marked seen, so nothing old gets announced.
    if (!m_prefs.hasSeenAchievements())
        markAchievementsSeen();
    if (m_services.notices) {
        // Its first checks count this week's incidents and look for a calm day.
        whenLoaded([notices = m_services.notices] { notices->start(); });
        for (const QString &notice : std::as_const(m_untoldNotices))
            m_services.notices->send(StoreNotice::title(), notice);
    }
    m_untoldNotices.clear();
    m_days->start();

    const LaunchArguments launch = LaunchArguments::parse(arguments);
    if (launch.demo)
        addDemoDataIfEmpty();
    if (launch.tab)
        setDashboardTab(*launch.tab);
    if (!m_prefs.hasOnboarded() || launch.dashboard)
        showDashboard();
    if (launch.panel && statusItem())
        statusItem()->openPanel();
}

// Builtins whose key is already stored are skipped and the rest get their catalogue index as sort
// order: with items 0 and 2 already stored, only item 1 is inserted, with order 1. The store is
// saved even when nothing was added.
void AppModel::seedTriggersIfNeeded()
{
    QSet<QString> keys;
    for (const Trigger &trigger : m_store->triggers())
        keys.insert(trigger.key);
    const auto &catalogue = Trigger::defaults();
    for (int position = 0; position < catalogue.size(); ++position) {
        const Trigger::Builtin &builtin = catalogue.at(position);
        const QString key = QString::fromUtf8(builtin.key);
        if (keys.contains(key))
            continue;
        Trigger trigger = Trigger::make(key, QString::fromUtf8(builtin.name),
                                        QString::fromUtf8(builtin.emoji), position, true);
        m_store->insert(trigger);
    }
    m_store->save();
}

// Without a given app, the frontmost service's current context is used; with neither, an empty
// AppContext goes in. The event is read back after the save, so the id passed on is the stored
// one.
VorpEvent AppModel::log(EventSource source, std::optional<AppContext> app, std::optional<QString> triggerKey,
                        std::optional<QString> note)
{
    if (!app && m_services.frontmostApp)
        app = m_services.frontmostApp->currentContext();
    const AppContext context = app.value_or(AppContext{});
    VorpEvent event = VorpEvent::make(now(), context.name, context.bundleID, std::move(triggerKey),
                                      std::move(note), source);
    m_store->insert(event);
    m_store->save();
    // A copy of the store read in by this save may have given the incident another id.
    if (const std::optional<VorpEvent> stored = m_store->event(event))
        event = *stored;

    if (m_services.sound)
        m_services.sound->play();
    if (statusItem())
        statusItem()->flash();
    advanceLogTick();
    refreshStatusTitle();
    // The record check runs a turn later; it judges this log by the count this log made, so
    // several logs in one turn (URLs opened together) cannot jump past the record unnoticed.
    enqueueAchievementCheck(RecordCheck{event.id, event.timestamp, todayCount()});
    return event;
}

void AppModel::logFromShortcut()
{
    const VorpEvent event = log(EventSource::shortcut);
    if (m_prefs.showHUD() && hud())
        hud()->show(event);
}

// The lower_bound needs the snapshot in ascending timestamp order. With incidents at 23:50
// yesterday and at 08:00 and 09:00 today, first lands on 08:00 and the count is 2; anything
// stamped later than now also counts.
int AppModel::todayCount() const
{
    const QDateTime start = now().toTimeZone(m_timeZone).date().startOfDay(m_timeZone);
    const EventSnapshot events = m_store->events();
    const auto first = std::lower_bound(
        events.begin(), events.end(), start,
        [](const VorpEvent &event, const QDateTime &moment) { return event.timestamp < moment; });
    return int(events.end() - first);
}

EventSnapshot AppModel::allEvents() const
{
    return m_store->events();
}

QList<Trigger> AppModel::allTriggers() const
{
    return m_store->triggers();
}

// An incident no longer in the store is left alone, but the save, the tick and an achievement
// check without a record still happen.
void AppModel::setTrigger(const std::optional<QString> &key, const VorpEvent &event)
{
    if (auto stored = m_store->event(event)) {
        stored->triggerKey = key;
        m_store->update(*stored);
    }
    m_store->save();
    advanceLogTick();
    enqueueAchievementCheck(std::nullopt);
}

// Deleting moves the badge but queues no achievement check.
void AppModel::deleteEvent(const VorpEvent &event)
{
    if (const std::optional<VorpEvent> stored = m_store->event(event))
        m_store->removeEvent(stored->id);
    m_store->save();
    advanceLogTick();
    refreshStatusTitle();
}

// The key is "custom-" plus the first eight characters of a new UUID in lower case; the sort order
// is one past the largest, so with no triggers at all it is 1.
void AppModel::addTrigger(const QString &name, const QString &emoji)
{
    int largest = 0;
    for (const Trigger &trigger : m_store->triggers())
        largest = std::max(largest, trigger.sortOrder);
    const QString key =
        QStringLiteral("custom-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    Trigger trigger = Trigger::make(key, name, emoji, largest + 1, false);
    m_store->insert(trigger);
    m_store->save();
}

void AppModel::deleteTrigger(const Trigger &trigger)
{
    // One pass over the incidents: updating them one by one searched the whole list for each.
    m_store->replaceTriggerKey(trigger.key, std::nullopt);
    m_store->removeTrigger(trigger.id);
    m_store->save();
}

// Only triggers whose stored sort order differs are updated, unknown ids are skipped, and one save
// covers them all.
void AppModel::reorderTriggers(const QList<Trigger> &triggers)
{
    for (const Trigger &trigger : triggers) {
        std::optional<Trigger> stored = m_store->trigger(trigger.id);
        if (stored && stored->sortOrder != trigger.sortOrder) {
            stored->sortOrder = trigger.sortOrder;
            m_store->update(*stored);
        }
    }
    m_store->save();
}

void AppModel::setTriggerHidden(const Trigger &trigger, bool hidden)
{
    if (std::optional<Trigger> stored = m_store->trigger(trigger.id)) {
        stored->isHidden = hidden;
        m_store->update(*stored);
    }
    m_store->save();
}

// Triggers stay; clearing the seen list lets achievements be announced again once they are earned
// anew.
void AppModel::eraseEverything()
{
    m_store->removeAllEvents();
    m_store->save();
    m_prefs.setSeenAchievements({});
    advanceLogTick();
    refreshStatusTitle();
}

// Demo incidents unlock achievements, so they are all marked seen and none is announced.
void AppModel::addDemoData()
{
    DemoData::generate(*m_store, allTriggers(), 5, now(), m_timeZone, *QRandomGenerator::system());
    markAchievementsSeen();
    advanceLogTick();
    refreshStatusTitle();
}

// Removes every incident whose source is the demo source's raw value, whoever added it.
void AppModel::removeDemoData()
{
    m_store->removeEventsFrom(rawValue(EventSource::demo));
    m_store->save();
    advanceLogTick();
    refreshStatusTitle();
}

// One export at a time: while one runs, callers get null. Loading is finished first so the
// snapshot holds every incident, and any previous export object is let go before the new one
// starts.
CsvExport *AppModel::startCsvExport(const QString &path)
{
    if (m_csvExport && m_csvExport->isRunning())
        return nullptr;
    // Every incident, not only those logged since the start.
    m_store->finishLoading();
    forgetCsvExport();
    // Both cheap here: the snapshot shares the store's records, and there are few triggers.
    m_csvExport = new CsvExport(path, allEvents(), allTriggers(), this);
    m_csvExport->start();
    return m_csvExport;
}

CsvExport *AppModel::csvExport() const
{
    return m_csvExport;
}

// deleteLater leaves the object to the event loop, so a signal of the export still being delivered
// does not reach a destroyed object.
void AppModel::forgetCsvExport()
{
    if (m_csvExport)
        m_csvExport->deleteLater();
    m_csvExport = nullptr;
}

QList<Achievement> AppModel::achievements() const
{
    return m_tracker->all(m_timeZone, now());
}

QList<Achievement> AppModel::unlockedAchievements()
{
    return m_tracker->unlocked(m_timeZone, now());
}

// The emptiness check waits for loading, since a half-read store could look empty.
void AppModel::addDemoDataIfEmpty()
{
    whenLoaded([this] {
        if (allEvents().isEmpty())
            addDemoData();
    });
}

// Replaces the seen list with exactly what is unlocked now.
void AppModel::markAchievementsSeen()
{
    // What counts as unlocked now is known once every incident is in.
    if (isLoading()) {
        whenLoaded([this] { markAchievementsSeen(); });
        return;
    }
    QStringList ids;
    for (const Achievement &achievement : unlockedAchievements())
        ids << achievement.id;
    m_prefs.setSeenAchievements(ids);
}

// Announces the first unlocked achievement, in the tracker's order, that is missing from the seen
// list, and marks everything unlocked as seen, so two new ones in one check yield a single
// announcement.
void AppModel::checkAchievements()
{
    const QList<Achievement> unlocked = unlockedAchievements();
    const QStringList seenList = m_prefs.seenAchievements();
    QSet<QString> seen(seenList.begin(), seenList.end());
    const auto fresh = std::find_if(unlocked.begin(), unlocked.end(),
                                    [&](const Achievement &a) { return !seen.contains(a.id); });
    if (fresh == unlocked.end())
        return;
    // Everything unlocked now counts as seen; only the first new one is announced.
    for (const Achievement &achievement : unlocked)
        seen.insert(achievement.id);
    m_prefs.setSeenAchievements(QStringList(seen.begin(), seen.end()));

    const auto announced = std::make_shared<const Achievement>(*fresh);
    m_freshAchievement = announced;
    Q_EMIT freshAchievementChanged();
    // The timer clears the announcement only if it is still the one this check made, so an older
    // timer cannot cut a newer announcement short.
    QTimer::singleShot(m_announcementDuration, this, [this, announced] {
        if (m_freshAchievement && *m_freshAchievement == *announced) {
            m_freshAchievement.reset();
            Q_EMIT freshAchievementChanged();
        }
    });
}

// A record is told when record notices are on, the incident still exists, none was told today, the
// previous best is at least 5, and today is exactly one above it: with a best of 7, the log making
// 8 is told; the ninth is stopped by lastRecordDay. A best of 4 reaching 5 is never told.
void AppModel::checkRecord(const RecordCheck &check)
{
    // A log taken back meanwhile broke no record.
    if (!m_prefs.notifyRecord() || !m_store->event(check.eventId))
        return;
    const QDateTime current = check.loggedAt;
    const QString todayKey = dayKey(current, m_timeZone);
    if (m_prefs.lastRecordDay() == todayKey)
        return;

    const int previousBest = m_tracker->previousDailyBest(m_timeZone, current);
    const int today = check.todayCount;
    if (previousBest < 5 || today != previousBest + 1)
        return;
    m_prefs.setLastRecordDay(todayKey);
    if (m_services.notices) {
        m_services.notices->send(
            QStringLiteral("New personal record"),
            QStringLiteral("Congratulations? You just broke your daily record: %1 today.").arg(today));
    }
}

void AppModel::refreshStatusTitle()
{
    if (statusItem())
        statusItem()->updateTitle(todayCount());
}

void AppModel::advanceLogTick()
{
    ++m_logTick;
    Q_EMIT logTickChanged();
}

// Ending at moment plus one millisecond lets an incident stamped exactly at moment count: a log at
// 10:00:00.000 falls in the interval from midnight to 10:00:00.001.
int AppModel::countOnDayUpTo(const QDateTime &moment) const
{
    const Calendar cal(m_timeZone);
    // The moment itself counts: the interval ends just after it.
    return Analytics{m_store->events(), cal, moment}.countIn({cal.startOfDay(moment), moment.addMSecs(1)});
}

// While loading, the count the log saw covered only part of the store, so it is counted again once
// loading ends; otherwise the queued call runs after the current turn, once later logs of the same
// turn are in.
void AppModel::enqueueAchievementCheck(std::optional<RecordCheck> record)
{
    if (isLoading()) {
        // Judged once every incident is in: the count this log made is then the day's incidents
        // up to its moment.
        m_whenLoaded.append([this, record]() mutable {
            if (record)
                record->todayCount = countOnDayUpTo(record->loggedAt);
            checkAchievements();
            if (record)
                checkRecord(*record);
        });
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, record] {
            checkAchievements();
            if (record)
                checkRecord(*record);
        },
        Qt::QueuedConnection);
}

// The log takes the last external app from the frontmost service; when that yields nothing, log()
// falls back to the current context.
void AppModel::handle(const QString &url)
{
    const UrlCommand command = UrlCommand::parse(url);
    switch (command.kind) {
    case UrlCommand::Kind::ignore:
        return;
    case UrlCommand::Kind::log: {
        std::optional<AppContext> app;
        if (m_services.frontmostApp)
            app = m_services.frontmostApp->lastExternal();
        const VorpEvent event = log(command.source, app, command.triggerKey, command.note);
        if (m_prefs.showHUD() && hud())
            hud()->show(event);
        return;
    }
    case UrlCommand::Kind::report:
        setDashboardTab(DashboardTab::report);
        showDashboard();
        return;
    case UrlCommand::Kind::dashboard:
        showDashboard();
        return;
    }
}

// Without a store there is nothing unsaved, so each of these gives zero or an empty string.
int AppModel::unsavedChanges() const
{
    return m_unsaved ? m_unsaved->told().count : 0;
}

QString AppModel::unsavedAmount() const
{
    return m_unsaved ? m_unsaved->told().amount : QString();
}

QString AppModel::unsavedReason() const
{
    return m_unsaved ? m_unsaved->told().reason : QString();
}

QString AppModel::unsavedUntil() const
{
    return m_unsaved ? m_unsaved->told().until : QString();
}

QString AppModel::unsavedSummary() const
{
    return m_unsaved ? m_unsaved->told().summary : QString();
}

QString AppModel::unsavedOutlook() const
{
    return m_unsaved ? m_unsaved->told().outlook : QString();
}

QString AppModel::unsavedNotice() const
{
    return m_unsaved ? m_unsaved->told().notice() : QString();
}

QStringList AppModel::storeNotices() const
{
    return m_storeNotices;
}

// Every notice is kept for the views. A timed one is sent now when a notice service exists and is
// otherwise only kept; an untimed one waits for bootstrap to send it.
void AppModel::storeMended(const Store::Mend &mend, const std::optional<QTime> &when)
{
    const QString notice = StoreNotice::text(mend, m_store->path(), when);
    m_storeNotices << notice;
    if (when && m_services.notices)
        m_services.notices->send(StoreNotice::title(), notice);
    else if (!when)
        m_untoldNotices << notice;
    // Another file's records: every view counts again.
    if (mend.kind == Store::Mend::Kind::readIn) {
        advanceLogTick();
        refreshStatusTitle();
    }
    Q_EMIT storeNoticesChanged();
}

void AppModel::setSaveRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    if (m_unsaved)
        m_unsaved->setRetryDelays(first, longest);
}

std::optional<std::chrono::milliseconds> AppModel::saveRetryDelay() const
{
    return m_unsaved ? m_unsaved->retryDelay() : std::nullopt;
}

// True when there is no store or nothing pending; otherwise the save's own result, with its reason
// in error.
bool AppModel::flushPendingChanges(QString *error)
{
    return !m_store || !m_store->hasPendingChanges() || m_store->save(error);
}

// The id the next incident will get, used later as the lower bound for settleSince.
qint64 AppModel::eventMark() const
{
    return m_store->nextEventId();
}

// Loading is finished and a save tried first. A transient disk-full failure keeps the incidents
// for later retries; any other failure withdraws the unsaved ones from mark up to end, recounting
// only when something was removed.
AppModel::Settled AppModel::settleSince(qint64 mark, QString *error, qint64 end)
{
    // Only a save with every incident in says what became of them.
    m_store->finishLoading();
    if (flushPendingChanges(error))
        return Settled::saved;
    // Room comes back, and the tries that follow save them then; no other cause is sure to pass.
    if (m_store->lastSaveFailure() == Store::SaveFailure::transient &&
        m_store->lastSaveCause() == Store::SaveCause::diskFull)
        return Settled::kept;
    if (m_store->removeUnsavedEventsFrom(mark, end) > 0) {
        advanceLogTick();
        refreshStatusTitle();
    }
    return Settled::withdrawn;
}

// Retries stop first so none saves during the close, and signals are blocked so closing emits
// nothing back here. A store that failed to load or is absent yields an empty report; otherwise it
// is saved even with nothing pending and closed, and what stayed pending is turned into the
// report.
UnsavedChanges::Told AppModel::closeStore()
{
    if (!m_store)
        return {};
    m_unsaved->stopRetrying();
    const QSignalBlocker quiet(m_store.get());
    // What was logged while the incidents were read is written with them.
    m_store->finishLoading();
    // A store that could not be read is left as it was: the start ended with that.
    if (!m_store->loadError().isEmpty())
        return {};
    // Also with nothing pending: a store removed meanwhile is written anew before the end.
    m_store->save();
    m_store->close();
    return UnsavedChanges::tell(m_store->pendingChanges(), m_store->lastSaveFailure(),
                                m_store->lastSaveCause(), m_store->lastSaveError());
}
