/*
 * Holds the triggers a store starts with, builds a trigger whose texts are already as the store
 * will keep them, and works out what to show for an incident's trigger key. Lookups run against
 * whatever list of triggers the caller passes, so a key no trigger has still gets a name and a
 * mark.
 */
#include "Trigger.h"

#include "StoredText.h"

// The list is built on the first call and the same one is returned by every later call.
const QList<Trigger::Builtin> &Trigger::defaults()
{
    static const QList<Builtin> list{
        {"meeting", "Meeting", "\U0001F4AC"},
        {"email", "Email", "\u2709\uFE0F"},
        {"build", "Build", "\U0001F528"},
        {"code", "Code", "\U0001F4BB"},
        {"people", "People", "\U0001F464"},
        {"bug", "Bug", "\U0001F41B"},
        {"management", "Management", "\U0001F4CB"},
        {"production", "Production", "\U0001F525"},
        {"wtf", "WTF", "\u2753"},
        {"other", "Other", "\U0001F937"},
    };
    return list;
}

Trigger Trigger::make(const QString &key, const QString &name, const QString &emoji, int sortOrder,
                      bool isBuiltIn)
{
    Trigger trigger;
    // As the store will hold them, so what the program shows is what the file says.
    trigger.key = StoredText::clean(key);
    trigger.name = StoredText::clean(name);
    trigger.emoji = StoredText::clean(emoji);
    trigger.sortOrder = sortOrder;
    trigger.isBuiltIn = isBuiltIn;
    return trigger;
}

// A missing key shows as uncategorized. A key no trigger has keeps the key but shows as a deleted
// trigger. Where several triggers share a key, the first in the list wins.
TriggerInfo info(const QList<Trigger> &triggers, const std::optional<QString> &key)
{
    if (!key)
        return {std::nullopt, QStringLiteral("Uncategorized"), QStringLiteral("\U0001FAE5")};
    for (const Trigger &trigger : triggers) {
        if (trigger.key == *key)
            return {key, trigger.name, trigger.emoji};
    }
    return {key, QStringLiteral("Deleted trigger"), QStringLiteral("\U0001F5D1\uFE0F")};
}
