/*
 * Runs the settings page against a real X server and checks the global hot key end to end. The
 * binary has a child mode: started with --window it only shows a plain window titled "Elsewhere",
 * so a key can be pressed while another program is active. The test builds an AppModel with a
 * HotKeyService over the platform backend, shows SettingsView, and drives keys and clicks with
 * xdotool. Shortcut logs are counted from the model's events, and altShiftFIsFree probes from a
 * second X connection whether Alt+Shift+F is still grabbed. The steps must run in order, since
 * each relies on the shortcut the one before it left.
 */
#include "app/AppModel.h"
#include "app/DashboardWindow.h"
#include "app/Toast.h"
#include "features/settings/SettingsView.h"
#include "features/settings/ShortcutRecorder.h"
#include "models/Prefs.h"
#include "platform/HotKeyBackend.h"
#include "services/HotKeyService.h"
#include "shell/Platform.h"
#include "shell/PlatformAdapters.h"
#include "support/DesktopTools.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <X11/Xlib.h>

using DesktopTools::run;
using DesktopTools::waitFor;

namespace {

// Child mode: a plain window of another program, until killed.
int runWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Elsewhere"));
    window.resize(300, 200);
    window.show();
    return app.exec();
}

// Whether another X client can take Alt+Shift+F: only when no one holds it any more.
bool altShiftFIsFree()
{
    Display *other = XOpenDisplay(nullptr);
    if (!other)
        return false;
    // Static because the error handler is a captureless lambda turned into a plain function
    // pointer and cannot capture a local; it is reset to 0 on each call.
    static int errors;
    errors = 0;
    XErrorHandler previous = XSetErrorHandler([](Display *, XErrorEvent *) -> int {
        ++errors;
        return 0;
    });
    // Mod1Mask is Alt. If another client already holds this combination on the root window, the
    // server answers the grab with an error, which the handler counts.
    XGrabKey(other, XKeysymToKeycode(other, 'f'), ShiftMask | Mod1Mask, DefaultRootWindow(other), True,
             GrabModeAsync, GrabModeAsync);
    // Waits for the server to handle the grab, so any error reaches the handler before the
    // previous one is put back.
    XSync(other, False);
    XSetErrorHandler(previous);
    // Closing the connection also drops this probe's own grab, so a successful probe does not keep
    // the key taken.
    XCloseDisplay(other);
    return errors == 0;
}

QString activeWindowName()
{
    // trimmed drops the newline that ends xdotool's output.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
        .trimmed();
}

} // namespace

// The recorder on a real X server: keys typed with xdotool reach the page while it records, and
// the recorded combination then logs from any window while the old one no longer does.
class TestShortcutRecorderDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        QVERIFY2(DesktopTools::hasProgram(QStringLiteral("xdotool")), "xdotool is missing");
        QVERIFY2(DesktopTools::hasProgram(QStringLiteral("openbox")), "openbox is missing");
        TestSupport::isolateFolders();
        QVERIFY(DesktopTools::startWindowManager(this));
    }

    void recordedShortcutLogsFromAnotherWindow()
    {
        QTemporaryDir dir;
        Prefs prefs(dir.filePath(QStringLiteral("Grumblix.conf")));
        prefs.setHasOnboarded(true);
        AppModel model(dir.filePath(QStringLiteral("Grumblix.store")), prefs);
        QVERIFY(model.isValid());
        // The backend is chosen by platform name, xcb here because initTestCase skips anything
        // else.
        HotKeyService hotKeys(Platform::hotKeyBackend(QGuiApplication::platformName()));
        GlobalHotKeyAdapter adapter(hotKeys);
        AppServices services;
        services.hotKey = &adapter;
        model.setServices(std::move(services));
        // Bootstrapping registers the default combination, so hotKeyRegistered must already be
        // true.
        model.bootstrap({QStringLiteral("grumblix")});
        QVERIFY(model.hotKeyRegistered());

        // Counts events whose source is "shortcut"; each comparison adds 1 or 0.
        auto shortcutLogs = [&] {
            int n = 0;
            for (const VorpEvent &event : model.allEvents())
                n += event.sourceRaw == QLatin1String("shortcut");
            return n;
        };

        SettingsServices settings;
        settings.hotKeys = &hotKeys;
        SettingsView page(model, settings);
        page.setWindowTitle(QStringLiteral("Grumblix Settings"));
        page.resize(1100, 800);
        page.show();
        QVERIFY(DesktopTools::activate(page));
        QVERIFY(waitFor([] { return activeWindowName() == QLatin1String("Grumblix Settings"); }));

        // The default combination logs before anything is recorded.
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+shift+f")});
        QVERIFY(waitFor([&] { return shortcutLogs() == 1; }));
        // Right after it logs, the default combination is still held by this process, so the
        // probe's grab fails.
        QVERIFY(!altShiftFIsFree());

        ShortcutRecorder *recorder = page.recorder();
        QVERIFY(waitFor([&] { return recorder->button()->isVisible(); }));
        // Taken once and reused for both recordings; the button is expected to stay where it is.
        const QPoint centre = recorder->button()->mapToGlobal(recorder->button()->rect().center());
        auto startRecording = [&] {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
            // Returns whether recording began within waitFor's limit, so each call site can verify
            // it.
            return waitFor([&] { return recorder->isRecording(); });
        };
        QVERIFY(startRecording());

        // While recording the old combination is released: it reaches the page (which takes it as
        // the new shortcut) instead of logging.
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+shift+f")});
        QVERIFY(waitFor([&] { return !recorder->isRecording(); }));
        // Recording ended, yet the shortcut still equals the default, because the combination
        // typed is the default one; the count staying 1 shows the grab was released while
        // recording.
        QCOMPARE(model.shortcut(), Shortcut::defaultShortcut());
        QCOMPARE(shortcutLogs(), 1);

        QVERIFY(startRecording());

        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+k")});
        QVERIFY(waitFor([&] { return !recorder->isRecording(); }));
        // Ctrl maps to controlBit and Alt to optionBit, with "K" as the key's label.
        QCOMPARE(model.shortcut(),
                 (Shortcut{Qt::Key_K, Shortcut::controlBit | Shortcut::optionBit, QStringLiteral("K")}));
        QVERIFY(model.hotKeyRegistered());
        // The new combination is also written to the prefs file, not only held in the model.
        QCOMPARE(Shortcut::load(prefs), model.shortcut());
        QCOMPARE(shortcutLogs(), 1); // typed into the recorder, not logged

        QProcess *other = DesktopTools::startDetachedChild(QCoreApplication::applicationFilePath(),
                                                           {QStringLiteral("--window")}, this);
        // The child's window must be the active one, so the press below comes from another
        // program's window.
        QVERIFY(waitFor([] { return activeWindowName() == QLatin1String("Elsewhere"); }));
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+k")});
        QVERIFY(waitFor([&] { return shortcutLogs() == 2; }));
        QCOMPARE(model.allEvents().last().sourceRaw, QStringLiteral("shortcut"));

        // The old combination is no longer ours: another program can take it.
        QVERIFY(altShiftFIsFree());

        // The child otherwise runs until killed, as its exec loop never returns on its own.
        other->kill();
        other->waitForFinished();
    }
};

int main(int argc, char **argv)
{
    // Only exactly one argument, "--window", selects child mode; anything else is handed to QTest.
    if (argc == 2 && qstrcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv);
    QApplication app(argc, argv);
    TestShortcutRecorderDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shortcutrecorder.moc"
