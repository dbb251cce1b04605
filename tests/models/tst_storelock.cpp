#include "models/PrivateFiles.h"
#include "models/Store.h"
#include "models/StoreLock.h"
#include "support/StoredRecords.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// The child halves, each another program at the same store. "hold": holds the store's lock with a
// note, reports, then waits to be killed. "exclusive": keeps the file to itself as SQLite does for
// a writer on a full disk, reports, then waits. "probe": tries the lock and says how it went in
// its exit status (0 held, 1 busy, 2 neither).
int child(const QString &role, const QString &storePath)
{
    if (role == QLatin1String("probe")) {
        const StoreLock lock = StoreLock::acquire(encoded(storePath));
        return lock.isHeld() ? 0 : lock.isBusy() ? 1 : 2;
    }
    StoreLock lock;
    sqlite3 *db = nullptr;
    if (role == QLatin1String("hold")) {
        lock = StoreLock::acquire(encoded(storePath));
        if (!lock.isHeld() || !lock.note("/child/grumblix.socket"))
            return 2;
    } else if (sqlite3_open(QFile::encodeName(storePath).constData(), &db) != SQLITE_OK ||
               sqlite3_exec(db,
                            "PRAGMA locking_mode = EXCLUSIVE; INSERT INTO VorpEvent (uuid, timestamp, "
                            "sourceRaw) VALUES ('a', 0, 'demo');",
                            nullptr, nullptr, nullptr) != SQLITE_OK) {
        return 2;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

} // namespace

class TestStoreLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void oneWriterPerStoreInOneProcess();
    void noteIsReadOnlyWhileHeld();
    void anotherProcessHoldsItUntilItDies();
    void startedProgramsDoNotInheritIt();
    void aWriterThatKeepsTheFileToItselfIsBusy();
    void untrustedLockFilesAreNotUsed_data();
    void untrustedLockFilesAreNotUsed();
    void nothingBesideTheStoreLetsASecondWriterIn_data();
    void nothingBesideTheStoreLetsASecondWriterIn();
    void closingOtherDescriptorsOfTheStoreKeepsTheLock();
    void aFirstStartMakesAPrivateStoreOnce();
    void whatAnAbandonedStartMadeIsRemoved_data();
    void whatAnAbandonedStartMadeIsRemoved();
    void aStoreBehindALinkIsLockedWhereItLies_data();
    void aStoreBehindALinkIsLockedWhereItLies();
    void aReadOnlyStoreIsHeldToo();
    void theWriterPutsItsNoteBack_data();
    void theWriterPutsItsNoteBack();
    void theWriterLocksWhatTakesTheStoresPlace_data();
    void theWriterLocksWhatTakesTheStoresPlace();
    void aStoreAnotherWriterTookIsNotWrittenOver();

private:
    QString storePath() const { return m_dir->filePath(QStringLiteral("Grumblix.store")); }
    QString notePath() const { return QString::fromStdString(StoreLock::pathFor(encoded(storePath()))); }
    QProcess *startHolder(const QString &role = QStringLiteral("hold"));
    // Another program's attempt at the lock of `path`: 0 held, 1 busy, 2 neither.
    int probe(const QString &path) const;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_holder;
};

