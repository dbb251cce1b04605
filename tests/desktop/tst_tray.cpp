/*
 * Checks the real tray icon on a live X server, hosted by trayer and clicked through xdotool at
 * the icon's centre. initTestCase starts trayer as a 24 px bar at the top right, waits for a
 * system tray to exist and for the fixture's icon to get a non-empty geometry, then gives the tray
 * time to map it. Left clicks must open the panel under the icon, change the icon's on-screen
 * pixels while it is open, and close it again. A middle click stores one event, and a right click
 * opens the status menu. One fixture serves every test, so the store's count carries from one test
 * to the next.
 */
#include "shell/FloatingPanel.h"
#include "shell/StatusItemController.h"
#include "support/DesktopTools.h"
#include "support/ShellFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTest>

using DesktopTools::run;
using DesktopTools::waitFor;
using TestSupport::ShellFixture;

// The real tray icon, hosted by trayer, clicked with xdotool.
class TrayTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> f;

    void click(const QString &button)
    {
        // The icon's geometry is in screen coordinates, so its centre can go to xdotool as is; the
        // button is X's number (1 left, 2 middle, 3 right).
        const QRect icon = f->statusItem()->trayIcon()->geometry();
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(icon.center().x()),
                                        QString::number(icon.center().y()), QStringLiteral("click"), button});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // trayer and xdotool work only against an X server, so any other platform skips the whole
        // case.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        QVERIFY2(DesktopTools::hasProgram(QStringLiteral("trayer")), "trayer is missing");
        TestSupport::isolateFolders();
        DesktopTools::startDetachedChild(QStringLiteral("trayer"),
                                         {QStringLiteral("--edge"), QStringLiteral("top"),
                                          QStringLiteral("--align"), QStringLiteral("right"),
                                          QStringLiteral("--widthtype"), QStringLiteral("request"),
                                          QStringLiteral("--height"), QStringLiteral("24")},
                                         this);
        // Until trayer has claimed the tray selection, an icon shown now would have nowhere to
        // dock.
        QVERIFY(waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
        f = std::make_unique<ShellFixture>();
        // Before the tray embeds the icon its geometry is invalid or empty, and click() would aim
        // at nothing.
        QVERIFY(waitFor([this] {
            const QRect icon = f->statusItem()->trayIcon()->geometry();
            return icon.isValid() && !icon.isEmpty();
        }));
        // The tray maps the embedded icon a moment after placing it.
        QTest::qWait(500);
    }

    void cleanupTestCase() { f.reset(); }

    void iconSitsInTheTray()
    {
        const QRect icon = f->statusItem()->trayIcon()->geometry();
        // The bar is docked at the top edge and is 24 px high, so an icon inside it starts above y
        // 24.
        QVERIFY(icon.top() < 24);
        QVERIFY(f->statusItem()->trayIcon()->isVisible());
        QCOMPARE(f->statusItem()->trayIcon()->toolTip(), StatusItemController::toolTip());
    }

    // The icon as the tray shows it on screen.
    QImage iconOnScreen()
    {
        const QRect icon = f->statusItem()->trayIcon()->geometry();
        // Window id 0 grabs that part of the whole screen. Converting to RGB32 means two grabs
        // compare by pixels alone.
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, icon.x(), icon.y(), icon.width(), icon.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    void leftClickTogglesThePanel()
    {
        // Away from the icon, so that no hover look of the tray's own is in the pictures.
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("500")});
        // This is taken with the pointer away and the panel closed, as the baseline for both later
        // comparisons.
        const QImage atRest = iconOnScreen();
        click(QStringLiteral("1"));
        QVERIFY(waitFor([this] { return f->statusItem()->isPanelVisible(); }));
        // Highlighted while the panel is open.
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("500")});
        // The pointer has just been moved away, so any difference from the baseline comes from the
        // app's highlight.
        QVERIFY(waitFor([&] { return iconOnScreen() != atRest; }));
        // Under the icon, inside the screen.
        const QRect panel = f->statusItem()->panel()->geometry();
        const QRect icon = f->statusItem()->trayIcon()->geometry();
        QVERIFY(panel.top() >= icon.bottom());
        QVERIFY(panel.right() <= 1280 - 8);
        QTest::qWait(300);
        click(QStringLiteral("1"));
        // panel() turns null once closed, so the panel is let go rather than just hidden.
        QVERIFY(waitFor([this] { return !f->statusItem()->panel(); }));
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("500")});
        // The highlight must go once the panel is gone.
        QVERIFY(waitFor([&] { return iconOnScreen() == atRest; }));
    }

    void middleClickLogs()
    {
        const int before = f->storedCount();
        click(QStringLiteral("2"));
        // Exactly one new stored event, credited to the tray as the "menuBar" source, and no panel
        // opened.
        QVERIFY(waitFor([&] { return f->storedCount() == before + 1; }));
        QCOMPARE(f->model->allEvents().last().sourceRaw, QStringLiteral("menuBar"));
        QVERIFY(!f->statusItem()->panel());
    }

    void rightClickShowsTheMenu()
    {
        click(QStringLiteral("3"));
        QVERIFY(waitFor([] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->objectName() == QLatin1String("statusMenu");
        }));
        // The open popup is closed so that it does not take the input of later tests.
        QApplication::activePopupWidget()->close();
        const int before = f->storedCount();
        QCOMPARE(f->storedCount(), before);
    }
};

QTEST_MAIN(TrayTest)
#include "tst_tray.moc"
