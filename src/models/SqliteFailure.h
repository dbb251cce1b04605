#pragma once

#include <QString>

// What a failed SQLite call means for a save, from its (extended) result code and the errno
// under it: whether a later try may get past it, and what stopped it.
namespace SqliteFailure {

// A transient failure (a lock, a full disk, a write-protected file, an I/O error) may pass on a
// later try; a permanent one (a constraint or schema the rows do not fit, a damaged file) comes
// from the file itself and repeats on every try.
enum class Kind
{
    none,
    transient,
    permanent,
};
Kind kindOf(int code);

enum class Cause
{
    none,
    diskFull, // no room left, or the quota used up
    locked,   // another connection holds the write lock
    readOnly, // the file, its folder or a side file may not be written
    other,
};
Cause causeOf(int code, int systemError);

// SQLite's message, led by "the disk is full" where that is the cause and SQLite's words do not
// say so.
QString describe(const QString &message, int code, int systemError);

// The wal-index could not get the room it needs in the -shm.
bool noRoomForShm(int code, int systemError);

} // namespace SqliteFailure
