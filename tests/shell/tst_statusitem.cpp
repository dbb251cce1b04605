/*
 * Drives the tray icon controller through a fresh ShellFixture per test row and reads back what it
 * shows: the BadgeLook from currentLook(), the menus from buildMenu() and menu(), the tray tooltip
 * and the panel pointer. Tests act through prefs, model->log, perform(TrayAction) and openPanel,
 * mostly in that order, then check the result. Flashes and panel fade-outs run on timers, so those
 * checks poll with QTRY and bounded timeouts. Folders are isolated once for the whole run, before
 * any fixture exists.
 */
#include "features/panel/MenuPanelView.h"
#include "platform/Appearance.h"
#include "shell/FloatingPanel.h"
#include "shell/HUDController.h"
#include "shell/StatusItemController.h"
#include "shell/WindowManager.h"
#include "support/FakeColorScheme.h"
#include "support/FullDisk.h"
#include "support/ShellFixture.h"
#include "support/TestSupport.h"
#include "ui/ButtonSkin.h"
#include "ui/TriggerGrid.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

using TestSupport::ShellFixture;

class StatusItemTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> f;

    // Each call builds a new menu that the unique_ptr deletes on return. Separators become "-" so
    // a test can compare the whole layout, order included, as one list.
    QStringList menuTitles()
    {
        std::unique_ptr<QMenu> menu(f->statusItem()->buildMenu());
        QStringList titles;
        for (QAction *action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }

    // Matches on the visible text, so titles must match exactly, including the "…" character.
    static QAction *menuAction(QMenu *menu, const QString &title)
    {
        return TestSupport::findAction(menu, title);
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::isolateFolders(); }
    // A new fixture for every test function and every data row, so counts, prefs and panels never
    // carry over.
    void init() { f = std::make_unique<ShellFixture>(); }
    // Destroys the fixture, and with it the controller and any open panel, before the next row
    // starts.
    void cleanup() { f.reset(); }

    void countInTheIcon_data()
    {
        QTest::addColumn<bool>("showCount");
        QTest::addColumn<int>("logs");
        QTest::addColumn<int>("shown");
        // With the preference off the icon shows 0 even with seven logs; with it on, zero logs
        // also shows 0.
        QTest::newRow("off") << false << 7 << 0;
        QTest::newRow("on, none today") << true << 0 << 0;
        QTest::newRow("on, seven") << true << 7 << 7;
    }

    void countInTheIcon()
    {
        QFETCH(bool, showCount);
        QFETCH(int, logs);
        QFETCH(int, shown);
        // The preference is set before updateTitle, so the look is recomputed with it.
        f->prefs->setValue(PrefKey::showCountInMenuBar, showCount);
        f->statusItem()->updateTitle(logs);
        QCOMPARE(f->statusItem()->currentLook().count, shown);
        // updateTitle alone never fills the badge; only a flash does.
        QVERIFY(!f->statusItem()->currentLook().filled);
    }

    void iconFollowsTheDesktopNotTheAppLook_data()
    {
        QTest::addColumn<int>("desktop");
        QTest::addColumn<int>("app");
        QTest::addColumn<QColor>("ink");
        using S = ColorSchemeSource::Scheme;
        using M = Appearance::Mode;
        // Enums travel as int in the data columns and are cast back in the test. Each row pairs an
        // app mode with the opposite or matching desktop scheme; only the desktop scheme decides
        // the ink.
        QTest::newRow("dark app on a light panel") << int(S::Light) << int(M::Dark) << QColor(Qt::black);
        QTest::newRow("light app on a dark panel") << int(S::Dark) << int(M::Light) << QColor(Qt::white);
        QTest::newRow("both following a dark desktop") << int(S::Dark) << int(M::System) << QColor(Qt::white);
    }

    void iconFollowsTheDesktopNotTheAppLook()
    {
        QFETCH(int, desktop);
        QFETCH(int, app);
        QFETCH(QColor, ink);
        FakeColorScheme source;
        f->appearance->setSystemSource(&source);
        f->appearance->setMode(Appearance::Mode(app));
        // Draws the icon once under the initial scheme, so the change below must trigger a redraw.
        f->statusItem()->updateTitle(0);
        // The panel changes its scheme while the icon is up: the icon is redrawn.
        source.set(ColorSchemeSource::Scheme(desktop));
        QCOMPARE(f->statusItem()->currentLook().ink, ink);
        // Detaches the stack-local source before it is destroyed at the end of the function, and
        // puts the mode back to System for later rows.
        f->appearance->setSystemSource(nullptr);
        f->appearance->setMode(Appearance::Mode::System);
    }

    void flashShowsSkinThenNewCount_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("expectedSkin");
        QTest::newRow("stored") << QStringLiteral("toxic") << QStringLiteral("toxic");
        // "Toxic" differs from a known name only by case and falls back to classic, so skin names
        // are matched exactly.
        QTest::newRow("unknown name") << QStringLiteral("Toxic") << QStringLiteral("classic");
    }

    void flashShowsSkinThenNewCount()
    {
        QFETCH(QString, skin);
        QFETCH(QString, expectedSkin);
        f->prefs->setValue(PrefKey::showCountInMenuBar, true);
        f->prefs->setValue(PrefKey::buttonSkin, skin);
        f->model->log(EventSource::menuBar);
        // The first log flashes too; waiting for it to end lets the count settle at 1 before the
        // second log.
        QTRY_VERIFY_WITH_TIMEOUT(!f->statusItem()->isFlashing(), 1000);
        QCOMPARE(f->statusItem()->currentLook().count, 1);

        f->model->log(EventSource::menuBar);
        const BadgeLook flashing = f->statusItem()->currentLook();
        const ButtonSkin::Palette palette = ButtonSkin::fromRawValue(expectedSkin)->palette();
        QVERIFY(f->statusItem()->isFlashing());
        QVERIFY(flashing.filled);
        QCOMPARE(flashing.fill, palette.cap);
        QCOMPARE(flashing.label, palette.label);
        // The count stays at 1 during the flash and turns to 2 only once the flash ends.
        QCOMPARE(flashing.count, 1); // the old count until the flash ends

        QTRY_VERIFY_WITH_TIMEOUT(!f->statusItem()->isFlashing(), 1000);
        QVERIFY(!f->statusItem()->currentLook().filled);
        QCOMPARE(f->statusItem()->currentLook().count, 2);
    }

    void overlappingFlashesEndWithTheFirst()
    {
        // Started before the first log, so the elapsed time covers both logs and the 300 ms pause
        // between them.
        QElapsedTimer clock;
        clock.start();
        f->model->log(EventSource::menuBar);
        // The 300 ms pause puts the second log inside the first one's flash.
        QTest::qWait(300);
        f->model->log(EventSource::menuBar);
        QTRY_VERIFY_WITH_TIMEOUT(!f->statusItem()->isFlashing(), 1000);
        QVERIFY2(clock.elapsed() < 950, "the first flash's end clears the flash");
    }

    void menuEntries()
    {
        // The head entry carries the current shortcut label after two spaces; the second separator
        // sits just before Quit.
        QCOMPARE(menuTitles(), (QStringList{QStringLiteral("GRUMBLIX  (Alt+Shift+F)"), QStringLiteral("-"),
                                            QStringLiteral("Open Dashboard"), QStringLiteral("Friday Report"),
                                            QStringLiteral("Settings…"), QStringLiteral("Check for Updates…"),
                                            QStringLiteral("-"), QStringLiteral("Quit Grumblix")}));
        std::unique_ptr<QMenu> menu(f->statusItem()->buildMenu());
        QCOMPARE(menuAction(menu.get(), QStringLiteral("Settings…"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+,")));
        QCOMPARE(menuAction(menu.get(), QStringLiteral("Quit Grumblix"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+Q")));
        // Without an update service the entry cannot be chosen.
        QVERIFY(!menuAction(menu.get(), QStringLiteral("Check for Updates…"))->isEnabled());

        // A new shortcut shows the next time the menu opens.
        Shortcut shortcut;
        shortcut.keyCode = Qt::Key_F9;
        shortcut.carbonModifiers = Shortcut::controlBit;
        shortcut.keyLabel = QStringLiteral("F9");
        // Control bit with F9 is rendered as "Ctrl+F9". menuTitles builds a new menu, so the new
        // label shows without any refresh call.
        f->model->setShortcut(shortcut);
        QCOMPARE(menuTitles().first(), QStringLiteral("GRUMBLIX  (Ctrl+F9)"));
    }

    void unsavedChangesShowInToolTipAndMenu()
    {
        // The fixture is torn down and rebuilt after FullDisk exists, so the new model is created
        // while FullDisk is in place.
        f.reset();
        FullDisk disk;
        f = std::make_unique<ShellFixture>();
        // One-hour retry delays keep any automatic retry out of the test; the explicit flush below
        // is the only save.
        f->model->setSaveRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
        const QString rest = StatusItemController::toolTip();
        const QString entry = QStringLiteral("GRUMBLIX  (Alt+Shift+F)");
        QCOMPARE(f->statusItem()->trayIcon()->toolTip(), rest);

        disk.setFull(true);
        f->model->log(EventSource::menuBar);
        f->model->log(EventSource::menuBar);
        // Two logs while the disk is full give the count 2 in the summary.
        const QString summary = QStringLiteral("2 incidents aren't saved yet: the disk is full.");
        QCOMPARE(f->statusItem()->trayIcon()->toolTip(),
                 rest + QStringLiteral("\n") + summary +
                     QStringLiteral(" Grumblix keeps them while it runs and saves them once there is room."));
        // One line at the head of the menu that cannot be chosen; the entries follow as always.
        QCOMPARE(menuTitles().mid(0, 3), (QStringList{summary, QStringLiteral("-"), entry}));
        std::unique_ptr<QMenu> menu(f->statusItem()->buildMenu());
        QVERIFY(!menu->actions().first()->isEnabled());
        // The menu attached to the icon, which a StatusNotifier host exports, follows as well.
        QCOMPARE(f->statusItem()->menu()->actions().first()->text(), summary);

        disk.setFull(false);
        // Freeing the disk and flushing must succeed before the tooltip and both menus drop the
        // summary line.
        QVERIFY(f->model->flushPendingChanges());
        QCOMPARE(f->statusItem()->trayIcon()->toolTip(), rest);
        QCOMPARE(menuTitles().first(), entry);
        QCOMPARE(f->statusItem()->menu()->actions().first()->text(), entry);
        // Dropped here while the local FullDisk still exists; otherwise the fixture would outlive
        // it until cleanup.
        f.reset();
    }

    void menuLogAndQuickLog_data()
    {
        QTest::addColumn<bool>("showHUD");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("alt-click, toast") << true << false;
        QTest::newRow("alt-click, no toast") << false << false;
        QTest::newRow("menu entry, toast") << true << true;
        QTest::newRow("menu entry, no toast") << false << true;
    }

    void menuLogAndQuickLog()
    {
        QFETCH(bool, showHUD);
        QFETCH(bool, fromMenu);
        f->prefs->setValue(PrefKey::showHUD, showHUD);
        if (fromMenu) {
            std::unique_ptr<QMenu> menu(f->statusItem()->buildMenu());
            // The first entry is the titled log entry at the head of the menu.
            menu->actions().first()->trigger();
        } else {
            f->statusItem()->perform(TrayAction::QuickLog);
        }
        QCOMPARE(f->storedCount(), 1);
        QCOMPARE(f->model->allEvents().first().sourceRaw, QStringLiteral("menuBar"));
        // With toasts off the HUD window may never be created, so the pointer is checked before
        // visibility.
        QCOMPARE(f->hud()->window() && f->hud()->window()->isVisible(), showHUD);
        QVERIFY(!f->statusItem()->panel()); // the quick log never opens the panel
    }

    void clickTogglesPanel()
    {
        StatusItemController *item = f->statusItem();
        item->perform(TrayAction::TogglePanel);
        // QPointer turns null once the widget is deleted, which lets the last check wait for the
        // fade-out to finish.
        QPointer<FloatingPanel> first = item->panel();
        QVERIFY(first && first->isVisible());
        item->perform(TrayAction::TogglePanel);
        // panel() is null right after closing, even though the old widget still fades out.
        QVERIFY(!item->panel());
        // Clicking again while the old panel still fades out opens a new one.
        item->perform(TrayAction::TogglePanel);
        QVERIFY(item->panel() && item->panel() != first);
        QTRY_VERIFY(!first);
    }

    void iconHighlightedWhileThePanelIsOpen_data()
    {
        QTest::addColumn<QString>("route");
        for (const char *route : {"click", "escape", "pick", "dashboard"})
            QTest::newRow(route) << QString::fromLatin1(route);
    }

    void iconHighlightedWhileThePanelIsOpen()
    {
        // On from the opening until the panel closes, whichever way it closes.
        QFETCH(QString, route);
        StatusItemController *item = f->statusItem();
        QVERIFY(!item->currentLook().highlighted);
        item->perform(TrayAction::TogglePanel);
        // Highlight is on as soon as the panel opens, before any press.
        QVERIFY(item->isHighlighted() && item->currentLook().highlighted);
        // A press in the panel flashes the icon on its plate.
        QWidget *button = item->panel()->findChild<QWidget *>(QStringLiteral("logButton"));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // A press flashes the badge without dropping the highlight.
        QVERIFY(item->currentLook().filled && item->currentLook().highlighted);
        if (route == QLatin1String("click")) {
            item->perform(TrayAction::TogglePanel);
        } else if (route == QLatin1String("escape")) {
            QTest::keyClick(button, Qt::Key_Escape);
        } else if (route == QLatin1String("pick")) {
            item->panel()->findChild<MenuPanelView *>()->triggerGrid()->tiles().at(0)->click();
            // A pick closes the panel only after a delay, hence the 2000 ms wait.
            QTRY_VERIFY_WITH_TIMEOUT(!item->panel(), 2000);
        } else {
            // Uses the menu attached to the icon rather than a freshly built one.
            menuAction(item->menu(), QStringLiteral("Open Dashboard"))->trigger();
        }
        QVERIFY(!item->panel());
        QVERIFY(!item->isHighlighted() && !item->currentLook().highlighted);
        // The flash from the press may outlast the panel; once it ends the badge is neither filled
        // nor highlighted.
        QTRY_VERIFY(!item->isFlashing());
        QVERIFY(!item->currentLook().highlighted && !item->currentLook().filled);
    }

    void escapeClosesPanelAndIsSwallowed()
    {
        StatusItemController *item = f->statusItem();
        item->openPanel();
        QPointer<FloatingPanel> panel = item->panel();
        QWidget *button = panel->findChild<QWidget *>(QStringLiteral("logButton"));
        QVERIFY(button);
        // Other keys leave the panel open; only Escape closes it.
        QTest::keyClick(button, Qt::Key_A); // other keys pass
        QVERIFY(item->panel());
        QTest::keyClick(button, Qt::Key_Escape);
        QVERIFY(!item->panel());
        // The widget itself goes away later, after its fade-out.
        QTRY_VERIFY(!panel);
    }

    void panelButtonLogsWithoutToast()
    {
        f->statusItem()->openPanel();
        QWidget *button = f->statusItem()->panel()->findChild<QWidget *>(QStringLiteral("logButton"));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(f->storedCount(), 1);
        QCOMPARE(f->model->allEvents().first().sourceRaw, QStringLiteral("menuBar"));
        // A press in the panel never creates the HUD window.
        QVERIFY(!f->hud()->window());
        // The panel stays for the trigger picker; a pick files the incident and closes it soon
        // ("autoClosePanel" is on by default).
        auto *view = f->statusItem()->panel()->findChild<MenuPanelView *>();
        QVERIFY(view && view->showsPicker());
        view->triggerGrid()->tiles().at(0)->click();
        // A pick sets the trigger on the incident already filed by the press.
        QVERIFY(f->model->allEvents().first().triggerKey);
        QTRY_VERIFY_WITH_TIMEOUT(!f->statusItem()->panel(), 2000);
    }

    void dashboardEntriesPickTheirPage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<DashboardTab>("tab");
        QTest::newRow("dashboard") << QStringLiteral("Open Dashboard") << DashboardTab::overview;
        QTest::newRow("report") << QStringLiteral("Friday Report") << DashboardTab::report;
        QTest::newRow("settings") << QStringLiteral("Settings…") << DashboardTab::settings;
    }

    void dashboardEntriesPickTheirPage()
    {
        QFETCH(QString, entry);
        QFETCH(DashboardTab, tab);
        // Starting on the history tab proves that each entry moves the dashboard to its own page.
        f->model->setDashboardTab(DashboardTab::history);
        f->statusItem()->openPanel();
        std::unique_ptr<QMenu> menu(f->statusItem()->buildMenu());
        menuAction(menu.get(), entry)->trigger();
        QCOMPARE(f->model->dashboardTab(), tab);
        QVERIFY(f->windows()->window()->isVisible());
        // Opening the dashboard also closes the panel.
        QVERIFY(!f->statusItem()->panel());
    }

    void menuClosesThePanelFirst()
    {
        f->statusItem()->openPanel();
        f->statusItem()->perform(TrayAction::ShowMenu);
        QVERIFY(!f->statusItem()->panel());
        // The popup shows asynchronously after the panel closes; it is closed again so it does not
        // outlive the fixture.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
    }
};

// QTEST_MAIN creates the application object the widgets need. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(StatusItemTest)
#include "tst_statusitem.moc"
