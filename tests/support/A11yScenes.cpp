/*
 * Builds the screens the accessibility tests walk. a11yScenes() gives each scene a name, a builder
 * and its expected Tab stops. buildA11yScene() finds a row by name, hands it a fresh ModelFixture,
 * runs the builder and lets pending events land. Most builders go through dashboard(), which seeds
 * a week, opens the dashboard on one tab and waits for its focus to settle; others build a bare
 * overlay window, the tray panel, the toast or the update window. A builder that opens a dialog or
 * pop-over sets the scene's trap to that overlay's content, so the keyboard walk stays inside it.
 */
#include "support/A11yScenes.h"

#include "features/dashboard/DashboardView.h"
#include "features/history/EventDetailView.h"
#include "features/history/HistoryList.h"
#include "features/history/HistoryView.h"
#include "features/onboarding/OnboardingView.h"
#include "features/overview/OverviewView.h"
#include "features/panel/MenuPanelView.h"
#include "features/report/ReportView.h"
#include "features/settings/SettingsDataCard.h"
#include "features/settings/SettingsView.h"
#include "features/toast/HUDView.h"
#include "features/triggers/AddTriggerCard.h"
#include "features/triggers/TriggerRow.h"
#include "features/triggers/TriggersView.h"
#include "features/update/UpdateWindow.h"
#include "models/Store.h"
#include "services/HotKeyService.h"
#include "services/UpdateService.h"
#include "support/FakeAutostart.h"
#include "support/FakeHotKeyBackend.h"
#include "ui/ChunkyButton.h"
#include "ui/DialogCard.h"
#include "ui/GXDropdown.h"
#include "ui/GXTextField.h"
#include "ui/IconButton.h"
#include "ui/OverlayCenter.h"
#include "ui/OverlayHost.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>

namespace TestSupport {

namespace {

// A few incidents of this week, filed and not, in two applications.
void seedWeek(ModelFixture &f)
{
    // Times are offsets from the fixture's now, not the wall clock: notes an hour and two hours
    // back, and an unfiled incident a day back.
    const QDateTime now = f.now;
    f.seed(now.addSecs(-3600), QStringLiteral("meeting"), QStringLiteral("Terminal"),
           QStringLiteral("org.gnome.Terminal"));
    f.seed(now.addSecs(-7200), QStringLiteral("build"), QStringLiteral("Terminal"),
           QStringLiteral("org.gnome.Terminal"));
    // std::nullopt in place of a note makes this the unfiled incident.
    f.seed(now.addDays(-1), std::nullopt, QStringLiteral("Firefox"), QStringLiteral("firefox"));
}

// Keyboard focus only goes to an active window, so every scene the Tab walk visits is shown
// through this. A window that never turns active only logs a warning, and the test then fails on
// what it finds.
void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        qWarning("scene window not active");
}

// The tab is set on the model before the view is made. The view goes into scene.window, so the
// scene owns it. It is returned so that callers can reach its page; services are empty unless a
// page needs them.
DashboardView *dashboard(A11yScene &scene, DashboardTab tab, bool onboarded = true,
                         PageServices services = {})
{
    ModelFixture &f = *scene.fixture;
    seedWeek(f);
    f.prefs->setHasOnboarded(onboarded);
    f.model->setDashboardTab(tab);
    auto *view = new DashboardView(*f.model, std::move(services));
    view->setPermissionRequest([] {});
    view->resize(1200, 820);
    scene.window.reset(view);
    showActive(view);
    // The window settles where the keyboard starts.
    if (!QTest::qWaitFor([view] { return !view->isClearingFocusSoon(); }))
        qWarning("the dashboard kept its focus pending");
    return view;
}

// A bare window with an overlay host, for the kit's overlays on their own.
QWidget *hostWindow(A11yScene &scene, QWidget **content)
{
    // The window is its own content, and its column layout is where builders add their widgets
    // through layout(). It is left hidden: each caller adds its widget first and then calls
    // showActive().
    auto *window = new QWidget;
    window->resize(700, 500);
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(40, 40, 40, 40);
    *content = window;
    // Installed before any widget is added, so builders can reach the overlays through
    // OverlayCenter::of(window).
    OverlayHost::install(window);
    scene.window.reset(window);
    return window;
}

// The drop-down scene selects "boing", the middle option.
QList<GXOption> sounds()
{
    return {GXOption{QStringLiteral("thunk"), QStringLiteral("Thunk"), QStringLiteral("🔨"), false},
            GXOption{QStringLiteral("boing"), QStringLiteral("Boing"), std::nullopt, false},
            GXOption{QStringLiteral("off"), QStringLiteral("Off"), std::nullopt, true}};
}

// The history page, its top row chosen (a meeting an hour ago) and its editor beside the list; the
// keyboard where the window put it.
HistoryView *historyWithEditor(A11yScene &s)
{
    // The cast holds only because the tab chosen just before is history.
    auto *page = static_cast<HistoryView *>(dashboard(s, DashboardTab::history)->page());
    // step(+1) is the call that does the choosing; later rows reach the editor and the list
    // through the returned page.
    page->step(+1);
    return page;
}

// The triggers page with one custom trigger after the ten built-in ones.
TriggersView *triggersWithCustom(A11yScene &s)
{
    // Added before the dashboard is made, so the page's rows list the custom trigger, and
    // rows().last() is the Jira row.
    s.fixture->model->addTrigger(QStringLiteral("Jira"), QStringLiteral("🎫"));
    return static_cast<TriggersView *>(dashboard(s, DashboardTab::triggers)->page());
}

} // namespace

