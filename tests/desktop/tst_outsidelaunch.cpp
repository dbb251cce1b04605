#include "platform/RuntimeFolder.h"
#include "support/DesktopTools.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using DesktopTools::waitFor;
using Launch = ProgramFixture::Launch;

// Grumblix runs in the desktop session; a launch comes from an environment that does not share its
// runtime folder (a cron job, su -, sudo -u, ssh without a login of its own). It must reach the
// running program, or say why not, and never start a second writer of the same store.
class OutsideLaunchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;
    QProcess *m_first = nullptr;

    QStringList notes() const { return m_program->notes(); }
    qsizetype distinctIds() const
    {
        QSet<QString> ids;
        for (const QVariantList &row : StoreRows::read(m_program->storePath(), "SELECT uuid FROM VorpEvent"))
            ids << row.value(0).toString();
        return ids.size();
    }

    // The environment a row names, and the runtime folder a launch from it uses.
    std::pair<QProcessEnvironment, QString> environmentFor(const QString &kind) const
    {
        if (kind == QLatin1String("another runtime folder")) {
            const QString runtime = m_program->filePath(QStringLiteral("runtime2"));
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QProcessEnvironment env = m_program->environment();
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            return {env, runtime};
        }
        if (kind == QLatin1String("no runtime folder")) {
            QProcessEnvironment env = m_program->environment();
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            env.insert(QStringLiteral("TMPDIR"), m_program->filePath(QStringLiteral("tmp")));
            return {env, m_program->outsideRuntimeFolder()};
        }
        // Folders this launch may not use: one that others may enter (as sudo -E hands on another
        // user's), and a neighbour's /tmp/grumblix-UID made before Grumblix could make its own.
        if (kind == QLatin1String("a runtime folder others may use")) {
            const QString runtime = m_program->filePath(QStringLiteral("shared"));
            QDir().mkpath(runtime);
            ::chmod(QFile::encodeName(runtime).constData(), 0755);
            QProcessEnvironment env = m_program->outsideEnvironment(false);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            return {env, runtime};
        }
        if (kind == QLatin1String("a neighbour's temporary folder")) {
            const QString runtime =
                m_program->filePath(QStringLiteral("neighbour/grumblix-%1").arg(::geteuid()));
            QDir().mkpath(runtime);
            ::chmod(QFile::encodeName(runtime).constData(), 0777);
            QProcessEnvironment env = m_program->outsideEnvironment(true);
            env.insert(QStringLiteral("TMPDIR"), m_program->filePath(QStringLiteral("neighbour")));
            return {env, runtime};
        }
        return {m_program->outsideEnvironment(kind == QLatin1String("cron")),
                m_program->outsideRuntimeFolder()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without XDG_RUNTIME_DIR a launch takes this login's own runtime folder, where this user's
        // real Grumblix would answer.
        const std::string login = "/run/user/" + std::to_string(::geteuid());
        if (RuntimeFolder::check(login, ::geteuid(), false).isUsable())
            QSKIP(qPrintable(QStringLiteral("launches without XDG_RUNTIME_DIR would use this login's %1")
                                 .arg(QString::fromStdString(login))));
        m_program = std::make_unique<ProgramFixture>();
        QVERIFY(m_program->isReady());
        m_first = m_program->start();
        QVERIFY(waitFor([&] { return QFile::exists(m_program->socketPath()); }, 10000));
        QVERIFY(waitFor([&] { return QFile::exists(m_program->storePath()); }));
    }

    void cleanupTestCase()
    {
        if (m_program)
            QVERIFY(m_program->terminate());
        m_program.reset();
    }

    void aLaunchFromElsewhereReachesTheRunningProgram_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("options");
        for (const char *environment :
             {"another runtime folder", "no runtime folder", "cron", "cron without a display",
              "a runtime folder others may use", "a neighbour's temporary folder"}) {
            // URLs alone are handed over by the launcher, with an option by the program proper.
            QTest::addRow("%s, a URL", environment) << QString::fromLatin1(environment) << QStringList{};
            QTest::addRow("%s, an option and a URL", environment)
                << QString::fromLatin1(environment) << QStringList{QStringLiteral("--tab=history")};
        }
    }
    void aLaunchFromElsewhereReachesTheRunningProgram()
    {
        QFETCH(QString, environment);
        QFETCH(QStringList, options);
        const auto [env, runtime] = environmentFor(environment);
        const QStringList before = notes();
        const qint64 first = m_program->instancePid();
        QVERIFY(first > 0);

        QCOMPARE(m_program->launch({QStringLiteral("grumblix://log?note=inside")}).exitCode, 0);
        const Launch outside =
            m_program->launch(options + QStringList{QStringLiteral("grumblix://log?note=outside")}, env);
        QVERIFY2(outside.errors.isEmpty(), qPrintable(outside.errors));
        QCOMPARE(outside.exitCode, 0);
        QCOMPARE(m_program->launch({QStringLiteral("grumblix://log?note=again")}).exitCode, 0);

        // Each stored once, none in place of another.
        QCOMPARE(notes(), before + QStringList({"inside", "outside", "again"}));
        QCOMPARE(distinctIds(), notes().size());
        QCOMPARE(m_first->state(), QProcess::Running);
        QCOMPARE(m_program->instancePid(), first);
        // The program proper a launch may have started there is gone, and its files with it.
        QVERIFY(waitFor([&, runtime = runtime] { return ProgramFixture::instancePidIn(runtime) == 0; }));
        QVERIFY(waitFor([&, runtime = runtime] {
            return QDir(runtime).entryList(QDir::Files | QDir::System).isEmpty();
        }));
    }

    // A cleaning script, a sync tool or a user tidying up removes or replaces what lies beside the
    // store while Grumblix runs (SQLite's -wal and -shm aside): a launch from elsewhere still
    // reaches the one writer, and every launch that answered 0 is on disk once.
    void nothingBesideTheStoreLetsASecondWriterIn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the lock note removed") << "remove";
        QTest::newRow("the lock note replaced by a stale one") << "stale";
        QTest::newRow("the lock note removed twice") << "twice";
    }
    void nothingBesideTheStoreLetsASecondWriterIn()
    {
        QFETCH(QString, change);
        const QString note = m_program->storePath() + QStringLiteral(".lock");
        const auto [env, runtime] = environmentFor(QStringLiteral("another runtime folder"));
        const QStringList before = notes();
        const qint64 first = m_program->instancePid();
        QVERIFY(first > 0);
        QStringList logged;
        const auto log = [&](const QString &text, const QProcessEnvironment &environment) {
            const Launch launch =
                m_program->launch({QStringLiteral("grumblix://log?note=") + text}, environment);
            if (launch.exitCode == 0)
                logged << text;
            return launch;
        };

        for (int round = 0; round < (change == QLatin1String("twice") ? 2 : 1); ++round) {
            if (change == QLatin1String("stale")) {
                // Put in its place at once, as a sync tool restores a file.
                const QString stale = m_program->filePath(QStringLiteral("stale"));
                QFile file(stale);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("4242\n/stale/grumblix.socket\n");
                file.close();
                QCOMPARE(::rename(QFile::encodeName(stale).constData(), QFile::encodeName(note).constData()),
                         0);
            } else {
                QVERIFY(QFile::remove(note));
            }
            const Launch outside = log(QStringLiteral("outside%1").arg(round), env);
            QVERIFY2(outside.errors.isEmpty(), qPrintable(outside.errors));
            QCOMPARE(outside.exitCode, 0);
            const Launch inside = log(QStringLiteral("inside%1").arg(round), m_program->environment());
            QVERIFY2(inside.errors.isEmpty(), qPrintable(inside.errors));
            QCOMPARE(inside.exitCode, 0);
        }

        QCOMPARE(notes(), before + logged);
        QCOMPARE(distinctIds(), notes().size());
        QCOMPARE(m_first->state(), QProcess::Running);
        QCOMPARE(m_program->instancePid(), first);
        // The note is back, and no second program proper runs in the other folder.
        QVERIFY(waitFor([&] { return QFileInfo(note).size() > 0; }));
        QVERIFY(waitFor([&, runtime = runtime] { return ProgramFixture::instancePidIn(runtime) == 0; }));
        QVERIFY(waitFor([&, runtime = runtime] {
            return QDir(runtime).entryList(QDir::Files | QDir::System).isEmpty();
        }));
    }

    void aWriterWhoseFolderOthersMayUseIsNotHandedTheLaunch_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("a URL") << QStringList{};
        QTest::newRow("an option and a URL") << QStringList{QStringLiteral("--tab=history")};
    }
    void aWriterWhoseFolderOthersMayUseIsNotHandedTheLaunch()
    {
        QFETCH(QStringList, options);
        const QString folder = m_program->filePath(QStringLiteral("runtime"));
        const QByteArray native = QFile::encodeName(folder);
        QCOMPARE(::chmod(native.constData(), 0755), 0);
        const QStringList before = notes();
        const Launch refused =
            m_program->launch(options + QStringList{QStringLiteral("grumblix://log?note=lost")},
                              m_program->outsideEnvironment(true));
        ::chmod(native.constData(), 0700);
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(
            refused.errors,
            QStringLiteral("Grumblix runs elsewhere (process %1), but it listens in %2, which this launch "
                           "will not use: other users may use it (mode 0755; it must be 0700). Nothing was "
                           "logged.\n")
                .arg(m_program->instancePid())
                .arg(folder));
        QCOMPARE(notes(), before);
        QCOMPARE(m_first->state(), QProcess::Running);
        // The folder mended, the same launch goes through.
        QCOMPARE(m_program
                     ->launch(options + QStringList{QStringLiteral("grumblix://log?note=found")},
                              m_program->outsideEnvironment(true))
                     .exitCode,
                 0);
        QCOMPARE(notes(), before + QStringList({"found"}));
    }
};

QTEST_GUILESS_MAIN(OutsideLaunchTest)
#include "tst_outsidelaunch.moc"