void TestStoreLock::init()
{
    if (m_holder) {
        m_holder->kill();
        m_holder->waitForFinished();
        m_holder.reset();
    }
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QProcess *TestStoreLock::startHolder(const QString &role)
{
    m_holder = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GRUMBLIX_LOCK_CHILD"), storePath());
    env.insert(QStringLiteral("GRUMBLIX_LOCK_ROLE"), role);
    m_holder->setProcessEnvironment(env);
    m_holder->start(QCoreApplication::applicationFilePath(), {});
    if (!m_holder->waitForStarted() || !m_holder->waitForReadyRead(60000) ||
        m_holder->readLine().trimmed() != "held")
        return nullptr;
    return m_holder.get();
}

int TestStoreLock::probe(const QString &path) const
{
    QProcess prober;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GRUMBLIX_LOCK_CHILD"), path);
    env.insert(QStringLiteral("GRUMBLIX_LOCK_ROLE"), QStringLiteral("probe"));
    prober.setProcessEnvironment(env);
    prober.start(QCoreApplication::applicationFilePath(), {});
    if (!prober.waitForFinished(60000) || prober.exitStatus() != QProcess::NormalExit)
        return -1;
    return prober.exitCode();
}

void TestStoreLock::oneWriterPerStoreInOneProcess()
{
    // Two stores over one file in one process are two writers too.
    QString error;
    std::unique_ptr<Store> first = Store::open(storePath(), &error);
    QVERIFY2(first, qPrintable(error));
    std::unique_ptr<Store> second = Store::open(storePath(), &error);
    QVERIFY(!second);
    QCOMPARE(error, QStringLiteral("another Grumblix writes to it"));

    StoreLock third = StoreLock::acquire(encoded(storePath()));
    QVERIFY(!third.isHeld());
    QVERIFY(third.isBusy());

    // Gone with the store that held it.
    first.reset();
    second = Store::open(storePath(), &error);
    QVERIFY2(second, qPrintable(error));
}

void TestStoreLock::noteIsReadOnlyWhileHeld()
{
    QCOMPARE(StoreLock::readNote(encoded(storePath())), std::nullopt);
    {
        StoreLock lock = StoreLock::acquire(encoded(storePath()));
        QVERIFY(lock.isHeld());
        // Held, but nothing noted yet: the holder is starting.
        QCOMPARE(StoreLock::readNote(encoded(storePath())), std::nullopt);
        QVERIFY(lock.note("/run/user/1000/grumblix.socket"));
        QCOMPARE(StoreLock::readNote(encoded(storePath())),
                 (StoreLock::Note{::getpid(), "/run/user/1000/grumblix.socket"}));
        QVERIFY(!lock.note("two\nlines"));

        StoreLock other = StoreLock::acquire(encoded(storePath()));
        QVERIFY(other.isBusy());
        QCOMPARE(other.error(), "another Grumblix (process " + std::to_string(::getpid()) + ") writes to it");
    }
    // A note left behind by a writer that is gone says nothing.
    QFile file(QString::fromStdString(StoreLock::pathFor(encoded(storePath()))));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("4242\n/stale/grumblix.socket\n");
    file.close();
    QCOMPARE(StoreLock::readNote(encoded(storePath())), std::nullopt);
    // Taking the lock clears it.
    StoreLock lock = StoreLock::acquire(encoded(storePath()));
    QVERIFY(lock.isHeld());
    QCOMPARE(QFileInfo(file.fileName()).size(), 0);
}

void TestStoreLock::anotherProcessHoldsItUntilItDies()
{
    QProcess *holder = startHolder();
    QVERIFY(holder);
    QString error;
    QVERIFY(!Store::open(storePath(), &error));
    QCOMPARE(error, QStringLiteral("another Grumblix (process %1) writes to it").arg(holder->processId()));
    QCOMPARE(StoreLock::readNote(encoded(storePath()))->address, "/child/grumblix.socket");

    // SIGKILL: no destructor ran, yet the kernel let go of the lock.
    holder->kill();
    QVERIFY(holder->waitForFinished());
    QCOMPARE(StoreLock::readNote(encoded(storePath())), std::nullopt);
    QVERIFY2(Store::open(storePath(), &error), qPrintable(error));
}

void TestStoreLock::startedProgramsDoNotInheritIt()
{
    std::optional<StoreLock> lock = StoreLock::acquire(encoded(storePath()));
    QVERIFY(lock->isHeld());
    // A program this one starts (an emoji picker, a browser) outlives it without its lock.
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(sleeper.waitForStarted());
    lock.reset();
    StoreLock next = StoreLock::acquire(encoded(storePath()));
    sleeper.kill();
    sleeper.waitForFinished();
    QVERIFY(next.isHeld());
}

void TestStoreLock::aWriterThatKeepsTheFileToItselfIsBusy()
{
    QVERIFY(Store::open(storePath()));
    std::optional<StoreLock> writer = StoreLock::acquire(encoded(storePath()));
    QVERIFY(writer->isHeld());
    // As a writer on a full disk holds it: the file's own lock, kept, so no reader gets in. In a
    // process of its own, as this one's descriptors of the file would take SQLite's locks away.
    QVERIFY(startHolder(QStringLiteral("exclusive")));
    const StoreLock second = Store::lockFor(storePath());
    QVERIFY(!second.isHeld());
    QVERIFY(second.isBusy());

    // With nobody holding the writer lock, a file that cannot be read is refused, not busy.
    writer.reset();
    const StoreLock third = Store::lockFor(storePath());
    QVERIFY(!third.isHeld());
    QVERIFY(!third.isBusy());
}

void TestStoreLock::untrustedLockFilesAreNotUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link") << QStringLiteral("link");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("writable by others") << QStringLiteral("writable");
}