namespace {

// What the settings page works through in a scene, so every control of it is live: a shortcut grab,
// start at login and an update feed on the loopback host that nothing answers. They hang on the
// model, so they outlive the page.
class SettingsSceneServices : public QObject
{
public:
    // A11yScene declares window after fixture, so the window and its page are destroyed before the
    // model and these children. The backend passed to hotKeys is a fake, so no real shortcut is
    // grabbed.
    explicit SettingsSceneServices(ModelFixture &f)
        : QObject(f.model.get()), hotKeys(std::make_unique<FakeHotKeyBackend>()), updates(feed(), *f.prefs)
    {
    }

    // Pointers into this object for the settings page, valid as long as the model lives. The
    // appearance callback does nothing, and the file chooser always returns an empty name.
    PageServices pages()
    {
        PageServices services;
        services.settings.hotKeys = &hotKeys;
        services.settings.updates = &updates;
        services.settings.autostart = &autostart;
        services.settings.applyAppearance = [] {};
        services.settings.chooseExportFile = [](QWidget *, const QString &) { return QString(); };
        return services;
    }

    HotKeyService hotKeys;
    UpdateService updates;
    FakeAutostart autostart;

private:
    static UpdateService::Config feed()
    {
        UpdateService::Config config;
        // Only used by the update service; the update window scene shows it without a check
        // answering.
        config.feedUrl = QUrl(QStringLiteral("http://127.0.0.1:9/appcast.xml"));
        config.allowLoopbackHttp = true;
        return config;
    }
};

// The settings page with a shortcut of the user's own (so "Reset" shows).
SettingsView *settingsPage(A11yScene &s)
{
    ModelFixture &f = *s.fixture;
    // Control and option bits with K: the settings row then reads "Panic shortcut: Ctrl+Alt+K".
    const Shortcut own{Qt::Key_K, Shortcut::controlBit | Shortcut::optionBit, QStringLiteral("K")};
    // Saved to the prefs and set on the model, so both agree before the page reads the shortcut.
    own.save(*f.prefs);
    f.model->setShortcut(own);
    // Not owned by the scene: its parent, the model, deletes it.
    auto *services = new SettingsSceneServices(f);
    return static_cast<SettingsView *>(dashboard(s, DashboardTab::settings, true, services->pages())->page());
}

// The report page, its files and links kept from the desktop: saving is cancelled, links open nowhere.
ReportView *reportPage(A11yScene &s)
{
    auto *page = static_cast<ReportView *>(dashboard(s, DashboardTab::report)->page());
    // An empty path from the asker ends a save before any file is written, and the opener returns
    // true without opening anything.
    page->setSavePathAsker([](QWidget *, const QString &) { return QString(); });
    page->setUrlOpener([](const QUrl &) { return true; });
    return page;
}

// Only for scenes whose window is a DashboardView. It returns whatever the dialog layer holds, so
// call it after the dialog is open.
QWidget *dialogOf(A11yScene &s)
{
    return static_cast<DashboardView *>(s.window.get())
        ->overlayHost()
        ->layer(OverlayLayer::Kind::Dialog)
        ->content();
}

} // namespace

