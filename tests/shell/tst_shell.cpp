/*
 * Drives the `Shell` composition root over fake platform adapters and a temporary folder, as the
 * program does over real ones. `init` gives each test a fresh `FullDisk`, temporary folder and
 * built shell; `cleanup` destroys them in reverse order and puts the application color scheme back
 * to light. Tests make a first launch with `start` and later launches with `handOver`, catch
 * answers in callbacks, then check the model, status item, windows and the store file on disk.
 * Store trouble is staged by filling the disk, by opening a second sqlite3 connection on the same
 * file, or by writing large or damaged stores with `LargeStore`.
 */
#include "app/AppModel.h"
#include "features/dashboard/DashboardView.h"
#include "features/panel/MenuPanelView.h"
#include "models/Prefs.h"
#include "models/Store.h"
#include "platform/Appearance.h"
#include "platform/ColorSchemeSource.h"
#include "platform/DesktopEntries.h"
#include "services/DayWatcher.h"
#include "shell/FloatingPanel.h"
#include "shell/MainMenu.h"
#include "shell/QuitQuestion.h"
#include "shell/Shell.h"
#include "shell/StatusItemController.h"
#include "shell/WindowManager.h"
#include "support/FakeColorScheme.h"
#include "support/FakeNotifier.h"
#include "support/FakePlatform.h"
#include "support/FakeTrayHosts.h"
#include "support/FullDisk.h"
#include "support/LargeStore.h"
#include "support/ShellFixture.h"
#include "support/StoredRecords.h"
#include "support/TestSupport.h"
#include "ui/AppIconCache.h"
#include "ui/FlapCounter.h"
#include "ui/Theme.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// The composition root built over fake platform adapters, as the program builds it over real ones.
class TestShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before `init` builds the first shell.
    void initTestCase() { TestSupport::isolateFolders(); }
    void init();
    void cleanup();

    void buildsTheProgramOverTheGivenFiles();
    void appearancePreferenceDrivesTheTheme();
    void newDayMovesTheBadgeAndTheViewsTogether();
    void modelReachesTheNotifierItWasHanded();
    void applicationIconsComeFromTheDesktopEntries();
    void secondLaunchDoesWhatAFirstLaunchDoes_data();
    void secondLaunchDoesWhatAFirstLaunchDoes();
    void secondLaunchAskingForNothingToShowReopens_data();
    void secondLaunchAskingForNothingToShowReopens();
    void secondLaunchKeepsAnOpenPanel();
    void withoutATrayTheDashboardStandsInForTheIcon_data();
    void withoutATrayTheDashboardStandsInForTheIcon();
    void aLaunchTheDiskCannotTakeIsToldWhatBecomesOfIt();
    void aLaunchTheStoreDoesNotTakeLogsNothing_data();
    void aLaunchTheStoreDoesNotTakeLogsNothing();
    void quitEntriesAskWhileChangesWait_data();
    void quitEntriesAskWhileChangesWait();
    void quitEntriesQuitAtOnceWithNothingWaiting_data();
    void quitEntriesQuitAtOnceWithNothingWaiting();
    void whileTheStoreIsReadLaunchesAreTakenAndAnsweredOnceOnDisk();
    void aStoreThatCannotBeReadEndsTheStartAsBefore();

private:
    // The store is opened over it, so a test can fill the disk.
    std::unique_ptr<FullDisk> m_disk;
    // The folder holds the settings, store and window-state files and the applications folder; a
    // new one is made for each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Shell> m_shell;
    // Points into the platform that `build` hands to the shell, so it is valid only while
    // `m_shell` lives; each `build` sets it again.
    FakeColorScheme *m_scheme = nullptr;
    // Like `m_scheme`, it points at the notifier inside the platform the shell now owns.
    FakeNotifier *m_notifier = nullptr;

    // False when no dashboard window was ever made, as well as when it is hidden.
    bool dashboardShown() const
    {
        return m_shell->windows()->window() && m_shell->windows()->window()->isVisible();
    }
    // The shell over the test's folder, as the program builds it.
    void build();
    static void addQuitEntries();
    // Chooses "Quit Grumblix" from `entry`: the tray menu, the dashboard's menu or its Ctrl+Q.
    void chooseQuit(const QString &entry);
    // What a later launch with `arguments` is told, once it is told.
    HandOver::Reply replyTo(const QStringList &arguments);
};

namespace {

// Where a launch's answer lands; none until it comes.
using Heard = std::shared_ptr<std::optional<HandOver::Reply>>;

// The returned callback keeps its own share of `heard`, so the reply can arrive after the caller's
// scope. A second reply fails the test instead of overwriting the first.
Shell::Answer listen(const Heard &heard)
{
    return [heard](const HandOver::Reply &reply) {
        QVERIFY2(!*heard, "a launch was answered twice");
        *heard = reply;
    };
}

} // namespace

