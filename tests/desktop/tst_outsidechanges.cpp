#include "support/DesktopTools.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using DesktopTools::waitFor;
using Launch = ProgramFixture::Launch;

// The real program while other programs change its store's files (a cleaning script, a sync
// client, a backup restored as the README says, another user on the machine), then a crash or a
// quit: every launch that answered 0 is in the file at the store's path afterwards.
class OutsideChangesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    QString storePath() const { return m_program->storePath(); }
    QString folder() const { return QFileInfo(storePath()).absolutePath(); }

    QStringList notes() const { return StoreRows::notesByTime(storePath()); }
    qint64 count() const { return StoreRows::count(storePath()); }

    // Starts the program and waits until it takes launches: it is the instance (a crash leaves the
    // socket of the one before).
    void start()
    {
        QProcess *program = m_program->start();
        QVERIFY(program->waitForStarted());
        QVERIFY(waitFor([&] { return m_program->instancePid() == program->processId(); }, 60000));
        QVERIFY(waitFor([&] { return QFile::exists(m_program->socketPath()); }, 60000));
    }
    // Logs each of `names` by URL; each must answer 0.
    void log(const QStringList &names)
    {
        for (const QString &name : names) {
            const Launch launch = m_program->launch({QStringLiteral("grumblix://log?note=") + name});
            QVERIFY2(launch.exitCode == 0, qPrintable(name + QLatin1Char(' ') + launch.errors));
        }
    }
    // Ends the program as a crash (SIGKILL) or a logout (SIGTERM) ends it.
    void end(int signal)
    {
        QProcess *program = m_program->process();
        ::kill(pid_t(program->processId()), signal);
        QVERIFY(program->waitForFinished(60000));
    }
    static QStringList named(const QString &prefix, int count)
    {
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << prefix + QString::number(i);
        return names;
    }
    // A backup as the README describes it: the store file once Grumblix has quit, holding `names`.
    QString makeBackup(const QStringList &names)
    {
        start();
        log(names);
        end(SIGTERM);
        const QString backup = m_program->filePath(QStringLiteral("backup.store"));
        return QFile::copy(storePath(), backup) ? backup : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_program = std::make_unique<ProgramFixture>();
        QVERIFY(m_program->isReady());
    }

    void cleanup() { m_program.reset(); }

    void nothingAnsweredZeroIsLost_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("signal");
        QTest::newRow("the -wal deleted, then a crash") << "wal" << int(SIGKILL);
        QTest::newRow("a backup restored with cp and mv, then a crash") << "restore" << int(SIGKILL);
        QTest::newRow("the folder removed, then a crash") << "folder" << int(SIGKILL);
        QTest::newRow("the folder removed, then a quit") << "folder" << int(SIGTERM);
    }
    void nothingAnsweredZeroIsLost()
    {
        QFETCH(QString, change);
        QFETCH(int, signal);
        QStringList kept;
        QString backup;
        if (change == QLatin1String("restore")) {
            backup = makeBackup(named(QStringLiteral("old"), 3));
            QVERIFY(!backup.isEmpty());
            kept = named(QStringLiteral("old"), 3);
        }
        start();
        log(named(QStringLiteral("a"), 10));
        if (change == QLatin1String("wal")) {
            QVERIFY(QFile::remove(storePath() + QStringLiteral("-wal")));
            kept += named(QStringLiteral("a"), 10);
        } else if (change == QLatin1String("restore")) {
            // Into the folder first, then over the store in one step.
            const QString staging = folder() + QStringLiteral("/restoring.store");
            QVERIFY(QFile::copy(backup, staging));
            QCOMPARE(
                ::rename(QFile::encodeName(staging).constData(), QFile::encodeName(storePath()).constData()),
                0);
        } else {
            QVERIFY(QDir(folder()).removeRecursively());
            kept += named(QStringLiteral("a"), 10);
        }
        log(named(QStringLiteral("b"), 20));
        kept += named(QStringLiteral("b"), 20);
        end(signal);
        QCOMPARE(notes(), kept);

        // The next start goes on from there.
        start();
        log({QStringLiteral("after")});
        end(SIGTERM);
        QCOMPARE(notes(), kept << QStringLiteral("after"));
        QCOMPARE(QFileInfo(storePath() + QStringLiteral("-wal")).size(), 0);
    }

    // After a crash a -wal is left; a backup copied over the store meets it at the next start and
    // read with it is damaged. Grumblix opens the backup without it, keeps the journal beside it,
    // and a launch answers 0 with its incident in the file.
    void aBackupRestoredAfterACrashIsRead()
    {
        const QString backup = makeBackup(named(QStringLiteral("old"), 3));
        QVERIFY(!backup.isEmpty());
        // The store grew past the backup, then crashed with more in its journal.
        start();
        log(named(QStringLiteral("a"), 200));
        QVERIFY(waitFor([&] { return QFileInfo(storePath() + QStringLiteral("-wal")).size() == 0; }, 30000));
        log(named(QStringLiteral("b"), 100));
        end(SIGKILL);
        const QString wal = storePath() + QStringLiteral("-wal");
        QFile stale(wal);
        QVERIFY(stale.open(QIODevice::ReadOnly));
        const QByteArray journal = stale.readAll();
        stale.close();
        QVERIFY(!journal.isEmpty());
        QVERIFY(QFile::remove(storePath()));
        QVERIFY(QFile::copy(backup, storePath()));
        QCOMPARE(count(), -1);

        const Launch first = m_program->launch({QStringLiteral("grumblix://log?note=after")});
        QVERIFY2(first.exitCode == 0, qPrintable(first.errors));
        QCOMPARE(notes(), named(QStringLiteral("old"), 3) << QStringLiteral("after"));
        const QStringList setAside =
            QDir(folder()).entryList({QStringLiteral("Grumblix.store-wal.set-aside-*")}, QDir::Files);
        QCOMPARE(setAside.size(), 1);
        QFile kept(folder() + QLatin1Char('/') + setAside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), journal);
        QVERIFY(m_program->stopInstance());
    }

    // The note launches from other environments find the writer by, written over with junk in place:
    // mended as a removed one is, so such a launch reaches the running program.
    void aLockNoteWrittenOverIsMended()
    {
        start();
        log({QStringLiteral("before")});
        const QString note = storePath() + QStringLiteral(".lock");
        QFile file(note);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(file.write("\x7f junk from a sync tool \x01\x02") > 0);
        file.close();
        QVERIFY(waitFor([&] {
            QFile read(note);
            return read.open(QIODevice::ReadOnly) &&
                   read.readAll().startsWith(QByteArray::number(m_program->process()->processId()) + '\n');
        }));
        QProcessEnvironment elsewhere = m_program->environment();
        const QString runtime = m_program->filePath(QStringLiteral("runtime2"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        elsewhere.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        const Launch outside = m_program->launch({QStringLiteral("grumblix://log?note=outside")}, elsewhere);
        QVERIFY2(outside.exitCode == 0, qPrintable(outside.errors));
        QCOMPARE(notes(), (QStringList{QStringLiteral("before"), QStringLiteral("outside")}));
        end(SIGTERM);
    }

    // A store folder that another user could have planted (theirs, or a link of theirs) is refused
    // with the path and the reason, and nothing is written into it; the user's own link to a
    // folder of their own is followed.
    void aPlantedStoreFolderIsRefused_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("refusal"); // empty: used
        QTest::newRow("another user's folder") << "foreign"
                                               << "the folder %1 belongs to another user (uid 65534)";
        QTest::newRow("the user's own link to a folder of theirs") << "own link"
                                                                   << "";
    }
    void aPlantedStoreFolderIsRefused()
    {
        QFETCH(QString, setup);
        QFETCH(QString, refusal);
        if (!refusal.isEmpty() && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QVERIFY(QDir(folder()).removeRecursively());
        const QString elsewhere = m_program->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        if (setup == QLatin1String("foreign")) {
            QVERIFY(QDir().mkpath(folder()));
            QVERIFY(QFile::setPermissions(folder(), QFileDevice::Permissions(0x7777)));
            QCOMPARE(::chown(QFile::encodeName(folder()).constData(), 65534, 65534), 0);
        } else {
            QCOMPARE(
                ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(folder()).constData()),
                0);
        }
        const Launch launch = m_program->launch({QStringLiteral("grumblix://log?note=mine")});
        if (refusal.isEmpty()) {
            QVERIFY2(launch.exitCode == 0, qPrintable(launch.errors));
            QCOMPARE(notes(), QStringList{QStringLiteral("mine")});
            QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/Grumblix.store")));
            QVERIFY(m_program->stopInstance());
            return;
        }
        QCOMPARE(launch.exitCode, 1);
        QVERIFY2(launch.errors.contains(QStringLiteral("Could not open the Grumblix store: ") +
                                        refusal.arg(folder())),
                 qPrintable(launch.errors));
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
        QVERIFY(m_program->stopInstance());
    }
};

QTEST_MAIN(OutsideChangesTest)
#include "tst_outsidechanges.moc"
