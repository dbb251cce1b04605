#pragma once

#include "models/Store.h"

#include <QString>
#include <QTime>

// What the user is told when the store mended its files after another program changed them (see
// Store::Mend): one sentence or two that stay true when read later, as they say when it happened.
namespace StoreNotice {

// The title of the desktop notice that tells it.
QString title();
// The text for `mend` of the store at `storePath`, which happened at `when` (none: at start-up).
QString text(const Store::Mend &mend, const QString &storePath, const std::optional<QTime> &when);

} // namespace StoreNotice