HandOver::Reply TestShell::replyTo(const QStringList &arguments)
{
    const Heard heard = std::make_shared<std::optional<HandOver::Reply>>();
    // The launch is handed over as a later launch would be, with the callback as its only way to
    // answer.
    m_shell->handOver(arguments, listen(heard));
    // No answer in time is returned as unanswered, for the caller to compare.
    (void)QTest::qWaitFor([&] { return heard->has_value(); }, 60'000);
    // A missing reply becomes status `unanswered` with the message "no answer", so the caller's
    // status comparison shows it.
    return heard->value_or(HandOver::Reply{HandOver::Reply::Status::unanswered, QStringLiteral("no answer")});
}

void TestShell::init()
{
    // The disk is made first and reset last, since the store is opened over it.
    m_disk = std::make_unique<FullDisk>();
    m_dir = std::make_unique<QTemporaryDir>();
    // Every test starts from a built but not yet started shell.
    build();
}

void TestShell::build()
{
    Platform platform = TestSupport::fakePlatform();
    auto scheme = std::make_unique<FakeColorScheme>();
    // The raw pointer is kept before ownership moves into the platform, so tests can change the
    // desktop's scheme later.
    m_scheme = scheme.get();
    platform.colorScheme = std::move(scheme);
    // Taken before the platform is moved into the shell.
    m_notifier = &TestSupport::notifierOf(platform);
    // One installed application, whose icon is a file named by its entry.
    const QString applications = m_dir->filePath(QStringLiteral("applications"));
    QDir().mkpath(applications);
    // A solid red 16×16 image, so the icon test can read a red centre pixel.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    QVERIFY(icon.save(m_dir->filePath(QStringLiteral("editor.png"))));
    QFile entry(applications + QStringLiteral("/org.example.Editor.desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    // The entry's `Icon=` line carries the image's absolute path, not an icon theme name.
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\nIcon=" +
                m_dir->filePath(QStringLiteral("editor.png")).toUtf8() + '\n');
    entry.close();
    // The desktop entries read only this one folder, so the editor is the only application they
    // know.
    platform.desktopEntries = std::make_unique<DesktopEntries>(QStringList{applications});
    m_shell = std::make_unique<Shell>();
    // The order is the settings file, then the store, then the window state; none of them exists
    // before the shell makes them.
    const Shell::Locations files{m_dir->filePath(QStringLiteral("config/Grumblix.conf")),
                                 m_dir->filePath(QStringLiteral("data/Grumblix.store")),
                                 m_dir->filePath(QStringLiteral("config/WindowState.conf"))};
    // On failure, the test ends here without a shell to use.
    QVERIFY(m_shell->build(files, std::move(platform)));
    // Set on the built shell before any test calls `start`.
    m_shell->prefs()->setHasOnboarded(true);
}

void TestShell::cleanup()
{
    // The shell goes first, since it still uses the folder and the disk.
    m_shell.reset();
    m_dir.reset();
    m_disk.reset();
    // The application scheme is global state that outlives the shell; resetting it lets the theme
    // test assume light at its start.
    Theme::setApplicationScheme(ColorScheme::Light);
}

void TestShell::buildsTheProgramOverTheGivenFiles()
{
    AppModel &model = *m_shell->model();
    QCOMPARE(m_shell->prefs()->filePath(), m_dir->filePath(QStringLiteral("config/Grumblix.conf")));
    QCOMPARE(model.statusItem(), static_cast<StatusItem *>(m_shell->statusItem()));
    QVERIFY(model.hud());
    QVERIFY(model.windows());
    // The first launch carries one log URL, so exactly one incident should exist afterwards.
    m_shell->start({QStringLiteral("grumblix"), QStringLiteral("grumblix://log?note=hello")});
    // The store file is checked only after `start`.
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("data/Grumblix.store"))));
    QCOMPARE(model.allTriggers().size(), 10);
    QCOMPARE(model.allEvents().size(), 1);
    QCOMPARE(model.allEvents().first().note, std::optional(QStringLiteral("hello")));
    // No hot-key backend on this platform: the model knows the shortcut is not registered.
    QVERIFY(!model.hotKeyRegistered());
}

void TestShell::appearancePreferenceDrivesTheTheme()
{
    Prefs &prefs = *m_shell->prefs();
    // Holds because `cleanup` reset the scheme to light after the previous test.
    QCOMPARE(Theme::applicationScheme(), ColorScheme::Light);
    prefs.setAppearance(QStringLiteral("dark"));
    QCOMPARE(m_shell->appearance()->mode(), Appearance::Mode::Dark);
    QCOMPARE(Theme::applicationScheme(), ColorScheme::Dark);
    // The tray icon sits on the desktop's panel: it keeps the desktop's (light) scheme.
    QCOMPARE(m_shell->statusItem()->currentLook().ink, QColor(Qt::black));
    prefs.setAppearance(QStringLiteral("light"));
    QCOMPARE(Theme::applicationScheme(), ColorScheme::Light);
    QCOMPARE(m_shell->statusItem()->currentLook().ink, QColor(Qt::black));
    // "system" follows the desktop's preference.
    prefs.setAppearance(QStringLiteral("system"));
    // Under `system`, changes of the fake desktop scheme reach the theme directly.
    m_scheme->set(ColorSchemeSource::Scheme::Dark);
    QCOMPARE(Theme::applicationScheme(), ColorScheme::Dark);
    m_scheme->set(ColorSchemeSource::Scheme::Light);
    QCOMPARE(Theme::applicationScheme(), ColorScheme::Light);
}

