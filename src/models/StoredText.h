#pragma once

#include <QString>
#include <optional>

// Text as the store keeps it. SQLite stores a NUL inside a text faithfully, but most of what reads
// the file (the sqlite3 shell, scripts, backup tools) takes a text to end at its first NUL: a note
// "a<NUL>b" would read as "a" there. So no stored text holds a NUL: each one stands as U+FFFD,
// the replacement character, and what follows it is kept.
namespace StoredText {

QString clean(QString text);
std::optional<QString> clean(std::optional<QString> text);

} // namespace StoredText
