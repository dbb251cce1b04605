#include "WriteTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace WriteTarget {

namespace {

// As many links in a row as the kernel follows before it gives up with ELOOP.
constexpr int maxLinks = 40;

// The account's name, or its number when it has none (a uid without a passwd entry).
QString userName(uid_t uid)
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("uid %1").arg(uid);
}

Resolved refused(const QString &reason)
{
    return {QString(), reason};
}

// The kernel's rule: in a sticky folder that everyone may write to, a link is followed only by
// its owner, or when the folder's owner owns it.
bool isPlantedLink(const struct stat &link, const struct stat &folder)
{
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

} // namespace

Resolved resolve(const QString &path)
{
    // Not cleaned: "a/../b" is left for the kernel, which resolves "a" first, as it must.
    QString current = QFileInfo(path).absoluteFilePath();
    for (int links = 0;; ++links) {
        const QByteArray name = QFile::encodeName(current);
        struct stat link
        {
        };
        // Nothing there, or not a link: the write itself says what is wrong, if anything.
        if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return {current, QString()};
        if (links == maxLinks)
            return refused(qt_error_string(ELOOP));
        const QString folder = QFileInfo(current).path();
        struct stat folderInfo
        {
        };
        if (::stat(QFile::encodeName(folder).constData(), &folderInfo) != 0)
            return refused(qt_error_string(errno));
        if (isPlantedLink(link, folderInfo))
            return refused(QStringLiteral("it is a link that another user (%1) made in %2, a folder where "
                                          "anyone may put files, so it was not followed")
                               .arg(userName(link.st_uid), QDir::toNativeSeparators(folder)));
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target - 1);
        if (length < 0)
            return refused(qt_error_string(errno));
        const QString next = QFile::decodeName(QByteArray(target, length));
        current = QDir::isAbsolutePath(next) ? next : folder + QLatin1Char('/') + next;
    }
}

} // namespace WriteTarget
