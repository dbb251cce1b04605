/*
 * Generates and damages store files for tests that need volume. write() lets Store create the
 * schema, then inserts rows directly through the sqlite3 C API in one WAL transaction and
 * checkpoints the log into the file. sourceOf(), triggerOf() and noteOf() depend only on the row
 * index, so a test can recompute any row's values without reading the store. damageRows() finds a
 * middle leaf page of VorpEvent with the dbstat table and overwrites it in the file.
 */
#include "LargeStore.h"

#include "models/Store.h"

#include <QFile>
#include <QScopeGuard>
#include <QUuid>
#include <QtDebug>
#include <sqlite3.h>

namespace LargeStore {

QString sourceOf(int i)
{
    return i % 4 == 0 ? QStringLiteral("demo") : QStringLiteral("shortcut");
}

QString triggerOf(int i)
{
    return i % 2 == 0 ? QStringLiteral("build") : QStringLiteral("meeting");
}

QString noteOf(int i)
{
    // Only multiples of 1000 get a note: 0 and 1000 get "row 0" and "row 1000". Every other index
    // gets an empty string, which write() stores as NULL.
    return i % 1000 == 0 ? QStringLiteral("row %1").arg(i) : QString();
}

bool write(const QString &path, int count, const QDateTime &first, int step)
{
    // The schema as the store writes it.
    {
        auto store = Store::open(path);
        if (!store) {
            qWarning("LargeStore: the store at %s cannot be made", qPrintable(path));
            return false;
        }
        // The store is closed before the raw connection opens the same file.
        store->close();
    }
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    // The guard finalizes the statement and closes the database on every return, success or
    // failure. SQLite accepts null for both calls.
    const auto done = qScopeGuard([&] {
        sqlite3_finalize(insert);
        sqlite3_close(db);
    });
    // WAL mode and the open transaction make all rows a single commit. The app name and bundle
    // identifier are fixed in the SQL text.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO VorpEvent (rowid, uuid, timestamp, appName, bundleIdentifier, "
                           "triggerKey, note, sourceRaw) VALUES (?, ?, ?, 'Terminal', 'org.gnome.Terminal', "
                           "?, ?, ?)",
                           -1, &insert, nullptr) != SQLITE_OK) {
        qWarning("LargeStore: %s", sqlite3_errmsg(db));
        return false;
    }
    // Timestamps are seconds since the epoch, as a double. For example, i = 2 with step 60 is
    // stamped start + 120.
    const double start = double(first.toMSecsSinceEpoch()) / 1000.0;
    for (int i = 0; i < count; ++i) {
        const QByteArray uuid = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const QByteArray trigger = triggerOf(i).toUtf8();
        const QByteArray note = noteOf(i).toUtf8();
        const QByteArray source = sourceOf(i).toUtf8();
        // Row ids are 1-based, one above the index.
        sqlite3_bind_int64(insert, 1, i + 1);
        // SQLITE_TRANSIENT makes SQLite copy each text, because the byte arrays are rebuilt on
        // every round.
        sqlite3_bind_text(insert, 2, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, start + double(i) * step);
        sqlite3_bind_text(insert, 4, trigger.constData(), int(trigger.size()), SQLITE_TRANSIENT);
        if (note.isEmpty())
            sqlite3_bind_null(insert, 5);
        else
            sqlite3_bind_text(insert, 5, note.constData(), int(note.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, source.constData(), int(source.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            qWarning("LargeStore: %s", sqlite3_errmsg(db));
            return false;
        }
        sqlite3_reset(insert);
    }
    // The TRUNCATE checkpoint copies the log into the main file and empties it, so the file alone
    // holds every row.
    if (sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK) {
        qWarning("LargeStore: %s", sqlite3_errmsg(db));
        return false;
    }
    return true;
}

bool damageRows(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *query = nullptr;
    qint64 page = 0;
    qint64 pageSize = 0;
    // The OFFSET picks the middle leaf by page number. With 10 leaf pages, count / 2 is 5, so the
    // sixth page is chosen.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT pageno, pgsize FROM dbstat WHERE name = 'VorpEvent' AND pagetype = 'leaf' "
                           "ORDER BY pageno LIMIT 1 OFFSET (SELECT count(*) / 2 FROM dbstat "
                           "WHERE name = 'VorpEvent' AND pagetype = 'leaf')",
                           -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        page = sqlite3_column_int64(query, 0);
        pageSize = sqlite3_column_int64(query, 1);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    QFile file(path);
    // Pages are numbered from 1, so page n starts at (n − 1) × pageSize. Page 1, which holds the
    // file header, is never chosen, and 0 means the query found nothing.
    if (page < 2 || !file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * pageSize))
        return false;
    // The whole page becomes 0xff bytes. The result is true only when every byte was written.
    return file.write(QByteArray(int(pageSize), '\xff')) == pageSize;
}

} // namespace LargeStore
