#include "support/DesktopTools.h"
#include "support/MountNamespace.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstring>
#include <unistd.h>

using DesktopTools::run;
using DesktopTools::waitFor;

// The real program on a small disk that fills up, ended as a logout ends it, by a signal or by
// its display going away: it tries one last save, and what it still cannot save is said on
// stderr, where a session's messages go, also while the question a Quit asks is open.
class QuitSaveTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<QProcess> m_grumblix;
    // An X server and a session bus of the test's own, which it may end under the program.
    std::unique_ptr<QProcess> m_xserver;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<MountNamespace::Tmpfs> m_disk;
    QString m_filler;

    QString storePath() const { return m_program->storePath(); }

    qint64 rowCount() const { return StoreRows::count(storePath()); }
    QStringList notes() const { return StoreRows::notesByTime(storePath()); }

    // The instance, its stderr kept for the test to read.
    void startGrumblix(const QStringList &arguments = {})
    {
        m_grumblix = std::make_unique<QProcess>();
        m_grumblix->setProcessEnvironment(m_program->environment());
        m_grumblix->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_grumblix->start(ProgramFixture::programPath(), arguments);
        QVERIFY(m_grumblix->waitForStarted());
        // Listening, or ended; a busy machine may take a while to get it there.
        QVERIFY(waitFor(
            [&] {
                return QFile::exists(m_program->socketPath()) || m_grumblix->state() == QProcess::NotRunning;
            },
            60000));
        QVERIFY2(m_grumblix->state() == QProcess::Running, "Grumblix ended before it listened");
    }

    // Ends the instance with `signal`; its stderr.
    QString endGrumblix(int signal)
    {
        ::kill(pid_t(m_grumblix->processId()), signal);
        return grumblixEnded(0);
    }

    // Its stderr once it has ended with `status`.
    QString grumblixEnded(int status)
    {
        if (!m_grumblix->waitForFinished(60000))
            return QStringLiteral("(still running)");
        const QString errors = QString::fromLocal8Bit(m_grumblix->readAllStandardError());
        if (m_grumblix->exitStatus() != QProcess::NormalExit)
            return QStringLiteral("(ended by signal %1: %2) ")
                       .arg(m_grumblix->exitCode())
                       .arg(QString::fromLocal8Bit(strsignal(m_grumblix->exitCode()))) +
                   errors;
        if (m_grumblix->exitCode() != status)
            return QStringLiteral("(ended with status %1) ").arg(m_grumblix->exitCode()) + errors;
        return errors;
    }

    // `program` started with `arguments`; the first line it writes on stdout.
    static QString startAndReadLine(QProcess &process, const QString &program, const QStringList &arguments)
    {
        process.start(program, arguments);
        if (!process.waitForStarted())
            return {};
        QByteArray line;
        while (!line.contains('\n') && process.waitForReadyRead(20000))
            line += process.readAllStandardOutput();
        return QString::fromLocal8Bit(line).trimmed();
    }

    // The program's later processes use an X server of the test's own.
    void useOwnDisplay()
    {
        m_xserver = std::make_unique<QProcess>();
        // It writes its display number once it serves.
        const QString number =
            startAndReadLine(*m_xserver, QStringLiteral("Xvfb"),
                             {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1024x768x24")});
        QVERIFY2(!number.isEmpty(), "Xvfb did not start");
        m_program->environment().insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
    }

    // ... and a session bus of the test's own.
    void useOwnBus()
    {
        m_bus = std::make_unique<QProcess>();
        const QString address = startAndReadLine(
            *m_bus, QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=" GRUMBLIX_SOURCE_DIR "/tests/support/session-bus.conf"),
             QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY2(!address.isEmpty(), "dbus-daemon did not start");
        m_program->environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }

    // A disk of 1 MiB for the data folder.
    void mountTheDisk()
    {
        const QString data = m_program->filePath(QStringLiteral("data"));
        m_disk = std::make_unique<MountNamespace::Tmpfs>(data, 1024 * 1024);
        QVERIFY(m_disk->isMounted());
        QVERIFY(QDir().mkpath(data + QStringLiteral("/Grumblix")));
    }

    // One incident saved, then the disk filled up and one logged that it cannot take.
    void logOnAFullDisk(const QStringList &extraArguments = {})
    {
        mountTheDisk();
        startGrumblix(extraArguments);
        QCOMPARE(m_program->launch({QStringLiteral("grumblix://log?note=before")}).exitCode, 0);
        // Once what was saved is folded into the store file the journal is empty, and the next
        // incident needs new room on the disk.
        QVERIFY(waitFor([&] { return QFileInfo(storePath() + QStringLiteral("-wal")).size() == 0; }, 10000));
        m_filler = m_program->filePath(QStringLiteral("data/filler"));
        QVERIFY(MountNamespace::fill(m_filler));
        QCOMPARE(m_program->launch({QStringLiteral("grumblix://log?note=full")}).exitCode, 2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
    }

    void init()
    {
        m_program = std::make_unique<ProgramFixture>();
        QVERIFY(m_program->isReady());
    }

    void cleanup()
    {
        if (m_grumblix && m_grumblix->state() != QProcess::NotRunning) {
            m_grumblix->kill();
            m_grumblix->waitForFinished();
        }
        m_grumblix.reset();
        for (std::unique_ptr<QProcess> *own : {&m_xserver, &m_bus}) {
            if (*own && (*own)->state() != QProcess::NotRunning) {
                (*own)->kill();
                (*own)->waitForFinished();
            }
            own->reset();
        }
        m_disk.reset();
        m_program.reset();
    }

    void aSignalTriesALastSave_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("room");
        QTest::newRow("SIGTERM, the disk still full") << int(SIGTERM) << false;
        QTest::newRow("SIGHUP, the disk still full") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM, room again") << int(SIGTERM) << true;
        QTest::newRow("SIGINT, room again") << int(SIGINT) << true;
    }

    void aSignalTriesALastSave()
    {
        RUN_IN_MOUNT_NAMESPACE();
        QFETCH(int, signal);
        QFETCH(bool, room);
        logOnAFullDisk();
        QCOMPARE(m_program->launch({QStringLiteral("grumblix://log?note=fuller")}).exitCode, 2);
        if (room)
            QVERIFY(QFile::remove(m_filler));
        const QString errors = endGrumblix(signal);
        if (!room) {
            QVERIFY2(!errors.startsWith(QLatin1Char('(')), qPrintable(errors));
            QVERIFY2(errors.contains(QLatin1String(
                         "Grumblix quit and lost 2 incidents it could not save: the disk is full.\n")),
                     qPrintable(errors));
            QCOMPARE(notes(), QStringList{QStringLiteral("before")});
            return;
        }
        QVERIFY2(!errors.contains(QLatin1String("lost")) && !errors.startsWith(QLatin1Char('(')),
                 qPrintable(errors));
        // All of it in the store file itself, the journal folded in.
        QCOMPARE(QFileInfo(storePath() + QStringLiteral("-wal")).size(), 0);
        QCOMPARE(notes(), (QStringList{"before", "full", "fuller"}));

        // The next start finds them: demo data goes only into a store without incidents.
        startGrumblix({QStringLiteral("--demo")});
        QCOMPARE(m_program->launch({QStringLiteral("grumblix://log?note=after")}).exitCode, 0);
        QCOMPARE(notes(), (QStringList{"before", "full", "fuller", "after"}));
        const QString later = endGrumblix(SIGTERM);
        QVERIFY2(!later.contains(QLatin1String("lost")) && !later.startsWith(QLatin1Char('(')),
                 qPrintable(later));
    }

    // A logout that ends the X server before any signal comes: Qt's xcb plugin then ends the
    // process with exit(), past the main loop's end. Neither a session bus that went first nor
    // that way of ending keeps the last save from being tried.
    void theDisplayGoingTriesALastSave_data()
    {
        QTest::addColumn<bool>("room");
        QTest::addColumn<bool>("busFirst");
        QTest::newRow("the disk still full") << false << false;
        QTest::newRow("room again") << true << false;
        QTest::newRow("the session bus gone first, the disk still full") << false << true;
        QTest::newRow("the session bus gone first, room again") << true << true;
    }

    void theDisplayGoingTriesALastSave()
    {
        RUN_IN_MOUNT_NAMESPACE();
        QFETCH(bool, room);
        QFETCH(bool, busFirst);
        useOwnDisplay();
        if (busFirst)
            useOwnBus();
        logOnAFullDisk();
        QStringList kept{"full"};
        if (busFirst) {
            m_bus->terminate();
            QVERIFY(m_bus->waitForFinished(10000));
            // Without its bus Grumblix runs on and still keeps what it cannot save.
            QCOMPARE(m_program->launch({QStringLiteral("grumblix://log?note=no%20bus")}).exitCode, 2);
            kept << QStringLiteral("no bus");
        }
        if (room)
            QVERIFY(QFile::remove(m_filler));

        m_xserver->terminate();
        QVERIFY(m_xserver->waitForFinished(10000));
        // Qt's own status for a display that went away.
        const QString errors = grumblixEnded(1);
        QVERIFY2(!errors.startsWith(QLatin1Char('(')), qPrintable(errors));
        QVERIFY2(errors.contains(QLatin1String("The X11 connection broke")), qPrintable(errors));
        if (!room) {
            QVERIFY2(
                errors.contains(QStringLiteral("Grumblix quit and lost %1 incident%2 it could not save: the "
                                               "disk is full.\n")
                                    .arg(kept.size())
                                    .arg(kept.size() == 1 ? "" : "s")),
                qPrintable(errors));
            QCOMPARE(notes(), QStringList{QStringLiteral("before")});
            return;
        }
        QVERIFY2(!errors.contains(QLatin1String("lost")), qPrintable(errors));
        // All of it in the store file itself, the journal folded in.
        QCOMPARE(QFileInfo(storePath() + QStringLiteral("-wal")).size(), 0);
        QCOMPARE(notes(), QStringList{QStringLiteral("before")} + kept);
    }

    // The question that Ctrl+Q asks while an incident waits is open when the logout comes.
    void aSignalUnderTheQuitQuestionTriesALastSave()
    {
        RUN_IN_MOUNT_NAMESPACE();
        if (!DesktopTools::hasProgram(QStringLiteral("openbox")) ||
            !DesktopTools::hasProgram(QStringLiteral("xdotool")))
            QSKIP("needs openbox and xdotool");
        DesktopTools::startDetachedChild(QStringLiteral("openbox"), {}, this);
        QVERIFY(waitFor([] {
            return !run(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QLatin1String("not found"));
        }));
        logOnAFullDisk({QStringLiteral("--dashboard")});

        const auto windows = [] {
            return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                   QStringLiteral("--name"), QStringLiteral("^Grumblix$")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        QVERIFY(waitFor([&] { return windows().size() == 1; }, 10000));
        const QString dashboard = windows().constFirst();
        QVERIFY(waitFor([&] {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dashboard});
            return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() == dashboard;
        }));
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+q")});
        // The question shows, and Grumblix waits for its answer.
        QVERIFY(waitFor([&] { return windows().size() == 2; }, 10000));
        QCOMPARE(m_grumblix->state(), QProcess::Running);

        const QString errors = endGrumblix(SIGTERM);
        QVERIFY2(!errors.startsWith(QLatin1Char('(')), qPrintable(errors));
        QVERIFY2(errors.contains(QLatin1String(
                     "Grumblix quit and lost 1 incident it could not save: the disk is full.\n")),
                 qPrintable(errors));
        QCOMPARE(notes(), QStringList{QStringLiteral("before")});
    }
};

QTEST_MAIN(QuitSaveTest)
#include "tst_quitsave.moc"