void TestShell::newDayMovesTheBadgeAndTheViewsTogether()
{
    AppModel &model = *m_shell->model();
    const QTimeZone zone("Europe/Berlin");
    // Starts at 23:00 in that zone, so two hours later falls on the next day.
    QDateTime now(QDate(2026, 12, 9), QTime(23, 0), zone);
    // The clock captures `now` by reference, so moving `now` moves the model's time.
    model.setClock([&now] { return now; });
    model.setTimeZone(zone);
    m_shell->prefs()->setShowCountInMenuBar(true);
    m_shell->start({QStringLiteral("grumblix")});
    for (int i = 0; i < 3; ++i)
        model.log(EventSource::menuBar);
    // Waits for the flash that follows each press to end before reading the count shown in the
    // badge.
    QTRY_VERIFY(!m_shell->statusItem()->isFlashing());
    QCOMPARE(m_shell->statusItem()->currentLook().count, 3);

    // The views hear of the new day after the badge already shows it.
    QSignalSpy views(&model, &AppModel::dayChanged);
    // Starts at -1, so a handler that never ran cannot pass as a count of 0.
    int countSeenByViews = -1;
    connect(&model, &AppModel::dayChanged, this,
            [&] { countSeenByViews = m_shell->statusItem()->currentLook().count; });
    // 23:00 plus 7200 seconds is 01:00 the next day.
    now = now.addSecs(2 * 3600);
    // The day change is found by this check, not by a timer, so the test runs without waiting.
    model.days().check();
    QCOMPARE(views.count(), 1);
    // 0, not 3: the badge had already reset when the views heard of the new day.
    QCOMPARE(countSeenByViews, 0);
    QCOMPARE(model.todayCount(), 0);
}

void TestShell::modelReachesTheNotifierItWasHanded()
{
    m_shell->model()->requestNotificationPermission();
    // Exactly one request reaches the fake the shell was built with.
    QCOMPARE(m_notifier->authorizationRequests, 1);
}

void TestShell::applicationIconsComeFromTheDesktopEntries()
{
    // The cache resolves this id through the shell's desktop entries, finding the red image.
    const QIcon icon = AppIconCache::icon(QStringLiteral("org.example.Editor"));
    QVERIFY(!AppIconCache::isPlaceholder(icon));
    // The centre pixel, at (8, 8) of 16×16, must be red.
    QCOMPARE(icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8), QColor(Qt::red));
    // The lookup goes with the shell: it used the shell's desktop entries.
    m_shell.reset();
    // With the shell gone, the same id gives a placeholder again.
    QVERIFY(AppIconCache::isPlaceholder(AppIconCache::icon(QStringLiteral("org.example.Editor"))));
}

void TestShell::secondLaunchDoesWhatAFirstLaunchDoes_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("dashboard");
    QTest::addColumn<bool>("panel");
    // -1 stands for "demo data", checked as more than one event, since the exact count is not
    // fixed here.
    QTest::addColumn<int>("events"); // -1: the demo weeks
    QTest::addColumn<QString>("tab");
    const QString log = QStringLiteral("grumblix://log?note=x");
    // Each case gives the launch's arguments and what must be true after it: dashboard and panel
    // shown or not, the event count and the dashboard tab.
    struct Case
    {
        const char *name;
        QStringList arguments;
        bool dashboard, panel;
        int events;
        const char *tab;
    };
    const QList<Case> cases{
        {"dashboard and a URL", {QStringLiteral("--dashboard"), log}, true, false, 1, "overview"},
        {"dashboard and panel",
         {QStringLiteral("--dashboard"), QStringLiteral("--panel")},
         true,
         true,
         0,
         "overview"},
        {"panel and a URL", {QStringLiteral("--panel"), log}, false, true, 1, "overview"},
        {"a URL alone", {log, log}, false, false, 2, "overview"},
        {"page and dashboard",
         {QStringLiteral("--tab=history"), QStringLiteral("--dashboard")},
         true,
         false,
         0,
         "history"},
        {"page and a URL", {QStringLiteral("--tab=report"), log}, false, false, 1, "report"},
        // The URL comes after the options: the dashboard it opens closes the panel.
        {"panel, then a URL for the dashboard",
         {QStringLiteral("--panel"), QStringLiteral("grumblix://")},
         true,
         false,
         0,
         "overview"},
        {"demo and a URL", {QStringLiteral("--demo"), log}, false, false, -1, "overview"},
        // A start at login that finds the program running leaves it as it is.
        {"at login", {QStringLiteral("--autostart")}, false, false, 0, "overview"},
    };
    // Each case is run twice: once as the first launch's command line and once handed over after a
    // plain start, so 9 cases give 18 rows.
    for (const bool second : {false, true}) {
        for (const Case &c : cases) {
            // Row names read e.g. "second launch: a URL alone".
            QTest::addRow("%s: %s", second ? "second launch" : "first launch", c.name)
                << second << c.arguments << c.dashboard << c.panel << c.events << QString::fromLatin1(c.tab);
        }
    }
}

