#include "models/Store.h"
#include "models/StoreLock.h"
#include "support/StoredRecords.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString noteOf(int i)
{
    return QStringLiteral("n%1").arg(i);
}

VorpEvent incident(int i)
{
    return VorpEvent::make(QDateTime::fromSecsSinceEpoch(1'800'000'000 + i, Qt::UTC), std::nullopt,
                           std::nullopt, std::nullopt, noteOf(i), EventSource::url);
}

// Logs incidents `from` to `to` (excluded), each saved on its own as a launch saves it.
bool logEach(Store &store, int from, int to)
{
    for (int i = from; i < to; ++i) {
        VorpEvent event = incident(i);
        store.insert(event);
        if (!store.save())
            return false;
    }
    return true;
}

// Logs them in one save.
bool logAll(Store &store, int from, int to)
{
    for (int i = from; i < to; ++i) {
        VorpEvent event = incident(i);
        store.insert(event);
    }
    return store.save();
}

QStringList notes(const QList<VorpEvent> &events)
{
    QStringList notes;
    for (const VorpEvent &event : events)
        notes << event.note.value_or(QString());
    return notes;
}

QStringList notesBetween(int from, int to)
{
    QStringList notes;
    for (int i = from; i < to; ++i)
        notes << noteOf(i);
    return notes;
}

// How many incidents SQLite reads in the file at `path`, what its journal holds included; -1 when it
// cannot.
qint64 countAt(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *count = nullptr;
    qint64 result = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM VorpEvent", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        result = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return result;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` into the file at `path`: over the one there, as `cp` does, or as a new file put in
// its place, as `mv` does.
bool put(const QString &path, const QByteArray &bytes, bool inPlace)
{
    const QString target = inPlace ? path : path + QStringLiteral(".incoming");
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return inPlace ||
           ::rename(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

// The child half of the crash: logs incidents `from` to `to` into the store in one save, reports,
// waits to be killed.
int childLogAndWait(const QString &path, int from, int to)
{
    auto store = Store::open(path);
    if (!store || !logAll(*store, from, to))
        return 2;
    std::fputs("saved\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

// The store's files as other programs change them while it is open or while it is not: a cleaning
// script, a sync client, a backup tool, a backup restored as the README says, another local user.
class TestStoreFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString folder() const { return m_dir->filePath(QStringLiteral("data/Grumblix")); }
    QString storePath() const { return folder() + QStringLiteral("/Grumblix.store"); }

    // Kills the child that logged incidents `from` to `to` into the store at `path` as it would be
    // killed by a crash: what it saved stays in the journal beside the file.
    bool crashAfterLogging(const QString &path, int from, int to)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GRUMBLIX_CRASH_CHILD"), path);
        env.insert(QStringLiteral("GRUMBLIX_CRASH_INCIDENTS"), QStringLiteral("%1-%2").arg(from).arg(to));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        const bool saved =
            child.waitForStarted() && child.waitForReadyRead(60000) && child.readLine().trimmed() == "saved";
        child.kill();
        child.waitForFinished();
        return saved;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder()));
    }

    // Every save lands in the file at the store's path with its journal, whatever another program
    // did to them: what a crash leaves there (the file and the journal beside it) holds every
    // incident saved. Ten are saved, a copy taken after five; then the change, then ten more.
    void savesReachTheFileAtThePath_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("kind");  // Store::Mend::Kind
        QTest::addColumn<int>("first"); // how many of the first ten the file at the path holds
        QTest::addColumn<bool>("kept"); // what another program put there is kept beside it
        const int remade = int(Store::Mend::Kind::journalRemade);
        const int anew = int(Store::Mend::Kind::writtenAnew);
        QTest::newRow("the -wal removed") << "wal" << remade << 10 << false;
        QTest::newRow("the -shm removed") << "shm" << remade << 10 << false;
        QTest::newRow("the -wal replaced") << "foreign wal" << remade << 10 << true;
        QTest::newRow("the store removed, its journal left") << "store" << anew << 10 << false;
        QTest::newRow("the folder removed") << "folder" << anew << 10 << false;
        QTest::newRow("a copy restored over it with mv")
            << "mv copy" << int(Store::Mend::Kind::readIn) << 5 << false;
        QTest::newRow("a file that is no store put in its place") << "garbage" << anew << 10 << true;
    }
    void savesReachTheFileAtThePath()
    {
        QFETCH(QString, change);
        QFETCH(int, kind);
        QFETCH(int, first);
        QFETCH(bool, kept);
        auto store = Store::open(storePath());
        QVERIFY(store);
        QVERIFY(logEach(*store, 0, 5));
        QVERIFY(store->checkpoint());
        const QByteArray copy = bytesOf(storePath());
        QVERIFY(logEach(*store, 5, 10));
        QSignalSpy mended(store.get(), &Store::mended);

        const QByteArray junk("these bytes are another program's, not SQLite's\n");
        const QString wal = storePath() + QStringLiteral("-wal");
        if (change == QLatin1String("wal") || change == QLatin1String("shm"))
            QVERIFY(QFile::remove(storePath() + QLatin1Char('-') + change));
        else if (change == QLatin1String("foreign wal"))
            QVERIFY(put(wal, junk, false));
        else if (change == QLatin1String("store"))
            QVERIFY(QFile::remove(storePath()));
        else if (change == QLatin1String("folder"))
            QVERIFY(QDir(folder()).removeRecursively());
        else if (change == QLatin1String("mv copy"))
            QVERIFY(put(storePath(), copy, false));
        else if (change == QLatin1String("garbage"))
            QVERIFY(put(storePath(), junk, false));

        QVERIFY(logEach(*store, 10, 20));
        const QStringList expected = notesBetween(0, first) + notesBetween(10, 20);
        // Read as SQLite reads what a crash leaves, while the store is still open.
        QCOMPARE(notes(StoredRecords::events(storePath())), expected);
        QCOMPARE(notes(store->events().toList()), expected);
        QCOMPARE(mended.count(), 1);
        const auto mend = mended.first().first().value<Store::Mend>();
        QCOMPARE(int(mend.kind), kind);
        QCOMPARE(store->mends(), QList<Store::Mend>{mend});
        if (kept)
            QCOMPARE(bytesOf(mend.keptAs), junk);
        else
            QCOMPARE(mend.keptAs, QString());
        QVERIFY(mend.keptAs.isEmpty() || QFileInfo(mend.keptAs).dir() == QDir(folder()));
        if (mend.kind == Store::Mend::Kind::writtenAnew)
            QCOMPARE(mend.carried, first + 1); // the incident whose save mended it too
        // Made anew as it is made at first: private, and with the writer's note beside it.
        if (change == QLatin1String("folder"))
            QCOMPARE(QFileInfo(folder()).permissions() & 0x0077, QFile::Permissions());
        QVERIFY(QFileInfo::exists(storePath() + QStringLiteral(".lock")));

        // Nothing more is mended, and a normal close leaves it all in the file alone.
        QVERIFY(logEach(*store, 20, 21));
        QCOMPARE(mended.count(), 1);
        store.reset();
        QVERIFY(!QFileInfo::exists(wal));
        QCOMPARE(notes(Store::open(storePath())->events().toList()), expected + notesBetween(20, 21));
    }

    // A journal removed while nothing is saved would take what it holds along at the next crash:
    // the folder's change is enough for it to be mended.
    void aRemovedJournalIsMendedWithoutASave()
    {
        auto store = Store::open(storePath());
        QVERIFY(store);
        store->watch();
        store->setCheckpointDelay(3'600'000);
        QVERIFY(logEach(*store, 0, 10));
        QSignalSpy mended(store.get(), &Store::mended);
        QVERIFY(QFile::remove(storePath() + QStringLiteral("-wal")));
        QVERIFY(mended.wait(30000));
        QCOMPARE(notes(StoredRecords::events(storePath())), notesBetween(0, 10));
        QVERIFY(!store->hasPendingChanges());
    }

    // The old file's journal stays where it would be read with the copy that took the store's place
    // (a folder the user may not write to): nothing is written until it can go, and nothing is lost.
    void aJournalInTheWayBlocksTheMendUntilItGoes()
    {
        // Root removes any file: the case is run as an ordinary user.
        if (const auto passed =
                Unprivileged::runTestFunction(QStringLiteral("aJournalInTheWayBlocksTheMendUntilItGoes"))) {
            QVERIFY(*passed);
            return;
        }
        auto store = Store::open(storePath());
        QVERIFY(store);
        store->setCheckpointDelay(3'600'000);
        QVERIFY(logAll(*store, 0, 5));
        QVERIFY(store->checkpoint());
        const QByteArray copy = bytesOf(storePath());
        QVERIFY(logEach(*store, 5, 10)); // in the old file's journal only
        QVERIFY(put(storePath(), copy, false));
        QVERIFY(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
        if (QFileInfo(folder()).isWritable())
            QSKIP("running with privileges that ignore file permissions");

        VorpEvent event = incident(10);
        store->insert(event);
        QString error;
        QVERIFY(!store->save(&error));
        QVERIFY2(error.contains(QLatin1String("cannot be removed")), qPrintable(error));
        QCOMPARE(bytesOf(storePath()), copy);
        QVERIFY(store->hasPendingChanges());

        QVERIFY(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY2(store->save(&error), qPrintable(error));
        QCOMPARE(notes(StoredRecords::events(storePath())), notesBetween(0, 5) + notesBetween(10, 11));
    }

    // What was not saved yet when a copy took the store's place is made again on the copy, each
    // change on the same record by its uuid (triggers by key), as the copy numbers its rows its
    // own way; what was saved before the copy came is the copy's to decide.
    void unsavedChangesAreMadeAgainOnARestoredCopy()
    {
        auto store = Store::open(storePath());
        QVERIFY(store);
        QVERIFY(logAll(*store, 0, 4));
        Trigger meeting =
            Trigger::make(QStringLiteral("meeting"), QStringLiteral("Meeting"), QStringLiteral("M"), 0, true);
        store->insert(meeting);
        QVERIFY(store->save());
        QVERIFY(store->checkpoint());
        const QByteArray copy = bytesOf(storePath());
        QVERIFY(logEach(*store, 4, 5)); // saved, then the copy restored: gone with the old file

        // The copy also holds a row the store never had, at the id the next incident gets.
        const QString staging = m_dir->filePath(QStringLiteral("copy.store"));
        QVERIFY(put(staging, copy, true));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(staging).constData(), &db), SQLITE_OK);
        const QByteArray sql = "INSERT INTO VorpEvent (rowid, uuid, timestamp, note, sourceRaw) VALUES (" +
                               QByteArray::number(store->nextEventId()) +
                               ", 'c0ffee00-0000-4000-8000-0000000000ff', 1800000100, 'theirs', 'url')";
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        // Not saved yet when the copy comes: an edit, a removal, a new incident, a hidden trigger and
        // a new one.
        const QList<VorpEvent> held = store->events().toList();
        VorpEvent edited = held.at(1);
        edited.note = QStringLiteral("edited");
        QVERIFY(store->update(edited));
        QVERIFY(store->removeEvent(held.at(2).id));
        VorpEvent added = incident(9);
        store->insert(added);
        meeting = *store->trigger(meeting.id);
        meeting.isHidden = true;
        QVERIFY(store->update(meeting));
        Trigger custom = Trigger::make(QStringLiteral("custom-0a1b2c3d"), QStringLiteral("Printer"),
                                       QStringLiteral("P"), 10, false);
        store->insert(custom);

        QVERIFY(::rename(QFile::encodeName(staging).constData(),
                         QFile::encodeName(storePath()).constData()) == 0);
        QSignalSpy mended(store.get(), &Store::mended);
        QVERIFY(store->save());
        QCOMPARE(mended.count(), 1);
        const auto mend = mended.first().first().value<Store::Mend>();
        QCOMPARE(mend.kind, Store::Mend::Kind::readIn);
        QCOMPARE(mend.carried, 5);

        const QStringList expected{QStringLiteral("n0"), QStringLiteral("edited"), QStringLiteral("n3"),
                                   QStringLiteral("n9"), QStringLiteral("theirs")};
        QCOMPARE(notes(store->events().toList()), expected);
        QCOMPARE(notes(StoredRecords::events(storePath())), expected);
        // The new incident keeps its uuid; the copy gave its id to another, so it has a new one.
        const std::optional<VorpEvent> moved = store->event(added);
        QVERIFY(moved && moved->id != added.id && moved->note == added.note);
        QCOMPARE(store->event(added.id)->note, std::optional(QStringLiteral("theirs")));
        const QList<Trigger> triggers = StoredRecords::triggers(storePath());
        QCOMPARE(triggers.size(), 2);
        QVERIFY(triggers.at(0).key == meeting.key && triggers.at(0).isHidden);
        QCOMPARE(triggers.at(1).key, custom.key);
        QVERIFY(!store->hasPendingChanges());
    }

    // After a crash a -wal is left; a backup copied over the store (with cp: the same file, or mv: a
    // new one) meets it at the next start. With it the copy reads as damaged, without it clean: it is
    // opened without it, and the journal is kept beside it, not deleted unread.
    void aJournalLeftBesideAnotherCopyIsSetAside_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("copied over the store") << true;
        QTest::newRow("moved over the store") << false;
    }
    void aJournalLeftBesideAnotherCopyIsSetAside()
    {
        QFETCH(bool, inPlace);
        const QString backup = m_dir->filePath(QStringLiteral("backup.store"));
        {
            auto store = Store::open(backup);
            QVERIFY(store && logAll(*store, 0, 3010));
        }
        // The store went on from the backup, grew, and crashed after more logs.
        QVERIFY(put(storePath(), bytesOf(backup), true));
        {
            auto store = Store::open(storePath());
            QVERIFY(store && logAll(*store, 3010, 6000));
        }
        QVERIFY(crashAfterLogging(storePath(), 6000, 7000));
        const QString wal = storePath() + QStringLiteral("-wal");
        const QByteArray stale = bytesOf(wal);
        QVERIFY(!stale.isEmpty());
        QVERIFY(put(storePath(), bytesOf(backup), inPlace));
        // With that journal the backup reads as damaged.
        QCOMPARE(countAt(storePath()), -1);

        QString error;
        auto store = Store::open(storePath(), &error);
        QVERIFY2(store, qPrintable(error));
        QCOMPARE(store->events().size(), 3010);
        QCOMPARE(store->mends().size(), 1);
        const Store::Mend mend = store->mends().first();
        QCOMPARE(mend.kind, Store::Mend::Kind::journalSetAside);
        QCOMPARE(bytesOf(mend.keptAs), stale);
        QVERIFY(mend.keptAs.startsWith(wal + QStringLiteral(".set-aside-")));
        QVERIFY(logEach(*store, 8000, 8001));
        store.reset();
        QCOMPARE(countAt(storePath()), 3011);
        QCOMPARE(bytesOf(mend.keptAs), stale);
    }

    // A journal that belongs to the store (the crash's own) is read with it, as always.
    void aCrashsOwnJournalIsRead()
    {
        {
            auto store = Store::open(storePath());
            QVERIFY(store && logAll(*store, 0, 100));
        }
        QVERIFY(crashAfterLogging(storePath(), 100, 101));
        auto store = Store::open(storePath());
        QVERIFY(store);
        QCOMPARE(store->events().size(), 101);
        QVERIFY(store->mends().isEmpty());
    }

    // A folder, link or store that another user could have planted is neither read nor written:
    // the open says which and why, and makes nothing there.
    void anotherUsersFolderOrStoreIsRefused_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("refusal"); // empty: opens
        QTest::newRow("another user's folder") << "folder"
                                               << "the folder %1 belongs to another user";
        QTest::newRow("another user's link to a folder")
            << "link"
            << "the folder %1 is a symbolic link of another user";
        QTest::newRow("another user's store in the user's folder") << "store"
                                                                   << "%2 belongs to another user";
        QTest::newRow("another user's journal beside the store") << "journal"
                                                                 << "its journal %2-wal belongs";
        QTest::newRow("the user's own link to a folder of theirs") << "own link"
                                                                   << "";
    }
    void anotherUsersFolderOrStoreIsRefused()
    {
        QFETCH(QString, setup);
        QFETCH(QString, refusal);
        if (::geteuid() != 0 && setup != QLatin1String("own link"))
            QSKIP("only root can give a file to another user");
        QVERIFY(QDir(folder()).removeRecursively());
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const auto giveAway = [](const QString &path) {
            return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
        };
        if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(folder()));
            QVERIFY(::chmod(QFile::encodeName(folder()).constData(), 0777) == 0);
            QVERIFY(giveAway(folder()));
        } else if (setup == QLatin1String("link") || setup == QLatin1String("own link")) {
            QCOMPARE(
                ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(folder()).constData()),
                0);
            if (setup == QLatin1String("link"))
                QVERIFY(giveAway(folder()));
        } else {
            QVERIFY(QDir().mkpath(folder()));
            {
                auto planted = Store::open(storePath());
                QVERIFY(planted && logAll(*planted, 0, 1));
            }
            if (setup == QLatin1String("journal"))
                QVERIFY(put(storePath() + QStringLiteral("-wal"), "planted", true));
            QVERIFY(giveAway(setup == QLatin1String("store") ? storePath()
                                                             : storePath() + QStringLiteral("-wal")));
        }
        const QStringList before =
            QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

        StoreLock lock = Store::lockFor(storePath());
        const bool held = lock.isHeld();
        const bool busy = lock.isBusy();
        QString error;
        auto store = Store::open(storePath(), &error, std::move(lock));
        if (refusal.isEmpty()) {
            QVERIFY2(store, qPrintable(error));
            QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/Grumblix.store")));
            return;
        }
        QVERIFY(!held && !busy);
        QVERIFY(!store);
        QString expected = refusal;
        expected.replace(QStringLiteral("%1"), folder()).replace(QStringLiteral("%2"), storePath());
        QVERIFY2(error.startsWith(expected), qPrintable(error));
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString crash = qEnvironmentVariable("GRUMBLIX_CRASH_CHILD");
    if (!crash.isEmpty()) {
        const QStringList range = qEnvironmentVariable("GRUMBLIX_CRASH_INCIDENTS").split(QLatin1Char('-'));
        return childLogAndWait(crash, range.value(0).toInt(), range.value(1).toInt());
    }
    TestStoreFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storefiles.moc"
