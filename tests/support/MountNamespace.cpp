/*
 * Reruns a test function in a child process inside a new mount namespace, so the test can mount a
 * small tmpfs and fill it without touching the host. The child is unshare wrapping the test binary
 * through TestRerun::run, with an environment variable set that isInside() checks to recognise the
 * rerun. Tmpfs mounts a folder for its own lifetime. fill() uses up a file system's space, leaving
 * a chosen amount free.
 */
#include "MountNamespace.h"

#include "TestRerun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace MountNamespace {

namespace {

constexpr const char *insideVariable = "GRUMBLIX_TEST_IN_MOUNT_NAMESPACE";

QStringList unshareOptions()
{
    QStringList options{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                        QStringLiteral("private")};
    // Without root, a user namespace that maps the caller to root is also requested, so the mount
    // is allowed.
    if (::geteuid() != 0)
        options << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    return options;
}

} // namespace

bool isInside()
{
    return qEnvironmentVariableIsSet(insideVariable);
}

std::optional<bool> runTestFunction(const QString &function, QString *why)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        *why = QStringLiteral("unshare (util-linux) is not installed");
        return std::nullopt;
    }
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // Runs `true` under the same options first, so a system that forbids namespaces gives
    // unshare's own message as the reason instead of a failed rerun.
    probe.start(unshare, unshareOptions() << QStringLiteral("--") << QStringLiteral("true"));
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        *why = QStringLiteral("no mount namespace can be made here: ") +
               QString::fromLocal8Bit(probe.readAll()).trimmed();
        return std::nullopt;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(insideVariable), QStringLiteral("1"));
    return TestRerun::run(function, unshare, unshareOptions() << QStringLiteral("--"), env,
                          QStringLiteral("mount namespace"));
}

void runCurrentTestInside()
{
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        function += QLatin1Char(':') + QString::fromLatin1(QTest::currentDataTag());
    QString why;
    const std::optional<bool> passed = runTestFunction(function, &why);
    // As root the probe is expected to succeed, so a failure there fails the test. For other users
    // it skips the test.
    if (!passed && ::geteuid() == 0)
        QFAIL(qPrintable(why));
    if (!passed)
        QSKIP(qPrintable(why));
    QVERIFY(*passed);
}

Tmpfs::Tmpfs(const QString &folder, qint64 bytes) : m_folder(folder)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    // The mount uses MS_NOSUID and MS_NODEV, a size in bytes and mode 0700. A failure only logs a
    // warning, and the destructor then leaves the folder alone.
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
    if (!m_mounted)
        qWarning("cannot mount a tmpfs over %s: %s", qPrintable(folder), std::strerror(errno));
}

Tmpfs::~Tmpfs()
{
    // MNT_DETACH unmounts lazily, so files still open inside the folder do not block it.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool fill(const QString &path, qint64 room)
{
    constexpr qint64 page = 4096;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(page, 'f');
    qint64 size = 0;
    ssize_t written = 0;
    // Writes 4 KiB blocks until a write returns 0 or fails. A short last write still adds its
    // bytes to the size.
    while ((written = ::write(fd, block.constData(), size_t(block.size()))) > 0)
        size += written;
    // Success needs the loop to have stopped on ENOSPC, not on another error or a zero-byte write.
    const bool full = written < 0 && errno == ENOSPC;
    // Freeing whole pages at the end of the filler leaves exactly that room.
    const qint64 keep = std::max<qint64>(0, size - room / page * page);
    // For example, 10 000 bytes of room rounds down to 8192, so two whole pages are freed from the
    // end.
    const bool trimmed = ::ftruncate(fd, keep) == 0;
    ::close(fd);
    return full && trimmed;
}

} // namespace MountNamespace
