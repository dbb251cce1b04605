#include "SqliteFailure.h"

#include <cerrno>
#include <sqlite3.h>

namespace SqliteFailure {

Kind kindOf(int code)
{
    switch (code & 0xff) {
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_FORMAT:
        return Kind::permanent;
    default:
        return Kind::transient;
    }
}

Cause causeOf(int code, int systemError)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        return Cause::diskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Cause::readOnly;
    case SQLITE_IOERR:
        // SQLite says SQLITE_FULL for ENOSPC on a write only; a quota, or a full disk met while
        // syncing, comes as an I/O error.
        if (systemError == ENOSPC || systemError == EDQUOT)
            return Cause::diskFull;
        return Cause::other;
    default:
        return Cause::other;
    }
}

// SQLite's own words name a full disk only for a write that met ENOSPC ("database or disk is
// full"); met while syncing or growing the -shm, or as a quota, they say "disk I/O error".
QString describe(const QString &message, int code, int systemError)
{
    if ((code & 0xff) != SQLITE_FULL && causeOf(code, systemError) == Cause::diskFull)
        return QStringLiteral("the disk is full (%1)").arg(message);
    return message;
}

bool noRoomForShm(int code, int systemError)
{
    const bool shm =
        code == SQLITE_IOERR_SHMOPEN || code == SQLITE_IOERR_SHMSIZE || code == SQLITE_IOERR_SHMMAP;
    return shm && (systemError == ENOSPC || systemError == EDQUOT);
}

} // namespace SqliteFailure
