/*
 * Lays out, in a temporary root, a sticky world-writable folder, a neighbour's folder and a
 * writer's file, and plants links in the shared folder. Modes are set with chmod after each mkdir,
 * and ownership goes to the neighbour and the writer only when running as root.
 */
#include "SharedFolder.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Counts as written only when every byte went out and the flush succeeded.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

SharedFolder::SharedFolder(uid_t writer)
{
    const QDir root(m_root.path());
    // Each one changes the mode explicitly: the umask would take the sticky folder's bits away.
    m_ready = m_root.isValid() && setMode(root.path(), 0755) && root.mkdir(QStringLiteral("shared")) &&
              setMode(folder(), 01777) && root.mkdir(QStringLiteral("neighbour")) &&
              setMode(neighbourFolder(), 0777) && root.mkdir(QStringLiteral("writer")) &&
              setMode(root.filePath(QStringLiteral("writer")), 0755) &&
              writeFile(writerFile(), writerFileBytes());
    // Without root, chown to another user fails, so ownership stays with the running user.
    if (m_ready && canGiveAway()) {
        const QByteArray own = QFile::encodeName(root.filePath(QStringLiteral("writer")));
        // The neighbour gets its folder, with its own id as the group too; the writer gets its
        // folder and file, with the group left as it is (gid -1).
        m_ready = ::chown(QFile::encodeName(neighbourFolder()).constData(), neighbour, neighbour) == 0 &&
                  ::chown(own.constData(), writer, gid_t(-1)) == 0 &&
                  ::chown(QFile::encodeName(writerFile()).constData(), writer, gid_t(-1)) == 0;
    }
}

bool SharedFolder::canGiveAway()
{
    return ::geteuid() == 0;
}

QString SharedFolder::plantLink(const QString &name, const QString &target, uid_t owner)
{
    const QString path = QDir(folder()).filePath(name);
    const QByteArray link = QFile::encodeName(path);
    if (::symlink(QFile::encodeName(target).constData(), link.constData()) != 0)
        return {};
    // lchown changes the link itself, not its target; it is skipped when the owner is already the
    // running user, so runs without root can still plant links of their own.
    if (owner != ::geteuid() && ::lchown(link.constData(), owner, owner) != 0)
        return {};
    return path;
}

QStringList SharedFolder::entries(const QString &folder) const
{
    // Hidden and system entries count too, so a leftover dot-file or dangling link shows up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
