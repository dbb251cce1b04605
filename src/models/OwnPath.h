#pragma once

#include <QString>

// Whether a folder or file that Grumblix keeps the user's data in is the user's own. What another
// user could have put there (a folder or file of theirs, or a symbolic link of theirs, anywhere
// along a chain of links) is refused, and so is a link that leads to anything not the user's own:
// Grumblix would store the user's incidents where that user reads them, or read what they planted.
// The user's own link to their own folder or file (data kept on another disk) is followed.
namespace OwnPath {

enum class Kind
{
    folder,
    file,
};

// Empty when `path` may be used, or when nothing lies there (Grumblix makes it); otherwise what is
// wrong with it, to follow the path in a sentence: "belongs to another user (uid 1001)", "is a
// symbolic link of another user (uid 1001)", "leads to /srv/shared, which belongs to another user
// (uid 1001)", "is not a folder".
QString problem(const QString &path, Kind kind);

} // namespace OwnPath