void TestShell::secondLaunchDoesWhatAFirstLaunchDoes()
{
    QFETCH(bool, second);
    QFETCH(QStringList, arguments);
    QFETCH(bool, dashboard);
    QFETCH(bool, panel);
    QFETCH(int, events);
    QFETCH(QString, tab);
    AppModel &model = *m_shell->model();
    if (second) {
        // A plain first launch shows no dashboard, so whatever shows afterwards comes from the
        // handed-over arguments.
        m_shell->start({QStringLiteral("grumblix")});
        QVERIFY(!dashboardShown());
        const HandOver::Reply reply = replyTo(arguments);
        // The status enum is compared as an `int`, so a failure prints the numbers.
        QCOMPARE(int(reply.status), int(HandOver::Reply::Status::done));
    } else {
        // The first launch gets the program name followed by the case's arguments, as on a real
        // command line.
        m_shell->start(QStringList{QStringLiteral("grumblix")} + arguments);
    }
    QCOMPARE(dashboardShown(), dashboard);
    QCOMPARE(m_shell->statusItem()->isPanelVisible(), panel);
    // Demo data fills several weeks, so only "more than one" is checked.
    if (events < 0)
        QVERIFY(model.allEvents().size() > 1);
    else
        QCOMPARE(model.allEvents().size(), events);
    // The tab is compared by its raw string value, e.g. "history".
    QCOMPARE(rawValue(model.dashboardTab()), tab);
}

void TestShell::secondLaunchAskingForNothingToShowReopens_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("tab");
    QTest::newRow("no arguments") << QStringList{} << "overview";
    QTest::newRow("a page") << QStringList{QStringLiteral("--tab=report")} << "report";
    QTest::newRow("demo data") << QStringList{QStringLiteral("--demo")} << "overview";
}

void TestShell::secondLaunchAskingForNothingToShowReopens()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, tab);
    m_shell->start({QStringLiteral("grumblix")});
    // A later launch with nothing to show must still be answered `done` and bring up the
    // dashboard.
    QCOMPARE(int(replyTo(arguments).status), int(HandOver::Reply::Status::done));
    QVERIFY(dashboardShown());
    QVERIFY(!m_shell->statusItem()->isPanelVisible());
    QCOMPARE(rawValue(m_shell->model()->dashboardTab()), tab);
    // Only the `--demo` row adds events; the others leave the store empty.
    QCOMPARE(m_shell->model()->allEvents().isEmpty(), !arguments.contains(QStringLiteral("--demo")));
}

void TestShell::withoutATrayTheDashboardStandsInForTheIcon_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Whether the fake tray comes up while the login start is still waiting for one.
    QTest::addColumn<bool>("trayComesUp"); // while a start at login waits
    QTest::addColumn<bool>("shownAtOnce");
    QTest::addColumn<bool>("shownAtLast");
    // No arguments, as when started from the application menu: the dashboard shows at once, since
    // no tray is there.
    QTest::newRow("from the menu") << QStringList() << false << true << true;
    QTest::newRow("with a URL") << QStringList{QStringLiteral("grumblix://log")} << false << true << true;
    QTest::newRow("at login, a tray comes up")
        << QStringList{QStringLiteral("--autostart")} << true << false << false;
    QTest::newRow("at login, no tray comes")
        << QStringList{QStringLiteral("--autostart")} << false << false << true;
}

void TestShell::withoutATrayTheDashboardStandsInForTheIcon()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, trayComesUp);
    QFETCH(bool, shownAtOnce);
    QFETCH(bool, shownAtLast);
    // Built again, with no tray on the desktop.
    m_shell.reset();
    Platform platform = TestSupport::fakePlatform();
    // The fake starts with no tray on the desktop.
    auto trays = std::make_unique<FakeTrayHosts>(false);
    // Kept so the test can raise the tray after ownership moves into the platform.
    FakeTrayHosts *tray = trays.get();
    platform.trayHosts = std::move(trays);
    m_shell = std::make_unique<Shell>();
    QVERIFY(m_shell->build({m_dir->filePath(QStringLiteral("config/Grumblix.conf")),
                            m_dir->filePath(QStringLiteral("data/Grumblix.store")),
                            m_dir->filePath(QStringLiteral("config/WindowState.conf"))},
                           std::move(platform)));
    m_shell->prefs()->setHasOnboarded(true);

    m_shell->start(QStringList{QStringLiteral("grumblix")} + arguments);
    QCOMPARE(dashboardShown(), shownAtOnce);
    StatusItemController *item = m_shell->statusItem();
    // The item waits for a tray exactly when the dashboard was not shown at once, i.e. only at
    // login.
    QCOMPARE(item->isWaitingForTray(), !shownAtOnce);
    // A tray that comes up during the wait ends it, and the dashboard stays hidden.
    if (trayComesUp)
        tray->comeUp();
    // The end of the wait, without waiting its 10 seconds.
    if (item->isWaitingForTray())
        QMetaObject::invokeMethod(item->findChild<QTimer *>(QStringLiteral("trayGrace")), "timeout");
    // At login, the dashboard shows only when the wait ended with no tray.
    QCOMPARE(dashboardShown(), shownAtLast);
}

