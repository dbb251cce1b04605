#include "app/CommandLine.h"
#include "models/BaseFolders.h"
#include "models/StoreLock.h"
#include "platform/DisplayCheck.h"
#include "platform/ProcessEnd.h"
#include "platform/QuitOnSignal.h"
#include "platform/SessionBus.h"
#include "platform/SingleInstance.h"
#include "platform/StartReport.h"
#include "shell/Application.h"
#include "shell/Launcher.h"
#include "shell/Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

int main(int argc, char **argv)
{
    keepRunningOnBrokenPipes();
    // Before anything reads them: the toolkit and what it starts follow the base folders' rules too.
    BaseFolders::settleEnvironment();
    // Before anything could start a process that inherits it: the launcher that started this one
    // in the background waits on this report for what became of its URLs.
    StartReport report = StartReport::fromEnvironment();
    const auto tell = [&report](const HandOver::Reply &reply) {
        if (!reply.message.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(reply.message));
        report.send(reply.encode().toStdString());
        return reply.exitStatus();
    };

    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = CommandLine::parse(rawArguments);
    switch (command.action) {
    case CommandLine::Action::Help:
        std::fputs(qPrintable(CommandLine::helpText()), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(qPrintable(CommandLine::versionText()), stdout);
        return 0;
    case CommandLine::Action::Run:
        break;
    }
    for (const QString &warning : command.warnings)
        std::fprintf(stderr, "%s\n", qPrintable(warning));

    // One Grumblix per user: a later launch hands its request to the running one and ends here,
    // before any GUI is built.
    const QString storePath = Shell::standardLocations().store;
    std::unique_ptr<SingleInstance> instance;
    StoreLock storeLock;
    // A launch that goes no further lets go of all it took before its launcher hears how it went:
    // a launcher that has returned finds nothing of it left.
    const auto end = [&](const HandOver::Reply &reply) {
        storeLock.abandon();
        instance.reset();
        return tell(reply);
    };
    if (const std::optional<HandOver::Reply> reply =
            handOverOrClaim(command.arguments.mid(1), storePath, instance))
        return end(*reply);
    // One writer per store: a Grumblix started from another environment, with a runtime folder of
    // its own, gets the launch. Only a process that goes on needs a display (without one Qt would
    // abort), and where there is neither a store nor its note no program can hold it: a launch
    // that cannot start then says so before it makes anything.
    const auto noDisplay = [&rawArguments] {
        return DisplayCheck::problem(DisplayCheck::Environment::current(rawArguments),
                                     DisplayCheck::Probes::real());
    };
    const bool everLocked = QFileInfo::exists(storePath) ||
                            QFileInfo::exists(QFile::decodeName(
                                StoreLock::pathFor(QFile::encodeName(storePath).toStdString()).c_str()));
    std::optional<QString> problem;
    if (!everLocked && (problem = noDisplay()))
        return end({HandOver::Reply::Status::refused, *problem});
    if (const std::optional<HandOver::Reply> reply = handOverToStoreWriter(
            command.arguments.mid(1), storePath, storeLock, SingleInstance::claimTimeoutMs))
        return end(*reply);
    if (everLocked && (problem = noDisplay()))
        return end({HandOver::Reply::Status::refused, *problem});

    // Decided before Qt or anything else asks for the bus: none that hangs, none launched.
    const bool busNamed = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    if (!SessionBus::settle() && busNamed)
        std::fputs("Grumblix: the session bus does not answer; running without it.\n", stderr);

#ifdef __GLIBC__
    // Large blocks always from the system and back to it when freed: a page's list over a million
    // incidents is worked out on threads of the pool, and glibc would otherwise keep the blocks
    // of each thread's last list in that thread's arena long after the page is gone.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    Q_INIT_RESOURCE(shell);
    // The display may still go away before Qt reaches it: one line then, no core, no lock left.
    const std::unique_ptr<Application> app = Application::create(argc, argv, [&](const QString &line) {
        end({HandOver::Reply::Status::refused, line});
        ::_exit(HandOverWire::exitNothingDone);
    });
    QApplication::setApplicationName(QStringLiteral("Grumblix"));
    QApplication::setApplicationVersion(QStringLiteral(GRUMBLIX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("grumblix"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("grumblix"), QIcon(QStringLiteral(":/grumblix.svg"))));

    // Until the model can take them, launches are answered with a refusal rather than dropped,
    // and a termination signal also ends a fatal message box.
    quitOnTerminationSignals();
    // Launches from other runtime folders find this instance by way of the store's note.
    if (instance->listen())
        storeLock.note(QFile::encodeName(QFileInfo(instance->socketPath()).absoluteFilePath()).toStdString());
    Shell shell;
    // The launcher hears of a fatal start at once, not once the message box is closed.
    shell.setFatalReport([&report](const QString &message) {
        report.send(HandOver::Reply{HandOver::Reply::Status::refused, message}.encode().toStdString());
    });
    if (!shell.build(Shell::standardLocations(), Platform::forApplication(), std::move(storeLock)))
        return EXIT_FAILURE;
    // The last save also when the display goes away or Qt gives up, not only at the main loop's end.
    const ProcessEnd ending([&shell] { shell.end(); });
    // What this launch logged is told once it is on disk: after the store's incidents are in, when
    // they are still being read.
    shell.start(
        command.arguments, [&report] { report.markTakingUrls(); }, tell);
    instance->setHandler([&shell](const QStringList &arguments, SingleInstance::Answer answer) {
        shell.handOver(arguments, std::move(answer));
    });
    mainLoopStarting();
    return app->exec();
}
