/*
 * Runs the installed program on a real X desktop, with openbox and a trayer tray, and judges it by
 * its store file, its exit codes and its visible windows. initTestCase isolates the folders,
 * writes a config that skips the first-run card and a desktop entry tying the window class
 * GrumpyClass to "Grumpy Editor", then starts the window manager, the tray and one instance of the
 * program. The slots run in declaration order and share that instance and its store, so they
 * compare row counts against a "before" taken first, and the last slot ends the instance on
 * purpose. The same test binary, given --window, becomes the child that shows the Grumpy window.
 */
#include "platform/X11Connection.h"
#include "support/DesktopTools.h"
#include "support/ProgramFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <csignal>

using DesktopTools::run;
using DesktopTools::waitFor;

namespace {

const QString program = ProgramFixture::programPath();

// Child mode: one window with a fixed WM_CLASS, until killed.
int runWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Grumpy"));
    window.resize(300, 200);
    // Asks for the native window now, so that WM_CLASS is set before show() maps it and the window
    // manager reads it.
    window.winId();
    auto x11 = X11Connection::fromApplication();
    // WM_CLASS holds two NUL-terminated strings, instance then class: 6+1 for "grumpy" and 11+1
    // for "GrumpyClass" make 19. The length must be given because the plain char* constructor
    // would stop at the first NUL.
    const QByteArray value("grumpy\0GrumpyClass\0", 19);
    xcb_change_property(x11->connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(value.size()), value.constData());
    window.show();
    return app.exec();
}

// One stored incident. The has* flags record whether the trigger and note columns came back as
// valid values, which the empty text from toString() cannot tell apart.
struct Row
{
    QString appName, bundle, trigger, note, source;
    bool hasTrigger = false, hasNote = false;
};

} // namespace

// The installed program as a user meets it: one process per user, URLs handed over by a second
// launch, the global shortcut charged to the window in front.
class ProgramTest : public QObject
{
    Q_OBJECT

    QString m_root;
    QProcess *m_grumblix = nullptr;

    QString storePath() const { return m_root + QStringLiteral("/xdg_data_home/Grumblix/Grumblix.store"); }

    // Rows in insertion order by rowid, so last() is the newest incident.
    QList<Row> rows() const
    {
        QList<Row> result;
        const char *sql =
            "SELECT appName, bundleIdentifier, triggerKey, note, sourceRaw FROM VorpEvent ORDER BY rowid";
        for (const QVariantList &columns : StoreRows::read(storePath(), sql)) {
            auto text = [&](int column) { return columns.value(column).toString(); };
            Row row{text(0), text(1), text(2), text(3), text(4)};
            row.hasTrigger = columns.value(2).isValid();
            row.hasNote = columns.value(3).isValid();
            result << row;
        }
        return result;
    }

