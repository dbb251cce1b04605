/*
 * Turns one row of the Trigger query into a Trigger, reading each value by its column's position
 * in `selectAll`.
 */
#include "TriggerRow.h"

#include "Sqlite.h"

namespace TriggerRow {

const char selectAll[] = "SELECT rowid, key, name, emoji, sortOrder, isBuiltIn, isHidden "
                         "FROM Trigger ORDER BY sortOrder, rowid";

Trigger read(const SqliteStatement &row)
{
    Trigger trigger;
    trigger.id = row.columnInt(0);
    trigger.key = row.columnText(1);
    trigger.name = row.columnText(2);
    trigger.emoji = row.columnText(3);
    trigger.sortOrder = int(row.columnInt(4));
    // Any nonzero integer counts as true.
    trigger.isBuiltIn = row.columnInt(5) != 0;
    trigger.isHidden = row.columnInt(6) != 0;
    return trigger;
}

} // namespace TriggerRow