void TestShell::secondLaunchKeepsAnOpenPanel()
{
    // Opens the panel on the first launch.
    m_shell->start({QStringLiteral("grumblix"), QStringLiteral("--panel")});
    const FloatingPanel *panel = m_shell->statusItem()->panel();
    QVERIFY(panel && m_shell->statusItem()->isPanelVisible());
    m_shell->handOver({QStringLiteral("--panel")});
    // Same object, not a new panel: the later launch did not rebuild it.
    QCOMPARE(m_shell->statusItem()->panel(), panel);
    QVERIFY(m_shell->statusItem()->isPanelVisible());
}

// The launch must not be repeated, and is told what becomes of what it logged: kept while Grumblix
// runs, saved once there is room.
void TestShell::aLaunchTheDiskCannotTakeIsToldWhatBecomesOfIt()
{
    m_shell->start({QStringLiteral("grumblix")});
    // Retries an hour apart, so no retry happens while the test runs.
    m_shell->model()->setSaveRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
    // Every write now fails as if the disk were full.
    m_disk->setFull(true);
    const HandOver::Reply reply = replyTo({QStringLiteral("grumblix://log?note=full")});
    // `kept` tells the launch its incident waits in memory.
    QCOMPARE(int(reply.status), int(HandOver::Reply::Status::kept));
    QCOMPARE(reply.message,
             QStringLiteral("Grumblix could not save to its store yet: database or disk is full. "
                            "What this launch logged is kept while Grumblix runs and saved once "
                            "there is room; do not log it again."));
    // With room again, the next launch saves and is answered `done`.
    m_disk->setFull(false);
    QCOMPARE(int(replyTo({QStringLiteral("grumblix://log?note=room")}).status),
             int(HandOver::Reply::Status::done));
}

void TestShell::aLaunchTheStoreDoesNotTakeLogsNothing_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("error");
    // Each row names an obstacle staged in the test and a fragment of the sqlite error message it
    // causes.
    QTest::newRow("a column no incident fills") << "table"
                                                << "NOT NULL constraint failed: VorpEvent.mood";
    QTest::newRow("a row number another program took") << "rowid"
                                                       << "UNIQUE constraint failed";
    QTest::newRow("another program holds the store") << "lock"
                                                     << "database is locked";
    QTest::newRow("a failing disk") << "broken"
                                    << "disk I/O error";
}

