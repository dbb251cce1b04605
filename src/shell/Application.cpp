/*
 * Constructs the QApplication while a temporary message handler holds back everything Qt logs. If
 * Qt gives up with a fatal message during construction, the caller's `failed` callback gets one
 * readable line made from the held messages and the process exits; otherwise the handler that was
 * installed before is restored and the held messages are passed to it in their order. The handler
 * and create share the `start` pointer under one mutex, since Qt's own threads may log while the
 * object is made. event() also turns palette changes into a signal.
 */
#include "shell/Application.h"

#include "platform/SessionPlatform.h"

#include <QEvent>
#include <QList>
#include <QRegularExpression>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace {

struct HeldMessage
{
    QtMsgType type;
    // Copied because the message is passed on after the handler has returned.
    QByteArray category;
    QString text;
};

// What the message handler needs while the application object is made; Qt's threads may log too.
struct Start
{
    QList<HeldMessage> held;
    const std::function<void(const QString &)> *failed = nullptr;
};
// Recursive, so a message logged by `failed` on the thread that holds the lock comes back into the
// handler without blocking.
std::recursive_mutex startMutex;
Start *start = nullptr;
QtMessageHandler previousHandler = nullptr;

// One line from what Qt said before it gave up: the most telling of its messages.
QString failureLine(const QList<HeldMessage> &held, const QString &fatal)
{
    static const QRegularExpression gone(QStringLiteral("^could not connect to display (.*)$"));
    static const QRegularExpression missing(
        QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\""));
    QString reason;
    // The first held message matching either pattern gives the reason; later ones are not looked
    // at.
    for (const HeldMessage &message : held) {
        if (const QRegularExpressionMatch match = gone.match(message.text); match.hasMatch()) {
            reason = QStringLiteral("the X display %1 cannot be opened any more").arg(match.captured(1));
            break;
        }
        if (const QRegularExpressionMatch match = missing.match(message.text); match.hasMatch()) {
            reason = QStringLiteral("there is no Qt platform plugin \"%1\"").arg(match.captured(1));
            break;
        }
    }
    if (reason.isEmpty()) {
        // Otherwise the fatal text's first line without trailing periods; "Aborted.\nmore" gives
        // "Aborted".
        reason = fatal.section(QLatin1Char('\n'), 0, 0).trimmed();
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
    }
    return QStringLiteral("Grumblix could not start: %1; nothing was logged.").arg(reason);
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    std::unique_lock<std::recursive_mutex> locker(startMutex);
    if (!start) {
        // Made already: a thread that picked this handler just before it was replaced.
        locker.unlock();
        previousHandler(type, context, text);
        return;
    }
    // A fatal message ends the process right here with _exit, which runs no destructors or exit
    // handlers.
    if (type != QtFatalMsg) {
        start->held.append({type, QByteArray(context.category), text});
        return;
    }
    (*start->failed)(failureLine(start->held, text));
    ::_exit(EXIT_FAILURE);
}

} // namespace

std::unique_ptr<Application> Application::create(int &argc, char **argv,
                                                 const std::function<void(const QString &)> &failed)
{
    Start watch;
    // Points at the caller's function only while create runs; `start` is cleared before `watch`
    // goes out of scope.
    watch.failed = &failed;
    {
        const std::lock_guard<std::recursive_mutex> locker(startMutex);
        start = &watch;
    }
    // Installed before construction so that everything Qt says while starting is held.
    previousHandler = qInstallMessageHandler(holdMessage);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<Application> app;
    {
        const SessionPlatform::Choice platform(arguments);
        app = std::make_unique<Application>(argc, argv);
    }
    // Restored before `start` is cleared, so a thread reaching the handler afterwards forwards to
    // this handler rather than holding.
    qInstallMessageHandler(previousHandler);
    {
        const std::lock_guard<std::recursive_mutex> locker(startMutex);
        start = nullptr;
    }
    for (const HeldMessage &message : std::as_const(watch.held)) {
        // Only the category survives; file, line and function are passed as null.
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         message.category.isEmpty() ? nullptr : message.category.constData());
        previousHandler(message.type, context, message.text);
    }
    return app;
}

bool Application::event(QEvent *event)
{
    // The event still goes on to QApplication after the signal.
    if (event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT paletteChanged();
    return QApplication::event(event);
}
