#include "platform/ProcessEnd.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

const char childVariable[] = "GRUMBLIX_PROCESS_END_CHILD";

// The child: installs a routine that says so (and clears the fallback line, as the program's
// does), then ends as `how` says.
int runChild(int argc, char **argv, const QByteArray &how)
{
    QCoreApplication app(argc, argv);
    std::optional<ProcessEnd> ending;
    ending.emplace([] {
        std::fputs("routine\n", stderr);
        ProcessEnd::setFallbackLine({});
    });
    ProcessEnd::setFallbackLine("fallback");
    // Work on another thread while the main thread runs its event loop, or waits for that thread.
    const auto onThread = [&](auto &&work) {
        if (how.endsWith("waiting")) {
            std::thread(work).join();
            return;
        }
        QTimer::singleShot(0, [work] { std::thread(work).detach(); });
        QCoreApplication::exec();
    };
    if (how == "exit")
        std::exit(3);
    if (how.startsWith("exit on a thread"))
        onThread([] { std::exit(3); });
    if (how == "fatal")
        qFatal("giving up");
    if (how.startsWith("fatal on a thread"))
        onThread([] { qFatal("giving up"); });
    if (how == "abort")
        std::abort();
    if (how == "x11") {
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        std::exit(1);
    }
    if (how == "xlib") {
        qWarning("The X11 connection broke: I/O error (code 1)");
        std::exit(1);
    }
    if (how == "wayland" || how == "wayland reconnecting") {
        qWarning("The Wayland connection broke. Did the Wayland compositor die?");
        ::_exit(how == "wayland" ? 255 : 0);
    }
    if (how == "wayland error") {
        qWarning("The Wayland connection experienced a fatal error: Protocol error");
        ::_exit(255);
    }
    if (how == "another warning") {
        qWarning("The X11 server is slow today");
        ::_exit(0);
    }
    if (how == "after its end") {
        ending.reset();
        std::exit(0);
    }
    if (how == "nothing to lose") {
        ProcessEnd::setFallbackLine({});
        std::abort();
    }
    return 0;
}

} // namespace

// The routine runs once on the main thread however the process ends, before Qt's own ending; where
// it cannot run, the fallback line stands in for it.
class ProcessEndTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runsOnceHoweverTheProcessEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("aborted");
        const auto row = [](const char *name, const char *how, const char *told, bool aborted) {
            QTest::newRow(name) << QString::fromLatin1(how) << QString::fromLatin1(told) << aborted;
        };
        row("exit()", "exit", "routine", false);
        // The main thread runs the routine for it ...
        row("exit() on another thread", "exit on a thread", "routine", false);
        // ... unless it waits for that very thread.
        row("exit() on a thread the main thread waits for", "exit on a thread, waiting", "fallback", false);
        row("a fatal message", "fatal", "routine", true);
        row("a fatal message on another thread", "fatal on a thread", "routine", true);
        row("a fatal message on a thread the main thread waits for", "fatal on a thread, waiting", "fallback",
            true);
        row("an abort", "abort", "fallback", true);
        // Qt's xcb plugin and its Xlib handler, each followed by exit().
        row("the X connection broke", "x11", "routine", false);
        row("Xlib's I/O error", "xlib", "routine", false);
        // Qt's Wayland plugin, followed by _exit(), which runs nothing else.
        row("the Wayland connection broke", "wayland", "routine", false);
        row("a Wayland protocol error", "wayland error", "routine", false);
        row("a Wayland connection made again", "wayland reconnecting", "", false);
        row("another warning", "another warning", "", false);
        row("after the routine's owner went", "after its end", "", false);
        row("an abort with nothing to lose", "nothing to lose", "", true);
    }

    void runsOnceHoweverTheProcessEnds()
    {
        QFETCH(QString, how);
        QFETCH(QString, told);
        QFETCH(bool, aborted);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childVariable), how);
        if (how == QLatin1String("wayland reconnecting"))
            env.insert(QStringLiteral("QT_WAYLAND_RECONNECT"), QStringLiteral("1"));
        // No core dump of a child that is meant to abort.
        child.setChildProcessModifier([] {
            const struct rlimit none = {0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus() == QProcess::CrashExit, aborted);
        if (aborted)
            QCOMPARE(child.exitCode(), SIGABRT);
        QStringList lines;
        for (const QString &line :
             QString::fromLocal8Bit(child.readAllStandardError()).split(QLatin1Char('\n'))) {
            if (line == QLatin1String("routine") || line == QLatin1String("fallback"))
                lines << line;
        }
        QCOMPARE(lines, told.isEmpty() ? QStringList() : QStringList{told});
    }
};

int main(int argc, char **argv)
{
    if (const QByteArray how = qgetenv(childVariable); !how.isEmpty())
        return runChild(argc, argv, how);
    QCoreApplication app(argc, argv);
    ProcessEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processend.moc"
