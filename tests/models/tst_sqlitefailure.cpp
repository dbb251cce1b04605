/*
 * Checks SqliteFailure's four functions against a table of SQLite result codes, several of them
 * extended, each paired with the errno that came with it. For every row, kindOf must say from the
 * code alone whether a failed save is transient or permanent. causeOf must name disk full, locked,
 * read-only or other from code and errno. describe must give the text the user sees, and
 * noRoomForShm must flag the rows where the -shm could not grow or be mapped for lack of room. No
 * database is opened; codes, errnos and messages go in directly.
 */
#include "models/SqliteFailure.h"

#include <QtTest>
#include <cerrno>
#include <sqlite3.h>

using Kind = SqliteFailure::Kind;
using Cause = SqliteFailure::Cause;

// The sorting of SQLite's failures that decides whether a save is tried again and what the user is
// told of it, without a store: SQLite's result codes (extended ones among them) and the errno under
// them.
class TestSqliteFailure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sortsEveryFailure_data();
    void sortsEveryFailure();
};

void TestSqliteFailure::sortsEveryFailure_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("described");
    QTest::addColumn<bool>("noRoomForShm");

    const QString full = QStringLiteral("database or disk is full");
    const QString io = QStringLiteral("disk I/O error");
    const QString fullIo = QStringLiteral("the disk is full (disk I/O error)");
    QTest::newRow("a write finds no room")
        << SQLITE_FULL << ENOSPC << Kind::transient << Cause::diskFull << full << full << false;
    // SQLite's words say nothing of the disk: the message names it.
    QTest::newRow("a sync finds no room")
        << SQLITE_IOERR_FSYNC << ENOSPC << Kind::transient << Cause::diskFull << io << fullIo << false;
    // EDQUOT, a used-up quota, counts as a full disk just as ENOSPC does.
    QTest::newRow("the quota is used up")
        << SQLITE_IOERR_WRITE << EDQUOT << Kind::transient << Cause::diskFull << io << fullIo << false;
    // The two -shm rows with ENOSPC or EDQUOT are the only ones in the table where noRoomForShm is
    // true.
    QTest::newRow("no room to grow the -shm")
        << SQLITE_IOERR_SHMSIZE << ENOSPC << Kind::transient << Cause::diskFull << io << fullIo << true;
    QTest::newRow("no room to map the -shm")
        << SQLITE_IOERR_SHMMAP << EDQUOT << Kind::transient << Cause::diskFull << io << fullIo << true;
    // Same -shm family, but with EACCES: the errno, not the -shm code alone, decides, so the cause
    // is other and SQLite's message passes unchanged.
    QTest::newRow("the -shm fails for another reason")
        << SQLITE_IOERR_SHMOPEN << EACCES << Kind::transient << Cause::other << io << io << false;
    // EIO is no lack of room, so a read error stays cause other, yet is still tried again.
    QTest::newRow("a read meets a failing disk")
        << SQLITE_IOERR_READ << EIO << Kind::transient << Cause::other << io << io << false;
    // Locking codes come with systemError 0; the cause is read from the code alone.
    QTest::newRow("another connection writes")
        << SQLITE_BUSY << 0 << Kind::transient << Cause::locked << "database is locked"
        << "database is locked" << false;
    // The extended BUSY_SNAPSHOT code sorts like plain SQLITE_BUSY.
    QTest::newRow("a stale snapshot")
        << SQLITE_BUSY_SNAPSHOT << 0 << Kind::transient << Cause::locked << "database is locked"
        << "database is locked" << false;
    // SQLITE_LOCKED, the shared-cache lock, is grouped with BUSY as locked.
    QTest::newRow("a shared-cache lock")
        << SQLITE_LOCKED << 0 << Kind::transient << Cause::locked << "database table is locked"
        << "database table is locked" << false;
    // Read-only is transient: the store's own test shows a save succeeding once the file is
    // writable again.
    QTest::newRow("a write-protected file") << SQLITE_READONLY << 0 << Kind::transient << Cause::readOnly
                                            << "attempt to write a readonly database"
                                            << "attempt to write a readonly database" << false;
    QTest::newRow("a -wal it may not write") << SQLITE_READONLY_CANTINIT << EACCES << Kind::transient
                                             << Cause::readOnly << "attempt to write a readonly database"
                                             << "attempt to write a readonly database" << false;
    // SQLITE_PERM with EPERM is also read-only rather than other.
    QTest::newRow("no access") << SQLITE_PERM << EPERM << Kind::transient << Cause::readOnly
                               << "access permission denied"
                               << "access permission denied" << false;
    // Another program took the row's number: every try meets the same row.
    QTest::newRow("a row number taken") << SQLITE_CONSTRAINT_ROWID << 0 << Kind::permanent << Cause::other
                                        << "UNIQUE constraint failed: VorpEvent.rowid"
                                        << "UNIQUE constraint failed: VorpEvent.rowid" << false;
    // A NOT NULL constraint fails on every try, so it is permanent.
    QTest::newRow("a column the rows leave empty")
        << SQLITE_CONSTRAINT_NOTNULL << 0 << Kind::permanent << Cause::other
        << "NOT NULL constraint failed: VorpEvent.mood"
        << "NOT NULL constraint failed: VorpEvent.mood" << false;
    // An errno left over from an earlier call makes no constraint a full disk.
    QTest::newRow("a constraint after a full disk")
        << SQLITE_CONSTRAINT << ENOSPC << Kind::permanent << Cause::other << "constraint failed"
        << "constraint failed" << false;
    // Corruption is permanent for the base code and its extended form alike.
    QTest::newRow("a damaged file") << SQLITE_CORRUPT << 0 << Kind::permanent << Cause::other
                                    << "database disk image is malformed"
                                    << "database disk image is malformed" << false;
    QTest::newRow("a damaged index") << SQLITE_CORRUPT_INDEX << 0 << Kind::permanent << Cause::other
                                     << "database disk image is malformed"
                                     << "database disk image is malformed" << false;
    QTest::newRow("not a database") << SQLITE_NOTADB << 0 << Kind::permanent << Cause::other
                                    << "file is not a database"
                                    << "file is not a database" << false;
    // A plain SQLITE_ERROR, here a table gone, is permanent and cause other.
    QTest::newRow("a table gone") << SQLITE_ERROR << 0 << Kind::permanent << Cause::other
                                  << "no such table: VorpEvent"
                                  << "no such table: VorpEvent" << false;
    // Out of memory may pass, so it is transient, and ENOMEM is not read as a full disk.
    QTest::newRow("out of memory") << SQLITE_NOMEM << ENOMEM << Kind::transient << Cause::other
                                   << "out of memory"
                                   << "out of memory" << false;
}

// The four checks per row are independent of one another; kindOf alone takes no errno.
void TestSqliteFailure::sortsEveryFailure()
{
    QFETCH(int, code);
    QFETCH(int, systemError);
    QFETCH(Kind, kind);
    QFETCH(Cause, cause);
    QFETCH(QString, message);
    QFETCH(QString, described);
    QFETCH(bool, noRoomForShm);
    QCOMPARE(SqliteFailure::kindOf(code), kind);
    QCOMPARE(SqliteFailure::causeOf(code, systemError), cause);
    // Where causeOf says diskFull but SQLite's message does not, describe wraps it: "disk I/O
    // error" becomes "the disk is full (disk I/O error)". With SQLITE_FULL the message already
    // names the full disk and passes unchanged.
    QCOMPARE(SqliteFailure::describe(message, code, systemError), described);
    QCOMPARE(SqliteFailure::noRoomForShm(code, systemError), noRoomForShm);
}

QTEST_GUILESS_MAIN(TestSqliteFailure)
#include "tst_sqlitefailure.moc"