// Only a full disk is sure to let a later save pass: a launch that anything else stops is told that
// nothing was logged, and what it logged is taken back, so that logging it again logs it once.
// What waited before it stays.
void TestShell::aLaunchTheStoreDoesNotTakeLogsNothing()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, error);
    const QString path = m_dir->filePath(QStringLiteral("data/Grumblix.store"));
    // A second connection to the same store file, used to set up the obstacle behind the shell's
    // back.
    sqlite3 *other = nullptr;
    // Closes the second connection on every exit from the test; sqlite3 treats closing a null
    // handle as a no-op.
    const auto closeOther = qScopeGuard([&] { sqlite3_close(other); });
    // The shell is reset so it releases the store. The event table is then rebuilt with an extra
    // `NOT NULL` mood column that the model's inserts do not fill, and the shell is built again
    // over it.
    if (obstacle == QLatin1String("table")) {
        m_shell.reset();
        QCOMPARE(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
        const char *sql = "ALTER TABLE VorpEvent RENAME TO Old; CREATE TABLE VorpEvent (uuid TEXT NOT NULL, "
                          "timestamp REAL NOT NULL, appName TEXT, bundleIdentifier TEXT, triggerKey TEXT, "
                          "note TEXT, sourceRaw TEXT NOT NULL, mood TEXT NOT NULL); DROP TABLE Old;";
        QCOMPARE(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        build();
    }
    m_shell->start({QStringLiteral("grumblix")});
    AppModel &model = *m_shell->model();
    model.setSaveRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
    // A 10 ms busy timeout makes the locked store fail at once instead of waiting.
    model.store().setBusyTimeout(10);
    if (obstacle == QLatin1String("rowid")) {
        QCOMPARE(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
        // A row is put in at the number `eventMark` reports, so the model's next insert collides
        // with it and fails the unique check.
        const QByteArray sql = "INSERT INTO VorpEvent (rowid, uuid, timestamp, note, sourceRaw) VALUES (" +
                               QByteArray::number(model.eventMark()) +
                               ", 'c0ffee00-0000-4000-8000-0000000000ff', 1, 'theirs', 'url')";
        QCOMPARE(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    } else if (obstacle == QLatin1String("lock")) {
        QCOMPARE(sqlite3_open(path.toUtf8(), &other), SQLITE_OK);
        // The exclusive transaction stays open, so the model's writes find the store locked.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else if (obstacle == QLatin1String("broken")) {
        // Writes now fail as broken rather than full.
        m_disk->setFull(true, FullDisk::Failing::brokenWrites);
    }
    const auto notes = [](const auto &events) {
        QStringList notes;
        for (const VorpEvent &event : events)
            notes << event.note.value_or(QString());
        return notes;
    };
    // A press that waits already.
    model.log(EventSource::menuBar, AppContext{}, std::nullopt, QStringLiteral("pressed"));
    QCOMPARE(model.unsavedChanges(), 1);
    // The tick is noted so the test can tell afterwards that the views were told more than once.
    const int tick = model.logTick();

    const HandOver::Reply reply =
        replyTo({QStringLiteral("grumblix://log?note=launch"), QStringLiteral("grumblix://log")});
    // `refused`, not `kept`: this obstacle is not sure to clear.
    QCOMPARE(int(reply.status), int(HandOver::Reply::Status::refused));
    QVERIFY2(reply.message.startsWith(QLatin1String("Grumblix could not save to its store: ")) &&
                 reply.message.contains(error) &&
                 reply.message.endsWith(QLatin1String("; nothing was logged.")),
             qPrintable(reply.message));
    // Taken back, and the views told so; the press still waits.
    QCOMPARE(notes(model.allEvents()), QStringList{QStringLiteral("pressed")});
    QCOMPARE(model.unsavedChanges(), 1);
    QCOMPARE(model.todayCount(), 1);
    // The tick must have moved by at least three since the press.
    QVERIFY(model.logTick() > tick + 2);

    // Where no later try can mend it, a box says so, true of the press (kept while Grumblix runs)
    // and of the launch (nothing logged).
    const auto shownBox = [] {
        QMessageBox *shown = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                shown = box;
        }
        return shown;
    };
    // The changed table and the taken row number do not clear by retrying, while a lock or broken
    // writes may.
    const bool unmendable = obstacle == QLatin1String("table") || obstacle == QLatin1String("rowid");
    QCOMPARE(bool(shownBox()), unmendable);
    if (unmendable) {
        const QString text = shownBox()->text();
        QVERIFY2(text.startsWith(QStringLiteral("Grumblix cannot save to its store at %1: ").arg(path)) &&
                     text.contains(error) &&
                     text.contains(QLatin1String("what you log with the shortcut, the tray or the dashboard "
                                                 "is kept only while Grumblix runs, and a grumblix://log "
                                                 "launch logs nothing")),
                 qPrintable(text));
    }

    // Once the obstacle goes, the press is saved, the launch's incidents never are, and the box goes.
    if (obstacle == QLatin1String("lock"))
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    else if (obstacle == QLatin1String("rowid"))
        QCOMPARE(
            sqlite3_exec(other, "DELETE FROM VorpEvent WHERE note = 'theirs'", nullptr, nullptr, nullptr),
            SQLITE_OK);
    else if (obstacle == QLatin1String("table"))
        QCOMPARE(sqlite3_exec(other, "ALTER TABLE VorpEvent DROP COLUMN mood", nullptr, nullptr, nullptr),
                 SQLITE_OK);
    m_disk->setFull(false);
    // The flush must succeed now that nothing is in the way.
    QVERIFY(model.flushPendingChanges());
    // The file is read directly: the launch's incident never reached disk, while the press did.
    QVERIFY(!notes(StoredRecords::events(path)).contains(QStringLiteral("launch")));
    QVERIFY(notes(StoredRecords::events(path)).contains(QStringLiteral("pressed")));
    // The box closes once saving works again.
    QVERIFY(!shownBox());
}

// Shared rows for both quit tests, one per way of choosing quit.
void TestShell::addQuitEntries()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("tray menu") << "tray";
    QTest::newRow("dashboard menu") << "menu";
    QTest::newRow("Ctrl+Q") << "keys";
}

void TestShell::chooseQuit(const QString &entry)
{
    const QString title = QStringLiteral("Quit Grumblix");
    // The tray entry needs no window: its menu action is triggered directly.
    if (entry == QLatin1String("tray")) {
        QAction *quit = TestSupport::findAction(m_shell->statusItem()->menu(), title);
        QVERIFY(quit);
        quit->trigger();
        return;
    }
    // The menu and key paths both need the dashboard window to exist.
    m_shell->model()->showDashboard();
    QMainWindow *window = m_shell->windows()->window();
    if (entry == QLatin1String("keys")) {
        // The window is made active first, so the key shortcut reaches it; the `QTRY` waits for
        // activation to land.
        QApplication::setActiveWindow(window);
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        return;
    }
    // Quit is looked for in the first menu of the dashboard's menu bar.
    const QList<QAction *> menus = window->menuBar()->actions();
    QVERIFY(!menus.isEmpty() && menus.first()->menu());
    QAction *quit = TestSupport::findAction(menus.first()->menu(), title);
    QVERIFY(quit);
    quit->trigger();
}

void TestShell::quitEntriesAskWhileChangesWait_data()
{
    addQuitEntries();
}

void TestShell::quitEntriesAskWhileChangesWait()
{
    QFETCH(QString, entry);
    AppModel &model = *m_shell->model();
    m_shell->start({QStringLiteral("grumblix")});
    // An hour between retries keeps both presses unsaved for the whole test.
    model.setSaveRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
    // With the disk full, the two presses that follow stay unsaved.
    m_disk->setFull(true);
    model.log(EventSource::menuBar);
    model.log(EventSource::menuBar);
    chooseQuit(entry);
    QMessageBox *box = m_shell->quitQuestion()->box();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // The question counts the unsaved incidents: 2 here.
    QCOMPARE(box->text(), QStringLiteral("Quit Grumblix and lose 2 incidents?"));
    // Escape dismisses the question without quitting, and the box is destroyed.
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!m_shell->quitQuestion()->box());
    // Cancelling keeps both incidents waiting.
    QCOMPARE(model.unsavedChanges(), 2);
}

