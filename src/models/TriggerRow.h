#pragma once

#include "Trigger.h"

class SqliteStatement;

// One trigger as a row of the Trigger table, read back in the order the dashboard lists them.
namespace TriggerRow {

// Every trigger row: its row id, then key, name, emoji, sortOrder, isBuiltIn, isHidden.
extern const char selectAll[];

// The trigger the statement's current row of `selectAll` holds.
Trigger read(const SqliteStatement &row);

} // namespace TriggerRow