void TestStoreLock::untrustedLockFilesAreNotUsed()
{
    QFETCH(QString, kind);
    const QString lockPath = QString::fromStdString(StoreLock::pathFor(encoded(storePath())));
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, lockPath));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(lockPath));
    } else {
        StoreLock holder = StoreLock::acquire(encoded(storePath()));
        QVERIFY(holder.note("/run/user/1000/grumblix.socket"));
        QVERIFY(::chmod(QFile::encodeName(lockPath).constData(), 0666) == 0);
        // Anyone could have written that note.
        QCOMPARE(StoreLock::readNote(encoded(storePath())), std::nullopt);
        return;
    }
    StoreLock lock = StoreLock::acquire(encoded(storePath()));
    QVERIFY(!lock.isHeld());
    QVERIFY(!lock.isBusy());
    QVERIFY2(QString::fromStdString(lock.error()).startsWith(QStringLiteral("its lock file ")),
             lock.error().c_str());
    QVERIFY(!QFile::exists(elsewhere));
    QCOMPARE(StoreLock::readNote(encoded(storePath())), std::nullopt);
    // Nor is a store left behind by a start that went no further.
    QVERIFY(!QFile::exists(storePath()));
}

// A cleaning script, a sync tool or a user tidying up deals with the files beside the store while
// Grumblix runs: none of that lets a second program write the store.
void TestStoreLock::nothingBesideTheStoreLetsASecondWriterIn_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the note removed") << "remove";
    QTest::newRow("the note replaced by a stale one") << "stale";
    QTest::newRow("the note replaced by a link") << "link";
}

void TestStoreLock::nothingBesideTheStoreLetsASecondWriterIn()
{
    QFETCH(QString, change);
    QVERIFY(Store::open(storePath()));
    QProcess *holder = startHolder();
    QVERIFY(holder);
    QVERIFY(QFile::remove(notePath()));
    if (change == QLatin1String("stale")) {
        QFile stale(notePath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("4242\n/stale/grumblix.socket\n");
    } else if (change == QLatin1String("link")) {
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("elsewhere")), notePath()));
    }

    QString error;
    QVERIFY(!Store::open(storePath(), &error));
    QVERIFY2(error.startsWith(QStringLiteral("another Grumblix")), qPrintable(error));
    const StoreLock second = StoreLock::acquire(encoded(storePath()));
    QVERIFY(second.isBusy());
    QCOMPARE(probe(storePath()), 1);
}

// SQLite closes its descriptors of the store as it likes (a connection closed at quit, opened again
// for a save), and each close would end every lock this process holds on the file the classic way.
void TestStoreLock::closingOtherDescriptorsOfTheStoreKeepsTheLock()
{
    std::unique_ptr<Store> store = Store::open(storePath());
    QVERIFY(store);
    store->close();
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(storePath()).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "SELECT count(*) FROM VorpEvent", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QFile file(storePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    file.close();
    QCOMPARE(probe(storePath()), 1);
    store.reset();
    QCOMPARE(probe(storePath()), 0);
}

// Several first starts at once (the desktop's autostart, a cron job): one store, made private, and
// one writer of it.
void TestStoreLock::aFirstStartMakesAPrivateStoreOnce()
{
    const mode_t umask = ::umask(0);
    const auto restoreUmask = qScopeGuard([umask] { ::umask(umask); });
    std::vector<StoreLock> locks(8);
    std::vector<std::thread> starts;
    std::atomic<bool> go = false;
    for (StoreLock &lock : locks) {
        starts.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            lock = StoreLock::acquire(encoded(storePath()));
        });
    }
    go = true;
    for (std::thread &start : starts)
        start.join();
    QCOMPARE(std::count_if(locks.begin(), locks.end(), [](const StoreLock &lock) { return lock.isHeld(); }),
             1);
    QCOMPARE(std::count_if(locks.begin(), locks.end(), [](const StoreLock &lock) { return lock.isBusy(); }),
             7);
    QCOMPARE(modeOf(storePath()), mode_t(0600));
    QCOMPARE(modeOf(notePath()), mode_t(0600));
    QCOMPARE(QFileInfo(storePath()).size(), 0);
}

