#include "support/DesktopTools.h"
#include "support/LargeStore.h"
#include "support/ProgramFixture.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

using DesktopTools::waitFor;

// The real program over a store of a million incidents, whose reading takes a while: the tray icon
// comes before the store is read, launches fired meanwhile are all answered 0 once what they logged
// is on disk, kept in the order they were taken and stamped when they came, and nothing they were
// told is lost to a kill -9 right after; a store whose rows cannot be read still ends the start with
// its fatal message, a launch waiting meanwhile told that nothing was logged.
class LargeStartTest : public QObject
{
    Q_OBJECT

    static constexpr int kIncidents = 1'000'000;
    static constexpr int kLaunches = 8;
    QTemporaryDir m_templateDir;
    QString m_template;
    QProcess *m_tray = nullptr;

    static QByteArray hashOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }

    // Whether the program's thread that reads the store's incidents still runs.
    static bool reading(qint64 pid)
    {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "store read")
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(DesktopTools::hasProgram(QStringLiteral("trayer")), "trayer is missing");
        TestSupport::isolateFolders();
        m_template = m_templateDir.filePath(QStringLiteral("Grumblix.store"));
        // A minute apart, up to an hour ago.
        QVERIFY(LargeStore::write(m_template, kIncidents,
                                  QDateTime::currentDateTimeUtc().addSecs(-3600 - qint64(kIncidents) * 60)));
        m_tray = DesktopTools::startDetachedChild(QStringLiteral("trayer"),
                                                  {QStringLiteral("--edge"), QStringLiteral("top"),
                                                   QStringLiteral("--height"), QStringLiteral("24")},
                                                  this);
    }

    void cleanupTestCase()
    {
        if (m_tray) {
            m_tray->kill();
            m_tray->waitForFinished();
        }
    }

    void launchesDuringTheReadAreAnsweredOnceOnDiskInOrder()
    {
        ProgramFixture program;
        QVERIFY(program.isReady());
        QVERIFY(QFile::copy(m_template, program.storePath()));
        QProcess *grumblix = program.start();
        QVERIFY(grumblix->waitForStarted());
        const qint64 pid = grumblix->processId();
        QVERIFY(waitFor([&] { return QFile::exists(program.socketPath()); }, 60'000));

        // Each launch logs two incidents; they are fired one after another without waiting.
        std::vector<std::unique_ptr<QProcess>> launches;
        for (int i = 0; i < kLaunches; ++i) {
            auto launch = std::make_unique<QProcess>();
            launch->setProcessEnvironment(program.environment());
            launch->start(ProgramFixture::programPath(), {QStringLiteral("grumblix://log?note=L%1a").arg(i),
                                                          QStringLiteral("grumblix://log?note=L%1b").arg(i)});
            launches.push_back(std::move(launch));
        }
        // What the program was doing while they ran: until when it was still reading, and whether
        // its icon was in the tray by then.
        qint64 readingUntilMs = 0;
        bool iconWhileReading = false;
        const auto allEnded = [&] {
            if (reading(pid)) {
                readingUntilMs = QDateTime::currentMSecsSinceEpoch();
                iconWhileReading = iconWhileReading || DesktopTools::iconInTrayer(pid);
            }
            for (const auto &launch : launches) {
                if (launch->state() != QProcess::NotRunning)
                    return false;
            }
            return true;
        };
        QVERIFY(waitFor(allEnded, 120'000));
        for (const auto &launch : launches) {
            QCOMPARE(launch->exitStatus(), QProcess::NormalExit);
            QVERIFY2(launch->exitCode() == 0, launch->readAllStandardError().constData());
        }
        // Told they are on disk: a kill -9 right now loses none of them.
        program.kill();

        const QList<QVariantList> rows = StoreRows::read(
            program.storePath(),
            "SELECT rowid, note, timestamp FROM VorpEvent WHERE rowid > 1000000 ORDER BY rowid");
        QCOMPARE(rows.size(), 2 * kLaunches);
        QSet<QString> notes;
        double previous = 0;
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(rows[r][0].toLongLong(), qint64(kIncidents + 1 + r));
            const QString note = rows[r][1].toString();
            notes.insert(note);
            // In the order they were taken: each launch's two together, a before b, and stamped
            // in that order when they came.
            if (note.endsWith(QLatin1Char('a')))
                QCOMPARE(rows.value(r + 1).value(1).toString(), note.chopped(1) + QLatin1Char('b'));
            QVERIFY(rows[r][2].toDouble() >= previous);
            previous = rows[r][2].toDouble();
        }
        QCOMPARE(notes.size(), 2 * kLaunches);
        QCOMPARE(StoreRows::read(program.storePath(), "SELECT count(*) FROM VorpEvent")
                     .value(0)
                     .value(0)
                     .toLongLong(),
                 qint64(kIncidents + 2 * kLaunches));
        // Taken while the store was still being read, stamped when they came; the icon was there.
        QVERIFY2(rows.first()[2].toDouble() * 1000 < double(readingUntilMs),
                 "the first launch came after the store was read: nothing here was tried during the read");
        QVERIFY(iconWhileReading);
    }

    void aStoreWhoseRowsCannotBeReadEndsTheStartAsBefore()
    {
        ProgramFixture program;
        QVERIFY(program.isReady());
        QVERIFY(QFile::copy(m_template, program.storePath()));
        QVERIFY(LargeStore::damageRows(program.storePath()));
        const QByteArray before = hashOf(program.storePath());
        // A first launch starts the program in the background and waits for what became of its URL.
        const ProgramFixture::Launch refused =
            program.launch({QStringLiteral("grumblix://log?note=lost")}, 120'000);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.errors.startsWith(QLatin1String("Could not open the Grumblix store: ")) &&
                     refused.errors.contains(QLatin1String("malformed")) &&
                     refused.errors.trimmed().endsWith(QLatin1String("nothing was logged.")),
                 qPrintable(refused.errors));
        // Its message box waits for the user, as at any fatal start; a logout ends it.
        QVERIFY(program.stopInstance());
        QCOMPARE(hashOf(program.storePath()), before);
    }
};

QTEST_MAIN(LargeStartTest)
#include "tst_largestart.moc"
