/*
 * Loads records from a store through the program's own row readers, opened with openUntouched, and
 * gives empty lists when the store cannot be opened. Events are sorted stably by timestamp, so
 * equal timestamps keep the order the select returned them in. event() looks one up by id in that
 * sorted list.
 */
#include "StoredRecords.h"

#include "models/Sqlite.h"
#include "models/TriggerRow.h"
#include "models/VorpEventRow.h"

#include <algorithm>

namespace StoredRecords {

QList<VorpEvent> events(const QString &storePath)
{
    SqliteDatabase db;
    QList<VorpEvent> loaded;
    if (!db.openUntouched(storePath, nullptr))
        return loaded;
    VorpEventRow::Reader reader;
    SqliteStatement rows(db, VorpEventRow::Reader::selectAll);
    while (rows.step())
        loaded.append(reader.read(rows));
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const VorpEvent &a, const VorpEvent &b) { return a.timestamp < b.timestamp; });
    return loaded;
}

std::optional<VorpEvent> event(const QString &storePath, qint64 id)
{
    // Loads every event for each lookup; the first match by id wins.
    for (const VorpEvent &stored : events(storePath)) {
        if (stored.id == id)
            return stored;
    }
    return std::nullopt;
}

QList<Trigger> triggers(const QString &storePath)
{
    SqliteDatabase db;
    QList<Trigger> loaded;
    if (!db.openUntouched(storePath, nullptr))
        return loaded;
    SqliteStatement rows(db, TriggerRow::selectAll);
    while (rows.step())
        loaded.append(TriggerRow::read(rows));
    return loaded;
}

} // namespace StoredRecords
