#include "FileWriter.h"

#include "WriteTarget.h"

#include <QFile>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::atomic<FileWriter::SystemWrite> g_systemWrite{&::write};

int syncFileRange(int fd, off_t offset, off_t count, unsigned int flags)
{
    return ::sync_file_range(fd, offset, count, flags);
}

std::atomic<FileWriter::SystemSyncRange> g_systemSyncRange{&syncFileRange};

} // namespace

FileWriter::FileWriter(const QString &path) : m_path(path)
{
}

FileWriter::~FileWriter()
{
    discard();
}

void FileWriter::setSystemWrite(SystemWrite call)
{
    g_systemWrite.store(call ? call : &::write);
}

void FileWriter::setSystemSyncRange(SystemSyncRange call)
{
    g_systemSyncRange.store(call ? call : &syncFileRange);
}

bool FileWriter::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? qt_error_string(EIO) : reason;
    discard();
    return false;
}

bool FileWriter::fail(int error)
{
    return fail(qt_error_string(error));
}

bool FileWriter::open()
{
    if (m_fd >= 0 || !m_error.isEmpty())
        return false;
    const WriteTarget::Resolved target = WriteTarget::resolve(m_path);
    if (!target.isAllowed())
        return fail(target.refusal);
    m_target = QFile::encodeName(target.path);
    // A file that is there keeps its permissions; a new one gets the usual 0666 less the umask.
    struct stat info
    {
    };
    const bool replacing = ::stat(m_target.constData(), &info) == 0;
    if (replacing) {
        if (S_ISDIR(info.st_mode))
            return fail(EISDIR);
        if (::access(m_target.constData(), W_OK) != 0)
            return fail(errno);
    }
    // Beside the target, so the rename that puts it in place stays on one file system; O_EXCL never
    // follows a link, whatever lies at the name.
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray prefix = m_target.left(slash + 1) + '.' + m_target.mid(slash + 1) + '.';
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      replacing ? S_IRUSR | S_IWUSR : 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt == 100)) {
            const int error = errno;
            m_temporary.clear();
            return fail(error);
        }
    }
    if (replacing)
        ::fchmod(m_fd, info.st_mode & 0777);
    m_written = m_started = m_settled = 0;
    m_writeBehind = true;
    return true;
}

bool FileWriter::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return false;
    const SystemWrite call = g_systemWrite.load();
    const int fd = m_fd;
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // No more than a step at a time, so even one large write is sent on as it goes.
        const ssize_t written = call(fd, data, size_t(std::min<qsizetype>(left, writeBehindStep)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (written == 0)
            return fail(EIO);
        data += written;
        left -= written;
        m_written += written;
        if (m_written - m_started >= writeBehindStep && !writeBehind())
            return false;
    }
    return true;
}

bool FileWriter::writeBehind()
{
    if (!m_writeBehind)
        return true;
    const SystemSyncRange call = g_systemSyncRange.load();
    const int fd = m_fd;
    const auto sync = [&](qint64 from, qint64 to, unsigned int flags) {
        int result;
        do
            result = call(fd, off_t(from), off_t(to - from), flags);
        while (result != 0 && errno == EINTR);
        return result == 0;
    };
    // Only started, so the writer goes on filling the next step while the disk takes this one.
    bool ok = sync(m_started, m_written, SYNC_FILE_RANGE_WRITE);
    if (ok && m_settled < m_started)
        ok = sync(m_settled, m_started,
                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    if (!ok) {
        // Not to be had here (a pipe, a file system without it): the final sync does it all.
        if (errno == EINVAL || errno == ESPIPE || errno == ENOSYS || errno == EOPNOTSUPP) {
            m_writeBehind = false;
            return true;
        }
        return fail(errno);
    }
    m_settled = m_started;
    m_started = m_written;
    return true;
}

bool FileWriter::commit()
{
    if (m_fd < 0)
        return false;
    // A file system that sets blocks aside only when the data reaches the disk says it is full
    // here, or when the file is closed (NFS).
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return fail(errno);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    // Replaces whatever lies at the name, a link included, without following it.
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    return true;
}

void FileWriter::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(std::exchange(m_temporary, QByteArray()).constData());
}

bool FileWriter::writeAll(const QString &path, QByteArrayView bytes, QString *reason)
{
    FileWriter writer(path);
    const bool ok = writer.open() && writer.write(bytes) && writer.commit();
    if (!ok && reason)
        *reason = writer.errorString();
    return ok;
}

QString FileWriter::failureText(const QString &fileName, const QString &reason)
{
    QString text = QStringLiteral("Could not save %1").arg(fileName);
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString FileWriter::exportFailureText(const QString &fileName, const QString &reason)
{
    return failureText(fileName, reason) + QStringLiteral(" Nothing was changed; pick another folder.");
}
