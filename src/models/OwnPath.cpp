/*
 * Follows a path one link at a time with lstat and readlink: a link not owned by the effective
 * user stops the walk, and the first name that is no link must be that user's own and of the asked
 * kind.
 */
#include "OwnPath.h"

#include <QFile>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnPath {

namespace {

QString anotherUser(uid_t uid)
{
    return QStringLiteral("another user (uid %1)").arg(uid);
}

// Called only for a name the user owns, so a wrong owner is reported before a wrong kind.
QString kindProblem(const struct stat &info, Kind kind)
{
    if (kind == Kind::folder && !S_ISDIR(info.st_mode))
        return QStringLiteral("is not a folder");
    if (kind == Kind::file && !S_ISREG(info.st_mode))
        return QStringLiteral("is not a file");
    return {};
}

} // namespace

QString problem(const QString &path, Kind kind)
{
    const uid_t self = ::geteuid();
    QByteArray current = QFile::encodeName(path);
    // Each link along the way could be turned elsewhere by whoever owns it.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link = {};
        // What cannot be looked at is left to the open that follows to report.
        if (::lstat(current.constData(), &link) != 0)
            return {};
        if (!S_ISLNK(link.st_mode)) {
            if (link.st_uid != self) {
                // The first name gets the short wording; later hops name the place where the chain
                // ended.
                return hop == 0 ? QStringLiteral("belongs to %1").arg(anotherUser(link.st_uid))
                                : QStringLiteral("leads to %1, which belongs to %2")
                                      .arg(QFile::decodeName(current), anotherUser(link.st_uid));
            }
            return kindProblem(link, kind);
        }
        if (link.st_uid != self) {
            return hop == 0 ? QStringLiteral("is a symbolic link of %1").arg(anotherUser(link.st_uid))
                            : QStringLiteral("leads through %1, a symbolic link of %2")
                                  .arg(QFile::decodeName(current), anotherUser(link.st_uid));
        }
        char target[PATH_MAX];
        // One byte is kept back, and the returned length, not a terminator, bounds the text.
        const ssize_t length = ::readlink(current.constData(), target, sizeof target - 1);
        if (length < 0)
            return {};
        QByteArray next(target, length);
        // A relative target is taken from the link's own folder: /home/u/data pointing at store
        // gives /home/u/store.
        if (!next.startsWith('/'))
            next = current.left(current.lastIndexOf('/') + 1) + next;
        current = next;
    }
    return {};
}

} // namespace OwnPath
