#pragma once

#include <QString>

// Where a file written to a path lands, and whether it may land there. A symbolic link at the end
// of the path is followed (a link of the user's own to a file elsewhere keeps working), but only as
// the kernel's protected_symlinks rule would follow it: a link in a folder that everyone may write
// to and that has the sticky bit (/tmp) is not followed when another user owns it, unless that
// user owns the folder too. The atomic write reads such a link and writes its target by name, so
// the kernel never gets to apply its rule: a neighbour's link planted in /tmp would carry the file
// into their folder, or over a file of the user's they chose.
namespace WriteTarget {

struct Resolved
{
    // The file to replace or create, the links at its end followed; set when allowed.
    QString path;
    // Why the file may not be written there, for the user ("it is a link that …"); empty when
    // allowed.
    QString refusal;

    bool isAllowed() const { return refusal.isEmpty(); }
};

Resolved resolve(const QString &path);

} // namespace WriteTarget