// Rows are made anew on each call, and no builder captures anything, so one row can build any
// number of scenes.
QList<A11ySceneRow> a11yScenes()
{
    return {
        {QStringLiteral("overview"),
         [](A11yScene &s) { dashboard(s, DashboardTab::overview); },
         {QStringLiteral("Overview"), QStringLiteral("Time range"), QStringLiteral("Grumblix"),
          QStringLiteral("Previous week")}},
        {QStringLiteral("overview after a press"),
         [](A11yScene &s) {
             DashboardView *view = dashboard(s, DashboardTab::overview);
             // After press(), "Meeting" joins the stops between "Grumblix" and "Previous week",
             // compared with the plain overview row.
             static_cast<OverviewView *>(view->page())->press();
         },
         {QStringLiteral("Overview"), QStringLiteral("Time range"), QStringLiteral("Grumblix"),
          QStringLiteral("Meeting"), QStringLiteral("Previous week")}},
        {QStringLiteral("achievements"),
         [](A11yScene &s) { dashboard(s, DashboardTab::achievements); },
         {QStringLiteral("Achievements"), QStringLiteral("First of Many")}},
        {QStringLiteral("first-run card"),
         [](A11yScene &s) {
             // Not onboarded, so the first-run card shows over the overview. The card is the trap,
             // and its stops begin at "Let's go".
             DashboardView *view = dashboard(s, DashboardTab::overview, false);
             s.trap = view->onboarding();
         },
         {QStringLiteral("Let's go"), QStringLiteral("Grumblix"), QStringLiteral("Send me the Friday report"),
          QStringLiteral("Load a demo week")}},
        {QStringLiteral("confirmation dialog"),
         [](A11yScene &s) {
             DashboardView *view = dashboard(s, DashboardTab::overview);
             OverlayCenter *center = view->overlayHost()->center();
             // The dialog's content is the trap, so only its two buttons are stops, with the
             // confirm label "Delete" first.
             center->openDialog({QStringLiteral("Delete this incident?"),
                                 QStringLiteral("It goes from the history and every count."),
                                 QStringLiteral("Delete"), true, [] {}});
             s.trap = view->overlayHost()->layer(OverlayLayer::Kind::Dialog)->content();
         },
         {QStringLiteral("Delete"), QStringLiteral("Cancel")}},
        {QStringLiteral("drop-down list"),
         [](A11yScene &s) {
             QWidget *content = nullptr;
             QWidget *window = hostWindow(s, &content);
             // "boing" is the option that starts selected.
             auto *dropdown = new GXDropdown(sounds(), QStringLiteral("boing"), 200);
             dropdown->setAccessibleName(QStringLiteral("Sound"));
             window->layout()->addWidget(dropdown);
             showActive(window);
             // Focused first, as Tab would leave it, then opened. The pop-up content is the trap,
             // and its one stop reads "Sound", the drop-down's accessible name.
             dropdown->setFocus(Qt::TabFocusReason);
             dropdown->openMenu();
             s.trap = OverlayCenter::of(window)->popup()->content;
         },
         {QStringLiteral("Sound")}},
        {QStringLiteral("pop-over"),
         [](A11yScene &s) {
             QWidget *content = nullptr;
             QWidget *window = hostWindow(s, &content);
             auto *opener = new ChunkyButton(QStringLiteral("Share"), Theme::card, Theme::ink);
             window->layout()->addWidget(opener);
             showActive(window);
             auto *menu = new QWidget;
             auto *row = new QHBoxLayout(menu);
             row->addWidget(new GhostButton(QStringLiteral("Copy")));
             row->addWidget(new GhostButton(QStringLiteral("Save")));
             OverlayCenter *center = OverlayCenter::of(window);
             // The pop-over is placed at the opener's frame, and its two ghost buttons are the
             // only stops inside the trap.
             center->show(center->frameOf(opener), 200, false, new PopoverSurface(menu));
             s.trap = center->popup()->content;
         },
         {QStringLiteral("Copy"), QStringLiteral("Save")}},
        {QStringLiteral("tray panel"),
         [](A11yScene &s) {
             seedWeek(*s.fixture);
             auto *panel = new MenuPanelView(
                 *s.fixture->model, [] {}, 7);
             // The tray panel is its own top-level window, so the scene owns it directly, without
             // dashboard().
             s.window.reset(panel);
             showActive(panel);
         },
         {QStringLiteral("Grumblix"), QStringLiteral("Dashboard"), QStringLiteral("Report"),
          QStringLiteral("Settings")}},
        {QStringLiteral("tray panel after a press"),
         [](A11yScene &s) {
             seedWeek(*s.fixture);
             auto *panel = new MenuPanelView(
                 *s.fixture->model, [] {}, 7);
             s.window.reset(panel);
             showActive(panel);
             // The press adds "Meeting" after "Grumblix", just as it does on the overview.
             panel->press();
         },
         {QStringLiteral("Grumblix"), QStringLiteral("Meeting"), QStringLiteral("Dashboard"),
          QStringLiteral("Report"), QStringLiteral("Settings")}},
        {QStringLiteral("toast"),
         [](A11yScene &s) {
             ModelFixture &f = *s.fixture;
             seedWeek(f);
             // The toast is about a fresh unfiled incident logged at now.
             const VorpEvent event = f.seed(f.now, std::nullopt, QStringLiteral("Terminal"),
                                            QStringLiteral("org.gnome.Terminal"));
             auto *toast = new HUDView(
                 *f.model, event, [] {}, [](bool) {});
             // The toast is shown without activating, so it never takes the keyboard. The scene
             // waits only for exposure, and its tab stops are empty.
             toast->setAttribute(Qt::WA_ShowWithoutActivating);
             s.window.reset(toast);
             toast->show();
             if (!QTest::qWaitForWindowExposed(toast))
                 qWarning("toast not shown");
         },
         {}},

        // The history and triggers pages with their overlays.
        {QStringLiteral("history"),
         [](A11yScene &s) { dashboard(s, DashboardTab::history); },
         {QStringLiteral("History"), QStringLiteral("Filter by trigger"),
          QStringLiteral("Search notes & apps"), QStringLiteral("Incidents")}},
        {QStringLiteral("history with the editor"),
         [](A11yScene &s) { historyWithEditor(s); },
         {QStringLiteral("History"), QStringLiteral("Filter by trigger"),
          QStringLiteral("Search notes & apps"), QStringLiteral("Incidents"),
          QStringLiteral("Delete incident"), QStringLiteral("Meeting"), QStringLiteral("Note")}},
        {QStringLiteral("history delete confirmation"),
         [](A11yScene &s) {
             // askDelete() opens the confirmation in the dashboard's dialog layer, which becomes
             // the trap.
             historyWithEditor(s)->detail()->askDelete();
             auto *view = static_cast<DashboardView *>(s.window.get());
             s.trap = view->overlayHost()->layer(OverlayLayer::Kind::Dialog)->content();
         },
         {QStringLiteral("Delete"), QStringLiteral("Cancel")}},
        {QStringLiteral("history row menu"),
         [](A11yScene &s) {
             HistoryList *list = historyWithEditor(s)->list();
             // Focused first, so the menu event comes to a list that holds the keyboard, as the
             // Menu key would find it.
             list->setFocus(Qt::TabFocusReason);
             // The Keyboard reason, as the Menu key sends; the pop-up it opens has "Delete
             // incident" as its only stop.
             QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
             QApplication::sendEvent(list, &menuKey);
             s.trap = OverlayCenter::of(list)->popup()->content;
         },
         {QStringLiteral("Delete incident")}},
        {QStringLiteral("triggers"),
         [](A11yScene &s) { dashboard(s, DashboardTab::triggers); },
         {QStringLiteral("Triggers"), QStringLiteral("Move Meeting down"), QStringLiteral("Pick an icon"),
          QStringLiteral("Name, e.g. Jira")}},
        {QStringLiteral("trigger row's controls"),
         [](A11yScene &s) {
             // The walk starts on the last row's delete button, "Delete Jira", and goes on through
             // the add card.
             triggersWithCustom(s)->rows().last()->deleteButton()->setFocus(Qt::TabFocusReason);
         },
         {QStringLiteral("Delete Jira"), QStringLiteral("Pick an icon"), QStringLiteral("Name, e.g. Jira"),
          QStringLiteral("Triggers")}},
        {QStringLiteral("add card"),
         [](A11yScene &s) {
             GXTextField *name = triggersWithCustom(s)->addCard()->nameField();
             // With text in the name field, "Save trigger" joins the stops right after it; the
             // plain triggers row has no such stop.
             name->setText(QStringLiteral("Printer"));
             name->setFocus(Qt::TabFocusReason);
         },
         {QStringLiteral("Name, e.g. Jira"), QStringLiteral("Save trigger"), QStringLiteral("Triggers"),
          QStringLiteral("Move Meeting down"), QStringLiteral("Pick an icon")}},
        {QStringLiteral("emoji pop-over"),
         [](A11yScene &s) {
             QWidget *content = nullptr;
             QWidget *window = hostWindow(s, &content);
             // The page fills a larger window with no margins around it.
             window->resize(1000, 760);
             window->layout()->setContentsMargins(0, 0, 0, 0);
             // With an emoji picker installed, as the button beside the free field needs.
             auto *page = new TriggersView(*s.fixture->model, [] {});
             window->layout()->addWidget(page);
             showActive(window);
             // The picker's pop-up is the trap; its stops start with an emoji and end with the
             // field and the system picker button.
             page->openEmojiPicker();
             s.trap = OverlayCenter::of(window)->popup()->content;
         },
         {QStringLiteral("🤡"), QStringLiteral("Or type any emoji"),
          QStringLiteral("Open the system emoji picker")}},
        // The settings and report pages with their overlays.
        {QStringLiteral("settings"),
         [](A11yScene &s) { settingsPage(s); },
         {QStringLiteral("Settings"),
          QStringLiteral("Panic shortcut: Ctrl+Alt+K"),
          QStringLiteral("Reset"),
          QStringLiteral("Classic E-Stop"),
          QStringLiteral("THUNK"),
          QStringLiteral("Look"),
          QStringLiteral("Show toast after the shortcut"),
          QStringLiteral("Close the tray panel after logging"),
          QStringLiteral("Show today's count in the tray"),
          QStringLiteral("Launch at login"),
          QStringLiteral("Check for updates automatically"),
          QStringLiteral("Check now"),
          QStringLiteral("Friday report, every Friday at 16:00"),
          QStringLiteral("New personal record"),
          QStringLiteral("Unusually calm day (17:00)"),
          QStringLiteral("Allow notifications\u2026"),
          QStringLiteral("Export CSV\u2026"),
          QStringLiteral("Add demo data"),
          QStringLiteral("Remove demo data"),
          QStringLiteral("Erase everything\u2026")}},
        {QStringLiteral("settings erase confirmation"),
         [](A11yScene &s) {
             // confirmErase() opens the erase dialog over the settings page; dialogOf() fetches it
             // for the trap.
             settingsPage(s)->dataCard()->confirmErase();
             s.trap = dialogOf(s);
         },
         {QStringLiteral("Erase everything"), QStringLiteral("Cancel")}},
        {QStringLiteral("report"),
         [](A11yScene &s) { reportPage(s); },
         {QStringLiteral("Friday Report"), QStringLiteral("Previous week"), QStringLiteral("Midnight"),
          QStringLiteral("Export PNG\u2026"), QStringLiteral("Copy image"), QStringLiteral("Share\u2026"),
          QStringLiteral("Post on X"), QStringLiteral("LinkedIn")}},
        {QStringLiteral("report of an earlier week"),
         [](A11yScene &s) {
             // The theme shows among the stops: "Receipt" here, where the plain report row has
             // "Midnight".
             s.fixture->prefs->setReportTheme(QStringLiteral("receipt"));
             // One week back adds "Next week" after "Previous week".
             reportPage(s)->stepBack();
         },
         {QStringLiteral("Friday Report"), QStringLiteral("Previous week"), QStringLiteral("Next week"),
          QStringLiteral("Receipt"), QStringLiteral("Export PNG\u2026"), QStringLiteral("Copy image"),
          QStringLiteral("Share\u2026"), QStringLiteral("Post on X"), QStringLiteral("LinkedIn")}},
        {QStringLiteral("report share menu"),
         [](A11yScene &s) {
             ReportView *page = reportPage(s);
             page->shareButton()->setFocus(Qt::TabFocusReason);
             // The share button is focused before the menu opens, and the menu's only stop is
             // "Copy image".
             page->openShareMenu();
             s.trap = OverlayCenter::of(page)->popup()->content;
         },
         {QStringLiteral("Copy image")}},
        {QStringLiteral("update window"),
         [](A11yScene &s) {
             // The services hang on the model, not the window, so they outlive the UpdateWindow
             // that uses their update service.
             auto *services = new SettingsSceneServices(*s.fixture);
             auto *window = new UpdateWindow(services->updates);
             s.window.reset(window);
             showActive(window);
         },
         {QStringLiteral("Automatically check for updates"), QStringLiteral("Close"),
          QStringLiteral("Check Now")}},
    };
}

// Searches a fresh copy of the rows by name. An unknown name ends the run with qFatal, so the
// return after it is never reached.
std::unique_ptr<A11yScene> buildA11yScene(const QString &name)
{
    for (const A11ySceneRow &row : a11yScenes()) {
        if (row.name != name)
            continue;
        auto scene = std::make_unique<A11yScene>();
        // A fresh fixture per scene, so no scene sees another's incidents, triggers or prefs.
        scene->fixture = std::make_unique<ModelFixture>();
        row.build(*scene);
        // Lets posted show, layout and focus events land before the test reads the tree or presses
        // Tab.
        QApplication::processEvents();
        return scene;
    }
    qFatal("no scene named %s", qPrintable(name));
    return nullptr;
}

} // namespace TestSupport