void TestStoreLock::whatAnAbandonedStartMadeIsRemoved_data()
{
    QTest::addColumn<bool>("existed");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("kept");
    QTest::newRow("made, untouched") << false << false << false;
    QTest::newRow("made, then written by another program") << false << true << true;
    QTest::newRow("there before") << true << false << true;
}

void TestStoreLock::whatAnAbandonedStartMadeIsRemoved()
{
    QFETCH(bool, existed);
    QFETCH(bool, written);
    QFETCH(bool, kept);
    if (existed)
        QVERIFY(PrivateFiles::createFile(storePath()));
    StoreLock lock = StoreLock::acquire(encoded(storePath()));
    QVERIFY(lock.isHeld());
    if (written) {
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write("x"), 1);
    }
    lock.abandon();
    QVERIFY(!lock.isHeld());
    QCOMPARE(QFile::exists(storePath()), kept);
    QCOMPARE(QFile::exists(notePath()), false);
    QCOMPARE(probe(storePath()), 0);
}

// A store kept elsewhere (a synced folder) behind a link: SQLite writes the file the link names,
// so that is the file locked, whichever path a start comes by.
void TestStoreLock::aStoreBehindALinkIsLockedWhereItLies_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("to a store") << true;
    QTest::newRow("to a store yet to be made") << false;
}

void TestStoreLock::aStoreBehindALinkIsLockedWhereItLies()
{
    QFETCH(bool, targetExists);
    const QString real = m_dir->filePath(QStringLiteral("synced/Grumblix.store"));
    QVERIFY(QDir().mkpath(QFileInfo(real).path()));
    if (targetExists)
        QVERIFY(Store::open(real));
    QVERIFY(QFile::link(real, storePath()));
    StoreLock lock = StoreLock::acquire(encoded(storePath()));
    QVERIFY2(lock.isHeld(), lock.error().c_str());
    QVERIFY(QFileInfo(storePath()).isSymLink());
    QVERIFY(QFileInfo(real).isFile());
    QCOMPARE(probe(real), 1);
    QCOMPARE(probe(storePath()), 1);
}