    // Runs a second copy and returns its exit code, -1 if it has not finished within 10 s, and -2
    // if it did not exit normally.
    int launch(const QStringList &arguments)
    {
        QProcess second;
        second.start(program, arguments);
        if (!second.waitForFinished(10000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }

    // Ids of the visible windows titled exactly "Grumblix" that are 1120 pixels wide. The width is
    // what separates the dashboard from a toast, which has the same title.
    QStringList visibleDashboards()
    {
        QStringList sizes;
        const QStringList ids =
            run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), QStringLiteral("^Grumblix$")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            const QString geometry =
                run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
            if (geometry.contains(QLatin1String("Geometry: 1120x")))
                sizes << id;
        }
        return sizes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        m_root = TestSupport::isolateFolders();
        const QString runtime = m_root + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        // Owner-only permissions, as the XDG base directory spec expects of the runtime folder
        // that holds the instance's socket.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());

        // Past the first-run card, so nothing but the tray shows at start.
        QDir().mkpath(m_root + QStringLiteral("/xdg_config_home/Grumblix"));
        QFile conf(m_root + QStringLiteral("/xdg_config_home/Grumblix/Grumblix.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\nhasOnboarded=true\n");
        conf.close();
        QDir().mkpath(m_root + QStringLiteral("/xdg_data_home/applications"));
        QFile entry(m_root + QStringLiteral("/xdg_data_home/applications/org.example.Grumpy.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Grumpy "
                    "Editor\nStartupWMClass=GrumpyClass\nExec=grumpy\n");
        entry.close();

        DesktopTools::startDetachedChild(QStringLiteral("openbox"), {}, this);
        // The root window gets _NET_SUPPORTING_WM_CHECK only once an EWMH window manager runs.
        // Until then xprop answers "not found".
        QVERIFY(waitFor([] {
            return !run(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QLatin1String("not found"));
        }));
        // A tray, so the program stays in it and shows no window of its own.
        DesktopTools::startDetachedChild(QStringLiteral("trayer"),
                                         {QStringLiteral("--edge"), QStringLiteral("top"),
                                          QStringLiteral("--height"), QStringLiteral("24")},
                                         this);
        QVERIFY(waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
        m_grumblix = DesktopTools::startDetachedChild(program, {}, this);
        // The socket shows the instance is listening for later launches. Waiting for the store as
        // well means rows() has a file to read.
        QVERIFY(waitFor([&] { return QFile::exists(runtime + QStringLiteral("/grumblix.socket")); }, 10000));
        QVERIFY(waitFor([&] { return QFile::exists(storePath()); }));
    }

    void secondLaunchHandsOverTheUrl()
    {
        // The %20 must reach the note decoded as a space, and with no source given the row's
        // source is "url".
        QCOMPARE(launch({QStringLiteral("grumblix://log?trigger=meeting&note=stuck%20again")}), 0);
        QVERIFY(waitFor([&] { return rows().size() == 1; }));
        // A second look after a pause catches a duplicate row that arrives late.
        QTest::qWait(300);
        const QList<Row> stored = rows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().trigger, QStringLiteral("meeting"));
        QCOMPARE(stored.first().note, QStringLiteral("stuck again"));
        QCOMPARE(stored.first().source, QStringLiteral("url"));
        QCOMPARE(m_grumblix->state(), QProcess::Running);

        // The first toast after start settles at the top centre of the screen, under the tray.
        QString toast;
        // A toast is any visible "Grumblix" window that is not 1120 wide. It counts as centred
        // when x + width/2 is within 2 of 640: x 500 with width 280 gives 640. Its top must also
        // be at most 60, just under the 24-pixel tray.
        const bool centred = waitFor([&] {
            for (const QString &id :
                 run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^Grumblix$")})
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QString geometry = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
                if (geometry.contains(QLatin1String("Geometry: 1120x")))
                    continue;
                // The last geometry seen is kept so a failure shows where the toast was.
                toast = geometry;
                const QRegularExpressionMatch where =
                    QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+).*Geometry: (\\d+)x(\\d+)"),
                                       QRegularExpression::DotMatchesEverythingOption)
                        .match(geometry);
                if (where.hasMatch() && qAbs(where.captured(1).toInt() + where.captured(3).toInt() / 2 - 640) <= 2 &&
                    where.captured(2).toInt() <= 60)
                    return true;
            }
            return false;
        });
        QVERIFY2(centred, qPrintable(toast));
    }

    void nulInAUrlKeepsWhatFollowsIt()
    {
        // A NUL in the store would cut the text short for every reader but this program: it
        // stands as U+FFFD in what the sqlite3 shell reads.
        QCOMPARE(launch({QStringLiteral("grumblix://log?trigger=k%00ey&note=a%00b&source=ur%00l")}), 0);
        const QString shown =
            run(QStringLiteral("sqlite3"),
                {storePath(), QStringLiteral("SELECT triggerKey, note, sourceRaw FROM VorpEvent "
                                             "ORDER BY rowid DESC LIMIT 1")});
        // The sqlite3 shell joins columns with '|'. The trigger and note keep U+FFFD where the NUL
        // was, while the source comes back as plain "url".
        QCOMPARE(shown.trimmed(), QStringLiteral("k\uFFFDey|a\uFFFDb|url"));
    }

    void foreignSchemeLogsNothing()
    {
        const qsizetype before = rows().size();
        // Neither an upper-case scheme nor https may log anything, yet the launch still exits 0.
        QCOMPARE(launch({QStringLiteral("GRUMBLIX://log"), QStringLiteral("https://example.com/log")}), 0);
        QTest::qWait(500);
        QCOMPARE(rows().size(), before);
    }

    void secondLaunchWithoutUrlShowsTheDashboard()
    {
        QVERIFY(visibleDashboards().isEmpty());
        QCOMPARE(launch({}), 0);
        QVERIFY(waitFor([&] { return visibleDashboards().size() == 1; }));
        QCOMPARE(launch({}), 0);
        QTest::qWait(300);
        // A second plain launch brings back the same window instead of opening another.
        QCOMPARE(visibleDashboards().size(), 1); // the same window again
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+w")});
        QVERIFY(waitFor([&] { return visibleDashboards().isEmpty(); }));
        QCOMPARE(m_grumblix->state(), QProcess::Running); // closing the window does not quit
    }

