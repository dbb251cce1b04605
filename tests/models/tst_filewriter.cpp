/*
 * Tests FileWriter, which either replaces its target file whole or leaves the old one, both
 * through the one-shot writeAll and through open, write and commit. Some cases swap in the write
 * and sync_file_range calls the writer makes, through setSystemWrite and setSystemSyncRange, and
 * restore them with a scope guard. Swapping them lets a test measure how much written data waits
 * for the disk, or make write-behind fail with a chosen errno. Other cases check that each
 * failure's reason equals qt_error_string of the errno, that no extra file is left beside the
 * target, and that links in a folder shared with another user are followed or refused by who owns
 * them. main doubles as a child that writes as another user.
 */
#include "models/FileWriter.h"
#include "support/SharedFolder.h"
#include "support/Unprivileged.h"
#include "support/WriteStandIns.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef __NR_cachestat
// Used only when the system headers lack the number.
#define __NR_cachestat 451
#endif

namespace {

// Returns the fixed text "(unreadable)" when the file cannot be opened, so a comparison fails with
// a visible value rather than an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Every 61st byte, starting at 0, is a newline; e.g. size 122 has newlines at 0 and 61.
QByteArray payload(qsizetype size)
{
    QByteArray bytes(size, 'x');
    for (qsizetype i = 0; i < size; i += 61)
        bytes[i] = '\n';
    return bytes;
}

// What of a file the writer holds open waits for the disk: the pages, as the kernel counts them
// (cachestat(2), Linux 6.5 on), or the bytes after those the writer waited for.
std::atomic_bool g_countPages{false};
std::atomic<qint64> g_written{0};
std::atomic<qint64> g_settled{0};
// The peak seen at any write, checked against the bound once all writes are done.
std::atomic<qint64> g_mostUnsettled{0};

// The range and the counts the cachestat call takes and fills; length 0 covers the range up to the
// end of the file.
struct CachestatRange
{
    quint64 offset;
    quint64 length;
};
struct Cachestat
{
    quint64 cached, dirty, writeback, evicted, recentlyEvicted;
};

std::optional<qint64> unsettledPageBytes(int fd)
{
    CachestatRange whole{0, 0};
    Cachestat stat{};
    // Gives nothing when the call fails, as on kernels without it, and the page-counting rows skip
    // then.
    if (::syscall(__NR_cachestat, fd, &whole, &stat, 0) != 0)
        return std::nullopt;
    // Dirty plus writeback pages times the page size, e.g. 3 dirty and 1 under writeback at 4096
    // bytes gives 16384.
    return qint64(stat.dirty + stat.writeback) * ::sysconf(_SC_PAGESIZE);
}

// Does the real write, then samples what is waiting: the kernel's page count, or else bytes
// written minus bytes settled. A failed write adds nothing but still takes a sample.
ssize_t countingWrite(int fd, const void *data, size_t size)
{
    const ssize_t written = ::write(fd, data, size);
    if (written > 0)
        g_written += written;
    // A failed cachestat counts as nothing waiting.
    const qint64 unsettled = g_countPages ? unsettledPageBytes(fd).value_or(0) : g_written - g_settled;
    g_mostUnsettled = std::max<qint64>(g_mostUnsettled, unsettled);
    return written;
}

int recordingSyncRange(int fd, off_t offset, off_t count, unsigned int flags)
{
    // Waited for from the start on: what is settled grows without a gap.
    if (flags & SYNC_FILE_RANGE_WAIT_AFTER && offset <= g_settled)
        g_settled = std::max<qint64>(g_settled, offset + count);
    // The real call still runs, so the data does reach the disk.
    return ::sync_file_range(fd, offset, count, flags);
}

std::atomic<int> g_syncCalls{0};
std::atomic<int> g_syncError{0};

// Counts the call, sets errno to the chosen error and fails without asking for any write-back.
int failingSyncRange(int, off_t, off_t, unsigned int)
{
    ++g_syncCalls;
    errno = g_syncError;
    return -1;
}

// A folder on a disk, where written pages wait for write-back; none when there is only tmpfs.
std::unique_ptr<QTemporaryDir> diskFolder()
{
    // Tries the temporary folder first, then the folder holding the test binary.
    for (const QString &base : {QDir::tempPath(), QCoreApplication::applicationDirPath()}) {
        struct statfs info
        {
        };
        // A folder whose statfs fails, or one on tmpfs, is passed over.
        if (::statfs(QFile::encodeName(base).constData(), &info) != 0 || info.f_type == TMPFS_MAGIC)
            continue;
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/filewriter-XXXXXX"));
        if (dir->isValid())
            return dir;
    }
    return nullptr;
}

// The child that writes as another user: FileWriter::writeAll of a few bytes to the path, its
// reason on stdout; exit status 0 when it wrote.
const char writeAsChild[] = "--write-as-child";
constexpr uid_t ordinaryUser = 65534;

// The reason is printed without a newline, and the parent takes all of stdout as the reason.
int writeAsChildMain(const char *path)
{
    QString reason;
    const bool ok = FileWriter::writeAll(QFile::decodeName(path), "incidents", &reason);
    std::fputs(qPrintable(reason), stdout);
    return ok ? 0 : 1;
}

} // namespace