void TestShell::quitEntriesQuitAtOnceWithNothingWaiting_data()
{
    addQuitEntries();
}

void TestShell::quitEntriesQuitAtOnceWithNothingWaiting()
{
    QFETCH(QString, entry);
    m_shell->start({QStringLiteral("grumblix")});
    // The disk has room, so this press saves and nothing is waiting when quit is chosen.
    m_shell->model()->log(EventSource::menuBar);
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    // Quit is chosen only once the event loop below runs, so the application's quit ends that
    // loop.
    QTimer::singleShot(0, this, [this, entry] { chooseQuit(entry); });
    // Only a quit that went unheard waits this long.
    QTimer unheard;
    unheard.setSingleShot(true);
    // Exit code 1 makes the comparison below fail when the quit never came.
    connect(&unheard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    unheard.start(20000);
    // `exec` returns 0 when the quit chosen above ends the loop.
    QCOMPARE(QCoreApplication::exec(), 0);
    // The application announced quitting exactly once.
    QCOMPARE(quitting.count(), 1);
    QVERIFY(!m_shell->quitQuestion()->box());
}

// Runs the test object under a full `QApplication`, since windows, menus and message boxes are
// shown.
QTEST_MAIN(TestShell)
// A store whose incidents take a while to read: the icon, the panel and the dashboard come at once,
// each launch is carried out when it comes (its incident stamped then) and answered once it is on
// disk, in order, after the read; meanwhile no figure is shown that the read would change.
void TestShell::whileTheStoreIsReadLaunchesAreTakenAndAnsweredOnceOnDisk()
{
    // Enough rows that reading them takes a while, so launches arrive during the read.
    constexpr int rows = 20'000;
    const QString path = m_dir->filePath(QStringLiteral("data/Grumblix.store"));
    // The shell is dropped before the large store is written over its file, then built again over
    // it.
    m_shell.reset();
    // A minute apart up to an hour ago: the last fifty or so are today's.
    QVERIFY(
        LargeStore::write(path, rows, QDateTime::currentDateTimeUtc().addSecs(-3600 - qint64(rows) * 60)));
    build();
    // Turns on the count in the menu bar, so the icon would show a number if one were ready.
    m_shell->prefs()->setValue(PrefKey::showCountInMenuBar, true);
    AppModel &model = *m_shell->model();
    // Right after `build`, the store is still being read.
    QVERIFY(model.isLoading());

    QStringList answered;
    // Each answer is recorded as "name:status" in the order it arrives.
    const auto heardAs = [&answered](const QString &name) {
        return [&answered, name](const HandOver::Reply &reply) {
            answered << name + QLatin1Char(':') + QString::number(int(reply.status));
        };
    };
    // The first launch brings a URL, so it too waits for the read before being answered.
    m_shell->start({QStringLiteral("grumblix"), QStringLiteral("--dashboard"),
                    QStringLiteral("grumblix://log?note=start")},
                   {}, heardAs(QStringLiteral("start")));
    // A logging launch handed over during the read.
    m_shell->handOver({QStringLiteral("grumblix://log?note=one")}, heardAs(QStringLiteral("one")));
    // Stores nothing: nothing to wait for.
    m_shell->handOver({QStringLiteral("--tab=report")}, heardAs(QStringLiteral("page")));
    // Opens the panel and logs, also during the read.
    m_shell->handOver({QStringLiteral("--panel"), QStringLiteral("grumblix://log?note=two")},
                      heardAs(QStringLiteral("two")));

    // All four launches were taken while the read is still going.
    QVERIFY(model.isLoading());
    // Only the page launch has answered so far, with status value 0.
    QCOMPARE(answered, QStringList{QStringLiteral("page:0")});
    QStringList notes;
    for (const VorpEvent &event : model.allEvents())
        notes << event.note.value_or(QString());
    // The three incidents are in memory already, in the order their launches came.
    QCOMPARE(notes, (QStringList{"start", "one", "two"}));
    // None of them is on disk yet; the file holds just the written rows.
    QCOMPARE(StoredRecords::events(path).size(), rows);
    // The icon without a count, its usual tool tip; the panel's counters and the dashboard's page
    // wait for the figures.
    StatusItemController *tray = m_shell->statusItem();
    // The icon shows no count until the figures are known.
    QCOMPARE(tray->currentLook().count, 0);
    QCOMPARE(tray->trayIcon()->toolTip(), StatusItemController::toolTip());
    QVERIFY(tray->isPanelVisible());
    // One of its own, as the panel might close on its own before the read is in.
    MenuPanelView panel(model, [] {});
    const QList<FlapCounter *> counters = panel.findChildren<FlapCounter *>();
    // Three counters, and all of them stay hidden while the figures are unknown.
    QCOMPARE(counters.size(), 3);
    for (const FlapCounter *counter : tray->panel()->findChildren<FlapCounter *>())
        QVERIFY(counter->isHidden());
    for (const FlapCounter *counter : counters)
        QVERIFY(counter->isHidden());
    QVERIFY(dashboardShown());
    auto *dashboard = m_shell->windows()->window()->findChild<DashboardView *>();
    // The dashboard window is up but has no page yet.
    QVERIFY(dashboard && !dashboard->page());

    QVERIFY(QTest::qWaitFor([&] { return answered.size() == 4; }, 60'000));
    // The page launch first, then the three logging launches in the order they came.
    QCOMPARE(answered, (QStringList{"page:0", "start:0", "one:0", "two:0"}));
    const QList<VorpEvent> stored = StoredRecords::events(path);
    QCOMPARE(stored.size(), rows + 3);
    for (int i = 0; i < 3; ++i) {
        // The new rows follow the old ones, e.g. ids 20001, 20002 and 20003 with notes "start",
        // "one" and "two".
        QCOMPARE(stored.at(rows + i).id, rows + 1 + i);
        QCOMPARE(stored.at(rows + i).note, std::optional(notes.at(i)));
    }
    const int today = model.todayCount();
    // Today's count covers the store's recent rows as well as the three new incidents.
    QVERIFY(today > 3);
    // Once the flash of the last press is over.
    QTRY_COMPARE_WITH_TIMEOUT(tray->currentLook().count, today, 10'000);
    // The panel's last counter holds all incidents, 20003, and its first holds today's count.
    QCOMPARE(panel.counts().last(), rows + 3);
    QCOMPARE(panel.counts().first(), today);
    for (const FlapCounter *counter : counters)
        QVERIFY(!counter->isHidden());
    QVERIFY(dashboard->page());
    // The dashboard shows the page that the `--tab=report` launch asked for.
    QCOMPARE(dashboard->page()->objectName(), QStringLiteral("report"));
}

// Rows that cannot be read are found only by reading them, after the icon came: the start ends as a
// store that cannot be opened always ended it, with the same message and status, and nothing of
// what was logged meanwhile is written.
void TestShell::aStoreThatCannotBeReadEndsTheStartAsBefore()
{
    const QString path = m_dir->filePath(QStringLiteral("data/Grumblix.store"));
    m_shell.reset();
    // Rows starting thirty days back, then damaged, so the store opens but its rows cannot be
    // read.
    QVERIFY(LargeStore::write(path, 20'000, QDateTime::currentDateTimeUtc().addDays(-30)));
    QVERIFY(LargeStore::damageRows(path));
    // A byte copy of the damaged file, so the test can show that nothing was written to it.
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    build();
    QString fatal;
    // The fatal message is captured instead of being shown.
    m_shell->setFatalReport([&fatal](const QString &message) { fatal = message; });
    const Heard started = std::make_shared<std::optional<HandOver::Reply>>();
    const Heard later = std::make_shared<std::optional<HandOver::Reply>>();
    // A first launch that logs, and then a later one, both made before the read fails.
    m_shell->start({QStringLiteral("grumblix"), QStringLiteral("grumblix://log?note=start")}, {},
                   listen(started));
    m_shell->handOver({QStringLiteral("grumblix://log?note=later")}, listen(later));
    // The icon came before the rows were read.
    QVERIFY(m_shell->statusItem()->trayIcon()->isVisible());
    // Neither launch is answered while the read runs.
    QVERIFY(!*started && !*later);

    // The program's main loop ends with the failure status.
    QEventLoop mainLoop;
    // After a minute the loop ends with -1, which fails the comparison below instead of hanging.
    QTimer::singleShot(60'000, &mainLoop, [&mainLoop] { mainLoop.exit(-1); });
    // The read failure ends the main loop with `EXIT_FAILURE`.
    QCOMPARE(mainLoop.exec(), EXIT_FAILURE);
    QVERIFY2(fatal.startsWith(QLatin1String("Could not open the Grumblix store: ")) &&
                 fatal.contains(QLatin1String("malformed")),
             qPrintable(fatal));
    // Both launches get the same refusal: the fatal message plus "; nothing was logged."
    for (const Heard &heard : {started, later}) {
        QVERIFY(*heard);
        QCOMPARE(int((*heard)->status), int(HandOver::Reply::Status::refused));
        QCOMPARE((*heard)->message, fatal + QStringLiteral("; nothing was logged."));
    }
    // The icon is taken down when the start fails.
    QVERIFY(!m_shell->statusItem()->trayIcon()->isVisible());
    // A launch arriving after the failure is refused as well.
    QCOMPARE(int(replyTo({QStringLiteral("grumblix://log")}).status), int(HandOver::Reply::Status::refused));
    m_shell->end();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The store file is byte for byte what it was before the start.
    QVERIFY(file.readAll() == before);
}

#include "tst_shell.moc"
