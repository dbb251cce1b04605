/*
 * Resolves the XDG base folders, accepting only absolute values from the environment. The home
 * folder comes from $HOME, or from the password entry of the effective user, or is "/" as a last
 * resort, so every folder built from it is absolute. settleEnvironment() rewrites the same
 * variables so that later readers see only absolute entries.
 */
#include "BaseFolders.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace BaseFolders {

namespace {

bool isAbsolute(const char *path)
{
    return path && path[0] == '/';
}

std::string home()
{
    const char *home = std::getenv("HOME");
    if (isAbsolute(home))
        return home;
    // As the C library finds it for a user without $HOME (a service, a stripped environment).
    passwd entry{};
    passwd *found = nullptr;
    // A fixed buffer: an entry that does not fit makes the lookup fail, and the function falls
    // back to "/".
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        isAbsolute(found->pw_dir))
        return found->pw_dir;
    return "/";
}

std::string homeFolder(const char *variable, const char *underHome)
{
    const char *value = std::getenv(variable);
    if (isAbsolute(value))
        return value;
    std::string folder = home();
    // home() always returns an absolute path, so back() is never called on an empty string.
    // "/home/a" with ".config" gives "/home/a/.config", and "/" gives "/.config".
    if (folder.back() != '/')
        folder += '/';
    return folder + underHome;
}

// The absolute entries of a colon-separated list.
std::vector<std::string> absoluteEntries(const char *list)
{
    std::vector<std::string> entries;
    const std::string all = list ? list : "";
    size_t start = 0;
    // Using <= also visits the empty entry after a trailing colon. Empty and relative entries are
    // dropped, so "a::/usr/share:" gives just "/usr/share", and a null list gives none.
    while (start <= all.size()) {
        const size_t end = std::min(all.find(':', start), all.size());
        const std::string entry = all.substr(start, end - start);
        if (isAbsolute(entry.c_str()))
            entries.push_back(entry);
        start = end + 1;
    }
    return entries;
}

} // namespace

std::string dataHome()
{
    return homeFolder("XDG_DATA_HOME", ".local/share");
}

std::string configHome()
{
    return homeFolder("XDG_CONFIG_HOME", ".config");
}

std::string cacheHome()
{
    return homeFolder("XDG_CACHE_HOME", ".cache");
}

std::vector<std::string> dataFolders()
{
    std::vector<std::string> folders{dataHome()};
    std::vector<std::string> system = absoluteEntries(std::getenv("XDG_DATA_DIRS"));
    // The defaults apply only when no absolute entry is left, whether the variable is unset or
    // entirely relative.
    if (system.empty())
        system = {"/usr/local/share", "/usr/share"};
    folders.insert(folders.end(), system.begin(), system.end());
    return folders;
}

std::string runtimeDir()
{
    const char *value = std::getenv("XDG_RUNTIME_DIR");
    return isAbsolute(value) ? value : std::string();
}

void settleEnvironment()
{
    // These hold a single path each: a relative value is removed outright.
    for (const char *variable :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const char *value = std::getenv(variable);
        if (value && !isAbsolute(value))
            ::unsetenv(variable);
    }
    // Lists keep only their absolute entries, in order: "/opt/share:rel:/usr/share" becomes
    // "/opt/share:/usr/share". The variable is rewritten only when something was dropped, and
    // unset when nothing is left.
    for (const char *variable : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        const char *value = std::getenv(variable);
        if (!value)
            continue;
        std::string kept;
        for (const std::string &entry : absoluteEntries(value))
            kept += (kept.empty() ? "" : ":") + entry;
        if (kept.empty())
            ::unsetenv(variable);
        else if (kept != value)
            ::setenv(variable, kept.c_str(), 1);
    }
}

} // namespace BaseFolders