// The atomic file writer every export uses: the target is replaced whole or not at all, and a
// failure says the system's own reason.
class TestFileWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacesWhole();
    void sendsALargeFileToTheDiskAsItGoes_data();
    void sendsALargeFileToTheDiskAsItGoes();
    void writeBehindFailures_data();
    void writeBehindFailures();
    void fullDiskKeepsTheOldFileAndSaysWhy_data();
    void fullDiskKeepsTheOldFileAndSaysWhy();
    void unwritablePlacesSayWhy_data();
    void unwritablePlacesSayWhy();
    void fileWeMayNotWriteSaysWhy();
    void linkInASharedFolder_data();
    void linkInASharedFolder();
    void failureTexts_data();
    void failureTexts();
};

void TestFileWriter::replacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    // writeAll must also succeed over an existing file, which then becomes the old content the
    // writer replaces.
    QVERIFY(FileWriter::writeAll(path, "old, longer than what replaces it"));
    FileWriter writer(path);
    QVERIFY(writer.open());
    QVERIFY(writer.write("new "));
    QVERIFY(writer.write(payload(300'000)));
    // Nothing shows before the commit.
    QCOMPARE(fileBytes(path), QByteArray("old, longer than what replaces it"));
    QVERIFY(writer.commit());
    QCOMPARE(fileBytes(path), "new " + payload(300'000));
    // A successful commit leaves errorString empty.
    QVERIFY(writer.errorString().isEmpty());
    // Hidden files are listed too, so a temporary file left beside the target would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
}

void TestFileWriter::sendsALargeFileToTheDiskAsItGoes_data()
{
    QTest::addColumn<bool>("countPages");
    QTest::addColumn<qint64>("batch");
    QTest::newRow("page cache, CSV batches") << true << qint64(256 * 1024);
    // A batch of 0 means a single write of the whole buffer.
    QTest::newRow("page cache, one write") << true << qint64(0);
    QTest::newRow("recorded, CSV batches") << false << qint64(256 * 1024);
    // An odd size that lines up with neither pages nor the writer's step.
    QTest::newRow("recorded, odd batches") << false << qint64(1'000'003);
    QTest::newRow("recorded, one write") << false << qint64(0);
}

void TestFileWriter::sendsALargeFileToTheDiskAsItGoes()
{
    QFETCH(bool, countPages);
    QFETCH(qint64, batch);
    const std::unique_ptr<QTemporaryDir> dir = diskFolder();
    if (!dir)
        QSKIP("no folder on a disk: tmpfs has nothing to write back");
    const QString path = dir->filePath(QStringLiteral("out.csv"));
    if (countPages) {
        QFile probe(path);
        QVERIFY(probe.open(QIODevice::WriteOnly));
        // Probes cachestat on a plain file first, and skips page counting where the kernel cannot
        // do it.
        if (!unsettledPageBytes(probe.handle()))
            QSKIP("the kernel cannot count a file's pages waiting for the disk (cachestat)");
    }
    g_countPages = countPages;
    // Counters are reset for each data row.
    g_written = g_settled = g_mostUnsettled = 0;
    FileWriter::setSystemWrite(&countingWrite);
    FileWriter::setSystemSyncRange(&recordingSyncRange);
    const auto restore = qScopeGuard([] {
        FileWriter::setSystemWrite(nullptr);
        FileWriter::setSystemSyncRange(nullptr);
    });

    // Left to the final sync, all 24 MB would wait for the disk at once.
    const QByteArray bytes = payload(24 * 1024 * 1024);
    FileWriter writer(path);
    QVERIFY(writer.open());
    // Each write takes min(batch, rest). E.g. 24 MiB in batches of 1'000'003 is 25 full writes and
    // a last one of 165'749 bytes.
    for (qsizetype at = 0; at < bytes.size(); at += batch ? batch : bytes.size())
        QVERIFY(writer.write(QByteArrayView(bytes).sliced(at).first(
            std::min<qsizetype>(batch ? batch : bytes.size(), bytes.size() - at))));
    // Two steps, each overshot by up to a write.
    const qint64 bound = 2 * (FileWriter::writeBehindStep + std::max<qint64>(batch, 4096));
    QVERIFY2(g_mostUnsettled <= bound, QByteArray::number(g_mostUnsettled.load()));
    if (!countPages)
        QVERIFY(g_settled > 0);
    QVERIFY(writer.commit());
    // Compared inside QVERIFY, so a mismatch does not print 24 MB.
    QVERIFY(fileBytes(path) == bytes);
}

void TestFileWriter::writeBehindFailures_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("succeeds");
    // Where write-back cannot be asked for, the final sync does it all.
    QTest::newRow("not on this file system") << EINVAL << true;
    QTest::newRow("not in this kernel") << ENOSYS << true;
    QTest::newRow("disk fails") << EIO << false;
    QTest::newRow("disk full") << ENOSPC << false;
}

void TestFileWriter::writeBehindFailures()
{
    QFETCH(int, error);
    QFETCH(bool, succeeds);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(FileWriter::writeAll(path, "old"));
    g_syncCalls = 0;
    g_syncError = error;
    FileWriter::setSystemSyncRange(&failingSyncRange);
    const auto restore = qScopeGuard([] { FileWriter::setSystemSyncRange(nullptr); });

    const QByteArray bytes = payload(5 * FileWriter::writeBehindStep);
    FileWriter writer(path);
    QVERIFY(writer.open());
    bool wrote = true;
    // Stops at the first failed write; a row succeeds only if every write and the commit pass.
    for (qsizetype at = 0; at < bytes.size() && wrote; at += 256 * 1024)
        wrote = writer.write(QByteArrayView(bytes).sliced(at, 256 * 1024));
    QCOMPARE(wrote && writer.commit(), succeeds);
    // Asked once: a writer that cannot write behind does not ask at every step.
    QCOMPARE(g_syncCalls.load(), 1);
    if (succeeds) {
        QVERIFY(writer.errorString().isEmpty());
        QVERIFY(fileBytes(path) == bytes);
    } else {
        // The reason is the errno's system text, e.g. ENOSPC gives "No space left on device".
        QCOMPARE(writer.errorString(), qt_error_string(error));
        QCOMPARE(fileBytes(path), QByteArray("old"));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
}

void TestFileWriter::fullDiskKeepsTheOldFileAndSaysWhy_data()
{
    QTest::addColumn<bool>("standIn");
    QTest::addColumn<qint64>("room");
    // Part of the file fitting is what lost the reason: the disk takes a short write without a
    // complaint, and only the next write meets the full disk.
    QTest::newRow("no room") << false << qint64(0);
    QTest::newRow("part of the file fits") << false << qint64(3 * 4096);
    QTest::newRow("stand-in, part fits") << true << qint64(10'000);
}

void TestFileWriter::fullDiskKeepsTheOldFileAndSaysWhy()
{
    QFETCH(bool, standIn);
    QFETCH(qint64, room);
    FullFolder disk(standIn ? FullFolder::Kind::standIn : FullFolder::Kind::realWhenPossible);
    // A folder that is not ready fails the row rather than skipping it.
    QVERIFY(disk.isReady());
    // The old file is placed before the fill, so it exists however little room is left.
    QVERIFY(disk.place(QStringLiteral("out.csv"), "the old export"));
    QVERIFY(disk.fill(room));
    const QString path = disk.filePath(QStringLiteral("out.csv"));
    const QString noSpace = qt_error_string(ENOSPC);

    // In one go, as the image export writes.
    QString reason;
    // 200'000 bytes exceeds the room in every row (0, 12'288 and 10'000).
    QVERIFY(!FileWriter::writeAll(path, payload(200'000), &reason));
    QCOMPARE(reason, noSpace);
    QCOMPARE(fileBytes(path), QByteArray("the old export"));
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("out.csv")});

    // Batch by batch, as the CSV export writes: the first failure's reason stays, whatever follows.
    FileWriter writer(path);
    QVERIFY(writer.open());
    bool wrote = true;
    // Up to ten batches of 8000 bytes, 80'000 in all, against at most 12'288 bytes of room, so a
    // write fails before the loop ends.
    for (int batch = 0; batch < 10 && wrote; ++batch)
        wrote = writer.write(payload(8000));
    QVERIFY(!wrote);
    // Once a write has failed, later writes and the commit fail too, and errorString keeps the
    // first reason.
    QVERIFY(!writer.write("more"));
    QVERIFY(!writer.commit());
    QCOMPARE(writer.errorString(), noSpace);
    QCOMPARE(fileBytes(path), QByteArray("the old export"));
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("out.csv")});
}

void TestFileWriter::unwritablePlacesSayWhy_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("error");
    // Each of these refuses root as well.
    QTest::newRow("folder missing") << QString() << QStringLiteral("missing/out.csv") << ENOENT;
    QTest::newRow("folder is a file") << QStringLiteral("file") << QStringLiteral("file/out.csv") << ENOTDIR;
    QTest::newRow("target is a folder") << QStringLiteral("folder/") << QStringLiteral("folder") << EISDIR;
}

void TestFileWriter::unwritablePlacesSayWhy()
{
    QFETCH(QString, setUp);
    QFETCH(QString, target);
    QFETCH(int, error);
    QTemporaryDir dir;
    // A set-up ending in a slash is made as a folder; any other non-empty set-up is written as a
    // file with "old".
    if (setUp.endsWith(QLatin1Char('/')))
        QVERIFY(QDir(dir.path()).mkdir(setUp));
    else if (!setUp.isEmpty())
        QVERIFY(FileWriter::writeAll(dir.filePath(setUp), "old"));
    QString reason;
    QVERIFY(!FileWriter::writeAll(dir.filePath(target), "bytes", &reason));
    QCOMPARE(reason, qt_error_string(error));
    // Only a file set-up has content that must be left untouched.
    if (!setUp.isEmpty() && !setUp.endsWith(QLatin1Char('/')))
        QCOMPARE(fileBytes(dir.filePath(setUp)), QByteArray("old"));
}

void TestFileWriter::fileWeMayNotWriteSaysWhy()
{
    // Root may replace any file: this runs as nobody.
    if (const std::optional<bool> passed = Unprivileged::runTestFunction(QTest::currentTestFunction())) {
        QVERIFY(*passed);
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(FileWriter::writeAll(path, "old"));
    // Owner-read only, so opening the file to write fails with EACCES.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    QString reason;
    QVERIFY(!FileWriter::writeAll(path, "bytes", &reason));
    QCOMPARE(reason, qt_error_string(EACCES));
    QCOMPARE(fileBytes(path), QByteArray("old"));
}

void TestFileWriter::linkInASharedFolder_data()
{
    QTest::addColumn<QString>("owner"); // of the link: "writer", "folder owner" or "neighbour"
    QTest::addColumn<bool>("toWritersFile");
    QTest::addColumn<bool>("followed");
    // A neighbour's link would carry the file over a file of the writer's, or into the neighbour's
    // own folder where they read it.
    QTest::newRow("neighbour's link to the writer's file") << QStringLiteral("neighbour") << true << false;
    QTest::newRow("neighbour's link into their folder") << QStringLiteral("neighbour") << false << false;
    // As the kernel follows them.
    QTest::newRow("the writer's own link") << QStringLiteral("writer") << true << true;
    QTest::newRow("the folder owner's link") << QStringLiteral("folder owner") << true << true;
}

void TestFileWriter::linkInASharedFolder()
{
    QFETCH(QString, owner);
    QFETCH(bool, toWritersFile);
    QFETCH(bool, followed);
    if (owner == QLatin1String("neighbour") && !SharedFolder::canGiveAway())
        QSKIP("only root can make a link that another user owns; the pass as root writes through one as "
              "root and as an ordinary user");
    // Root writes here; root also has an ordinary user write, where root only owns the folder.
    QList<uid_t> writers{::geteuid()};
    if (SharedFolder::canGiveAway())
        writers << ordinaryUser;
    for (const uid_t writer : std::as_const(writers)) {
        SharedFolder shared(writer);
        QVERIFY(shared.isReady());
        // The folder owner's link is owned by this process's own effective uid.
        const uid_t linkOwner = owner == QLatin1String("writer")      ? writer
                                : owner == QLatin1String("neighbour") ? SharedFolder::neighbour
                                                                      : ::geteuid();
        const QString target = toWritersFile
                                   ? shared.writerFile()
                                   : QDir(shared.neighbourFolder()).filePath(QStringLiteral("notes.csv"));
        const QString link = shared.plantLink(QStringLiteral("x.csv"), target, linkOwner);
        QVERIFY(!link.isEmpty());

        QString reason;
        bool wrote = false;
        // The writer with this process's uid writes in process; any other writer runs as a child.
        if (writer == ::geteuid()) {
            wrote = FileWriter::writeAll(link, "incidents", &reason);
        } else {
            QProcess child;
            // setpriv sets the real and effective user and group to the writer and clears extra
            // groups, then reruns this binary in child mode on the link.
            child.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=%1").arg(writer), QStringLiteral("--regid=%1").arg(writer),
                         QStringLiteral("--clear-groups"), QStringLiteral("--"),
                         QCoreApplication::applicationFilePath(), QString::fromLatin1(writeAsChild), link});
            // Waits up to 30 s for the child.
            QVERIFY(child.waitForFinished(30000));
            wrote = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
            reason = QString::fromLocal8Bit(child.readAllStandardOutput());
            // A child that failed with nothing on stdout has its stderr shown as the message.
            QVERIFY2(wrote || !reason.isEmpty(), child.readAllStandardError().constData());
        }
        const QString as = QStringLiteral("written by uid %1: %2").arg(writer).arg(reason);
        QVERIFY2(wrote == followed, qPrintable(as));
        if (followed) {
            QCOMPARE(fileBytes(target), QByteArray("incidents"));
        } else {
            // A refused link's reason names another user and the shared folder.
            QVERIFY2(reason.startsWith(QLatin1String("it is a link that another user (")) &&
                         reason.contains(shared.folder()),
                     qPrintable(as));
            // A refused link leaves the writer's file with its original bytes and the neighbour's
            // folder empty.
            if (toWritersFile)
                QCOMPARE(fileBytes(target), SharedFolder::writerFileBytes());
            QVERIFY(shared.entries(shared.neighbourFolder()).isEmpty());
        }
        // The link stays as it was, and nothing is left beside it or its target.
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(shared.entries(shared.folder()), QStringList{QStringLiteral("x.csv")});
        QCOMPARE(shared.entries(QFileInfo(shared.writerFile()).path()),
                 QStringList{QStringLiteral("precious.txt")});
    }
}

void TestFileWriter::failureTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    const QString noSpace = QStringLiteral("No space left on device");
    QTest::newRow("reason") << FileWriter::failureText(QStringLiteral("out.png"), noSpace)
                            << QStringLiteral("Could not save out.png: No space left on device.");
    // A reason that already ends in a full stop gets no second one.
    QTest::newRow("reason with its own stop")
        << FileWriter::failureText(QStringLiteral("out.png"), QStringLiteral("Disk quota exceeded."))
        << QStringLiteral("Could not save out.png: Disk quota exceeded.");
    // An empty reason drops the colon as well.
    QTest::newRow("no reason") << FileWriter::failureText(QStringLiteral("out.png"), QString())
                               << QStringLiteral("Could not save out.png.");
    // exportFailureText adds fixed advice after the same failure text.
    QTest::newRow("chosen file")
        << FileWriter::exportFailureText(QStringLiteral("out.csv"), noSpace)
        << QStringLiteral(
               "Could not save out.csv: No space left on device. Nothing was changed; pick another "
               "folder.");
}

void TestFileWriter::failureTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

int main(int argc, char **argv)
{
    // Checked before any QCoreApplication exists: with --write-as-child and a path, the process
    // only writes and exits with that status.
    if (argc == 3 && qstrcmp(argv[1], writeAsChild) == 0)
        return writeAsChildMain(argv[2]);
    QCoreApplication app(argc, argv);
    TestFileWriter test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filewriter.moc"
