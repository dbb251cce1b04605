/*
 * Picks the private folder for the single-instance lock and socket, and vets it. resolve tries the
 * runtime folder BaseFolders reports, then the login manager's folder for this uid, then
 * grumblix-<uid> under the temporary folder, and hands each to check. Only the last of these is
 * ever created. check turns every failure into a RuntimeFolder with an empty path, a full sentence
 * in error and the bare cause in reason.
 */
#include "RuntimeFolder.h"

#include "models/BaseFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

RuntimeFolder refused(const std::string &path, const std::string &reason)
{
    return RuntimeFolder{
        std::string(),
        "Grumblix will not use " + path + " for talking to its running instance: " + reason + ".", reason};
}

} // namespace

bool RuntimeFolder::holdsSocket(const std::string &folder)
{
    // The terminating NUL needs the last byte. With Linux's 108-byte sun_path and the 15-byte
    // socket name, a 91-character folder fits (91 + 1 + 15 = 107), and a 92-character one does
    // not.
    return folder.size() + 1 + std::strlen(socketName) < sizeof(sockaddr_un::sun_path);
}

RuntimeFolder RuntimeFolder::resolve(const std::string &loginFolders)
{
    const std::string runtime = BaseFolders::runtimeDir();
    // A set runtime folder that fits is final: if check refuses it, that refusal is returned, and
    // the next candidate is not tried.
    if (!runtime.empty() && holdsSocket(runtime))
        return check(runtime, geteuid(), false);
    // The folder the login manager makes is the desktop's XDG_RUNTIME_DIR: one that is not fit
    // (missing, open to others) is left alone, not refused.
    const RuntimeFolder login = check(loginFolders + "/" + std::to_string(geteuid()), geteuid(), false);
    if (login.isUsable() && holdsSocket(login.path))
        return login;
    const std::string own = "/grumblix-" + std::to_string(geteuid());
    const char *tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (!holdsSocket(base + own))
        base = "/tmp";
    return check(base + own, geteuid(), true);
}

RuntimeFolder RuntimeFolder::check(const std::string &path, uid_t owner, bool create)
{
    // mkdir fails when anything, even a dangling link, is already there: what exists is checked
    // below, never followed.
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return refused(path, std::strerror(errno));
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0)
        return refused(path, std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return refused(path, "it is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return refused(path, "it is not a folder");
    if (info.st_uid != owner)
        return refused(path, "it belongs to another user (uid " + std::to_string(info.st_uid) + ")");
    // Any group or other permission bit refuses the folder; a 0755 folder is reported as mode
    // 0755.
    if ((info.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(info.st_mode & 07777));
        return refused(path, std::string("other users may use it (mode ") + mode + "; it must be 0700)");
    }
    return RuntimeFolder{path, std::string(), std::string()};
}
