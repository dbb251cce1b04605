#pragma once

#include "models/Trigger.h"

#include <QList>

namespace Fixtures {

// The built-in triggers as a fresh store would hold them: catalogue order, all enabled.
inline QList<Trigger> builtInTriggers()
{
    QList<Trigger> list;
    int order = 0;
    for (const auto &b : Trigger::defaults())
        list << Trigger::make(QString::fromUtf8(b.key), QString::fromUtf8(b.name), QString::fromUtf8(b.emoji),
                              order++, true);
    return list;
}

// `n` custom triggers, "Trigger 0" onwards, all with one emoji.
inline QList<Trigger> numberedTriggers(int n)
{
    QList<Trigger> list;
    for (int i = 0; i < n; ++i)
        list << Trigger::make(QStringLiteral("t%1").arg(i), QStringLiteral("Trigger %1").arg(i),
                              QStringLiteral("\U0001F525"), i, false);
    return list;
}

} // namespace Fixtures
