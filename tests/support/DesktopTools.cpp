/*
 * Drives the X test desktop from outside the process. Each helper calls a command-line tool
 * through run(), which blocks until the tool ends or is killed and returns its standard output as
 * text. waitFor() is the polling loop the others rely on: startWindowManager() and activate()
 * retry a probe until it holds or the time runs out. Programs started by startDetachedChild() are
 * tied to a parent QObject and killed when that parent is destroyed.
 */
#include "DesktopTools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <functional>

namespace DesktopTools {

QString run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // On time-out the child is killed and reaped before its output is read, so the QProcess is not
    // destroyed while still running. Whatever it printed before the kill is still returned.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool hasProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QProcess *startDetachedChild(const QString &program, const QStringList &arguments, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    process->waitForStarted();
    // The process is also a child of parent, but destroyed is emitted before the children are
    // deleted, so the lambda still finds the process alive and can kill it and wait up to 2 s.
    QObject::connect(parent, &QObject::destroyed, process, [process] {
        process->kill();
        process->waitForFinished(2000);
    });
    return process;
}

bool waitFor(const std::function<bool()> &predicate, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        // Each round pumps events for up to 20 ms and then sleeps 10 ms, so a predicate that
        // shells out is not rerun in a tight loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool startWindowManager(QObject *owner)
{
    startDetachedChild(QStringLiteral("openbox"), {}, owner);
    // The manager is taken as running once xprop's answer for the root property no longer contains
    // "not found". The check retries until waitFor's 5 s default runs out.
    return waitFor([] {
        return !run(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QLatin1String("not found"));
    });
}

bool activate(QWidget &window)
{
    return waitFor([&] {
        // The request is sent again on every round, and each round allows up to 500 ms for the
        // window to become active.
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(window.winId())});
        return QTest::qWaitForWindowActive(&window, 500);
    });
}

bool iconInTrayer(qint64 pid)
{
    QString inTray;
    // The tree listings of every trayer window are joined into one text, which is then searched
    // for each window id of the process.
    for (const QString &tray :
         run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")})
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        inTray += run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), tray});
    for (const QString &window :
         run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)})
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // xdotool prints ids in decimal and the tree listing shows them in hex between spaces, so
        // id 12345 is looked for as " 0x3039 ".
        if (inTray.contains(QStringLiteral(" 0x%1 ").arg(window.toULongLong(), 0, 16)))
            return true;
    }
    return false;
}

} // namespace DesktopTools