// A store that may not be written (a permission set by hand, a read-only mount) still has one
// program at it: mended, only that one writes.
void TestStoreLock::aReadOnlyStoreIsHeldToo()
{
    // Root opens any file for writing: the case is run as an ordinary user.
    if (const auto passed = Unprivileged::runTestFunction(QStringLiteral("aReadOnlyStoreIsHeldToo"))) {
        QVERIFY(*passed);
        return;
    }
    QVERIFY(Store::open(storePath()));
    QVERIFY(QFile::setPermissions(storePath(), QFile::ReadOwner));
    if (QFileInfo(storePath()).isWritable())
        QSKIP("running with privileges that ignore file permissions");
    std::unique_ptr<Store> store = Store::open(storePath());
    QVERIFY(store);
    QCOMPARE(probe(storePath()), 1);
    QVERIFY(QFile::setPermissions(storePath(), QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(probe(storePath()), 1);
    store.reset();
    QCOMPARE(probe(storePath()), 0);
}

// Launches from other environments find the writer by its note: removed, replaced or written over,
// the running writer puts it back.
void TestStoreLock::theWriterPutsItsNoteBack_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("removed") << "remove";
    QTest::newRow("replaced by a stale one") << "stale";
    QTest::newRow("written over with junk") << "junk";
    QTest::newRow("written over with junk of its own length") << "same length";
    QTest::newRow("opened to others") << "mode";
}

void TestStoreLock::theWriterPutsItsNoteBack()
{
    QFETCH(QString, change);
    StoreLock lock = StoreLock::acquire(encoded(storePath()));
    QVERIFY(lock.note("/run/user/1000/grumblix.socket"));
    const StoreLock::Note noted{::getpid(), "/run/user/1000/grumblix.socket"};
    std::unique_ptr<Store> store = Store::open(storePath(), nullptr, std::move(lock));
    QVERIFY(store);
    store->watch();
    if (change == QLatin1String("junk") || change == QLatin1String("same length")) {
        // In place: the same file, so nothing about the folder changes.
        QFile file(notePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 length = file.size();
        QVERIFY(file.resize(0));
        file.write(change == QLatin1String("junk") ? QByteArray("\x01\x02 not a note")
                                                   : QByteArray(length, 'x'));
        file.close();
        QCOMPARE(StoreLock::readNote(encoded(storePath())), std::nullopt);
    } else if (change == QLatin1String("mode")) {
        QVERIFY(::chmod(QFile::encodeName(notePath()).constData(), 0666) == 0);
        QCOMPARE(StoreLock::readNote(encoded(storePath())), std::nullopt);
    } else {
        QVERIFY(QFile::remove(notePath()));
    }
    if (change == QLatin1String("stale")) {
        const QString stale = m_dir->filePath(QStringLiteral("stale"));
        QFile file(stale);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("4242\n/stale/grumblix.socket\n");
        file.close();
        QVERIFY(QFile::rename(stale, notePath()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(StoreLock::readNote(encoded(storePath())), std::optional(noted), 30000);
    QCOMPARE(modeOf(notePath()), mode_t(0600));
    QCOMPARE(probe(storePath()), 1);
    store.reset();
    // The note goes with the writer.
    QCOMPARE(StoreLock::readNote(encoded(storePath())), std::nullopt);
}

// The store's own file removed or replaced while its writer runs, its note with it: the writer takes
// the lock of what lies at the path before it writes there, so a second writer started meanwhile is
// refused.
void TestStoreLock::theWriterLocksWhatTakesTheStoresPlace_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the folder removed") << "folder";
    QTest::newRow("a copy restored over it") << "copy";
}

void TestStoreLock::theWriterLocksWhatTakesTheStoresPlace()
{
    QFETCH(QString, change);
    auto store = Store::open(storePath());
    QVERIFY(store);
    VorpEvent event = VorpEvent::make(QDateTime::currentDateTimeUtc(), {}, {}, {}, {}, EventSource::url);
    store->insert(event);
    QVERIFY(store->save() && store->checkpoint());
    if (change == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).removeRecursively());
    } else {
        const QString copy = m_dir->filePath(QStringLiteral("copy.store"));
        QVERIFY(QFile::copy(storePath(), copy));
        QVERIFY(QFile::remove(notePath()));
        QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(storePath()).constData()),
                 0);
    }
    VorpEvent next = VorpEvent::make(QDateTime::currentDateTimeUtc(), {}, {}, {}, {}, EventSource::url);
    store->insert(next);
    QVERIFY(store->save());
    QCOMPARE(probe(storePath()), 1);
    QVERIFY(QFileInfo::exists(notePath()));
}

// Another writer made the store anew first: the one that held the old store does not write over it,
// and writes the store anew once that writer has gone.
void TestStoreLock::aStoreAnotherWriterTookIsNotWrittenOver()
{
    auto store = Store::open(storePath());
    QVERIFY(store);
    const auto log = [&] {
        VorpEvent event = VorpEvent::make(QDateTime::currentDateTimeUtc(), {}, {}, {}, {}, EventSource::url);
        store->insert(event);
    };
    log();
    QVERIFY(store->save());
    QVERIFY(QDir(m_dir->path()).removeRecursively());
    QVERIFY(QDir().mkpath(m_dir->path()));
    QVERIFY(startHolder());

    log();
    QString error;
    QVERIFY(!store->save(&error));
    QVERIFY2(error.contains(QLatin1String("another Grumblix (process")), qPrintable(error));
    QCOMPARE(QFileInfo(storePath()).size(), 0);
    QCOMPARE(store->lastSaveCause(), Store::SaveCause::locked);
    QVERIFY(store->hasPendingChanges());

    m_holder->kill();
    m_holder->waitForFinished();
    QVERIFY2(store->save(&error), qPrintable(error));
    QCOMPARE(StoredRecords::events(storePath()).size(), 2);
    QCOMPARE(probe(storePath()), 1);
}

int main(int argc, char **argv)
{
    const QString childStore = qEnvironmentVariable("GRUMBLIX_LOCK_CHILD");
    QCoreApplication app(argc, argv);
    if (!childStore.isEmpty())
        return child(qEnvironmentVariable("GRUMBLIX_LOCK_ROLE"), childStore);
    TestStoreLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storelock.moc"
