#pragma once

#include <QDateTime>
#include <QString>

// A store of this program's schema holding many incidents, written with the sqlite3 library in one
// transaction (a million in a few seconds, where the store's own inserts would take minutes), and
// folded into the file alone, as a store is after a quit.
namespace LargeStore {

// Incident i (0 = the oldest, row id i + 1) is stamped `first` plus i * `step` seconds, charged to
// "Terminal", filed under "build" when i is even and "meeting" when odd, noted "row i" for every
// thousandth, with source "demo" for every fourth and "shortcut" for the others. False (and a
// warning) when the file cannot be written.
bool write(const QString &path, int count, const QDateTime &first, int step = 60);

// Damages one page of rows in the middle of the incident table: what the store checks as it opens
// reads fine, a read of every row does not. False when the file has no such page.
bool damageRows(const QString &path);

// The source, trigger key and note incident i has.
QString sourceOf(int i);
QString triggerOf(int i);
QString noteOf(int i);

} // namespace LargeStore
