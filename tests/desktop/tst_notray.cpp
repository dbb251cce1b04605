#include "app/AppModel.h"
#include "models/Prefs.h"
#include "shell/Shell.h"
#include "shell/StatusItemController.h"
#include "support/DesktopTools.h"
#include "support/ProgramFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

using DesktopTools::run;
using DesktopTools::waitFor;

// A desktop without any tray (GNOME without its AppIndicator extension): the dashboard stands in
// for the icon at once, so the program is never invisible, and a tray that comes up later gets the
// icon. Only a start at login gives a panel starting with the session its time first.
class NoTrayTest : public QObject
{
    Q_OBJECT

    QProcess *m_tray = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Shell> m_shell;

    void startTray()
    {
        m_tray = DesktopTools::startDetachedChild(QStringLiteral("trayer"),
                                                  {QStringLiteral("--edge"), QStringLiteral("top"),
                                                   QStringLiteral("--height"), QStringLiteral("24")},
                                                  this);
    }

    static bool dashboardShown()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("dashboard") && window->isVisible())
                return true;
        }
        return false;
    }

    bool iconInTheTray() const
    {
        const QRect icon = m_shell->statusItem()->trayIcon()->geometry();
        return icon.isValid() && !icon.isEmpty() && icon.top() < 24;
    }

    void startShell(const QStringList &arguments)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_shell = std::make_unique<Shell>();
        QVERIFY(m_shell->build({m_dir->filePath(QStringLiteral("Grumblix.conf")),
                                m_dir->filePath(QStringLiteral("Grumblix.store")),
                                m_dir->filePath(QStringLiteral("WindowState.conf"))},
                               Platform::forApplication()));
        m_shell->prefs()->setHasOnboarded(true);
        m_shell->start(QStringList{QStringLiteral("grumblix")} + arguments);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        QVERIFY2(DesktopTools::hasProgram(QStringLiteral("trayer")), "trayer is missing");
        TestSupport::isolateFolders();
    }

    void init() { QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable()); }

    void cleanup()
    {
        m_shell.reset();
        m_dir.reset();
        if (m_tray) {
            m_tray->kill();
            m_tray->waitForFinished();
            m_tray = nullptr;
        }
        QVERIFY(waitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }));
    }

    // The program as the menu starts it, on a desktop without a tray.
    void theProgramShowsItsDashboardWithoutWaiting()
    {
        ProgramFixture program;
        QVERIFY(program.isReady());
        QElapsedTimer sinceStart;
        sinceStart.start();
        QProcess *grumblix = program.start();
        const auto dashboards = [] {
            return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                   QStringLiteral("--name"), QStringLiteral("^Grumblix$")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        // Mapped as soon as it starts: long before the wait a start at login gives a tray.
        QVERIFY(waitFor([&] { return !dashboards().isEmpty(); }, 60000));
        QVERIFY2(sinceStart.elapsed() < StatusItemController::loginTrayGraceMs,
                 qPrintable(QStringLiteral("the dashboard came after %1 ms").arg(sinceStart.elapsed())));

        // Its icon goes to a tray that comes up afterwards: a window of the program's inside the tray's.
        startTray();
        const qint64 pid = grumblix->processId();
        const auto embedded = [pid] { return DesktopTools::iconInTrayer(pid); };
        QVERIFY(waitFor(embedded, 20000));
        QVERIFY(program.terminate());
    }

    void aMenuStartShowsTheDashboardAtOnceAndATrayLaterGetsTheIcon()
    {
        startShell({});
        // Shown by the start itself, before any timer could run.
        QVERIFY(dashboardShown());
        QVERIFY(!m_shell->statusItem()->isWaitingForTray());

        startTray();
        QVERIFY(waitFor([this] { return iconInTheTray(); }, 20000));
        // URLs still log.
        AppModel &model = *m_shell->model();
        model.handle(QStringLiteral("grumblix://log?note=no%20tray"));
        QCOMPARE(model.allEvents().size(), 1);
        QCOMPARE(model.allEvents().first().note, std::optional(QStringLiteral("no tray")));
    }

    void aStartAtLoginWaitsForATrayThatComesUp()
    {
        startShell({QStringLiteral("--autostart")});
        QVERIFY(!dashboardShown());
        QVERIFY(m_shell->statusItem()->isWaitingForTray());

        // The panel comes up with the session: the icon goes there and no dashboard comes.
        startTray();
        QVERIFY(waitFor([this] { return !m_shell->statusItem()->isWaitingForTray(); }, 20000));
        QVERIFY(waitFor([this] { return iconInTheTray(); }, 20000));
        QVERIFY(!dashboardShown());
    }
};

QTEST_MAIN(NoTrayTest)
#include "tst_notray.moc"