    void shortcutLogsEveryPressWhileTheDashboardHasFocus()
    {
        QCOMPARE(launch({}), 0);
        QVERIFY(waitFor([&] { return visibleDashboards().size() == 1; }));
        const QString dashboard = visibleDashboards().constFirst();
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dashboard});
        QVERIFY(waitFor([&] {
            return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() == dashboard;
        }));
        const qsizetype before = rows().size();
        // Each press must add exactly one row before the next is sent, so two presses cannot be
        // counted as one.
        for (int press = 1; press <= 3; ++press) {
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+shift+f")});
            QVERIFY2(waitFor([&] { return rows().size() == before + press; }),
                     qPrintable(QStringLiteral("press %1 was not logged").arg(press)));
        }
        QCOMPARE(rows().last().source, QStringLiteral("shortcut"));
        // The dashboard is activated again so that ctrl+w reaches it.
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dashboard});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+w")});
        QVERIFY(waitFor([&] { return visibleDashboards().isEmpty(); }));
    }

    void shortcutChargesTheWindowInFront_data()
    {
        QTest::addColumn<bool>("numLock");
        QTest::newRow("plain") << false;
        QTest::newRow("NumLock on") << true;
    }

    void shortcutChargesTheWindowInFront()
    {
        QFETCH(bool, numLock);
        // Starts this same binary in --window mode. main hands that mode to runWindow.
        QProcess *window = DesktopTools::startDetachedChild(QCoreApplication::applicationFilePath(),
                                                            {QStringLiteral("--window")}, this);
        QVERIFY(waitFor([] {
            return run(QStringLiteral("xdotool"),
                       {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                .contains(QLatin1String("Grumpy"));
        }));
        // NumLock adds a modifier to the key state, and the shortcut must fire anyway. It is
        // switched back off afterwards so the later slots start from the plain state.
        if (numLock)
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")});
        const qsizetype before = rows().size();
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+shift+f")});
        QVERIFY(waitFor([&] { return rows().size() == before + 1; }));
        const Row row = rows().last();
        QCOMPARE(row.source, QStringLiteral("shortcut"));
        // The name and id come from the desktop entry whose StartupWMClass matches the window's
        // class. The id is the entry's file name without ".desktop".
        QCOMPARE(row.appName, QStringLiteral("Grumpy Editor"));
        QCOMPARE(row.bundle, QStringLiteral("org.example.Grumpy"));
        // A shortcut press carries no trigger.
        QVERIFY(!row.hasTrigger);
        if (numLock)
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")});
        window->kill();
        window->waitForFinished();
    }

    // The X server or a launcher gone mid-write is no reason to end before the last save.
    void aBrokenPipeDoesNotEndIt()
    {
        // The default action of SIGPIPE ends a process, so the instance has to outlive it and
        // still serve the launch below.
        QVERIFY(::kill(pid_t(m_grumblix->processId()), SIGPIPE) == 0);
        const qsizetype before = rows().size();
        QCOMPARE(launch({QStringLiteral("grumblix://log")}), 0);
        // There is no wait here: a launch that has returned 0 is expected to have its row already
        // stored.
        QCOMPARE(rows().size(), before + 1);
        // Logged by the same instance, not by one the launch started in its place.
        QCOMPARE(ProgramFixture::instancePidIn(m_root + QStringLiteral("/runtime")), m_grumblix->processId());
    }

    void terminationQuitsInOrderAndFreesTheInstance()
    {
        // QProcess::terminate() sends SIGTERM. Exit status and code 0 show the instance shut down
        // through its own handling.
        m_grumblix->terminate(); // as a logout does
        QVERIFY(m_grumblix->waitForFinished(5000));
        QCOMPARE(m_grumblix->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_grumblix->exitCode(), 0);

        // The next launch runs the program again, in the background, and returns once it has
        // logged the URL on its command line.
        const qsizetype before = rows().size();
        // With no instance left, this launch itself has to bring one up and log the URL before
        // returning.
        QCOMPARE(launch({QStringLiteral("grumblix://log?source=physical")}), 0);
        QCOMPARE(rows().size(), before + 1);
        QCOMPARE(rows().last().source, QStringLiteral("physical"));
        const QString runtime = m_root + QStringLiteral("/runtime");
        QVERIFY(ProgramFixture::instancePidIn(runtime) > 0);
        // The new instance is stopped so that it does not outlive the test.
        QVERIFY(ProgramFixture::stopInstanceIn(runtime));
    }
};

int main(int argc, char **argv)
{
    // Child mode is chosen only when --window is the single argument, before QTest parses argv.
    if (argc == 2 && qstrcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv);
    QApplication app(argc, argv);
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"
