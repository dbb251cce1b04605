#include "ProcessEnd.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

std::function<void()> routine;
pthread_t mainThread;
QtMessageHandler previousHandler = nullptr;
// Set once the end has been told, by the routine or by the fallback line.
std::atomic<bool> told{false};

// Two buffers, so a signal handler always reads a whole line: the one `current` names is never
// written to.
constexpr size_t lineSize = 1024;
char lines[2][lineSize];
size_t lengths[2] = {0, 0};
std::atomic<int> current{0};

bool onMainThread()
{
    return pthread_equal(pthread_self(), mainThread);
}

// Async-signal-safe.
void writeFallback()
{
    if (told.exchange(true))
        return;
    const int at = current.load();
    size_t written = 0;
    while (written < lengths[at]) {
        const ssize_t n = ::write(STDERR_FILENO, lines[at] + written, lengths[at] - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
}

// What the routine's run has come to; with the condition, so another thread can wait for it.
enum class Run
{
    due,
    running,
    done,
};
std::mutex runMutex;
std::condition_variable runChanged;
Run run = Run::due;

void setRun(Run state)
{
    {
        const std::lock_guard<std::mutex> locker(runMutex);
        run = state;
    }
    runChanged.notify_all();
}

// On the main thread.
void runRoutine()
{
    if (!routine || told.exchange(true))
        return;
    setRun(Run::running);
    routine();
    setRun(Run::done);
}

// Another thread ends the process: the main thread is asked to run the routine, and this one waits
// for it. Should it not start within two seconds (busy, or itself waiting for this thread), the
// fallback line stands in.
void endFromAnotherThread()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &runRoutine, Qt::QueuedConnection);
    std::unique_lock<std::mutex> locker(runMutex);
    if (runChanged.wait_for(locker, std::chrono::seconds(2), [] { return run != Run::due; })) {
        runChanged.wait_for(locker, std::chrono::seconds(10), [] { return run == Run::done; });
        return;
    }
    locker.unlock();
    writeFallback();
}

void end()
{
    if (onMainThread())
        runRoutine();
    else
        endFromAnotherThread();
}

void atExit()
{
    if (routine)
        end();
}

void onAbort(int)
{
    writeFallback();
    // Ends the process as the abort meant to, core dump and all.
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (routine && (type == QtFatalMsg || ProcessEnd::announcesLostDisplay(message)))
        end();
}

} // namespace

bool ProcessEnd::announcesLostDisplay(const QString &message)
{
    if (message.startsWith(QLatin1String("The X11 connection broke")) ||
        message.startsWith(QLatin1String("The Wayland connection experienced a fatal error")))
        return true;
    // Told to, the Wayland plugin connects again instead of ending.
    return message.startsWith(QLatin1String("The Wayland connection broke")) &&
           qEnvironmentVariableIntValue("QT_WAYLAND_RECONNECT") == 0;
}

ProcessEnd::ProcessEnd(std::function<void()> endRoutine)
{
    static bool hooked = false;
    mainThread = pthread_self();
    routine = std::move(endRoutine);
    told = false;
    setRun(Run::due);
    previousHandler = qInstallMessageHandler(handler);
    if (!hooked) {
        hooked = true;
        std::atexit(atExit);
        struct sigaction action = {};
        action.sa_handler = onAbort;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(SIGABRT, &action, nullptr);
    }
}

ProcessEnd::~ProcessEnd()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    routine = nullptr;
    told = true;
}

void ProcessEnd::setFallbackLine(const QByteArray &line)
{
    const int next = 1 - current.load();
    const size_t length = std::min(size_t(line.size()), lineSize - 1);
    std::memcpy(lines[next], line.constData(), length);
    lengths[next] = length;
    if (length > 0)
        lines[next][lengths[next]++] = '\n';
    current.store(next);
}
