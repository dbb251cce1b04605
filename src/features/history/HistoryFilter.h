#pragma once

#include "models/EventSnapshot.h"
#include "models/Trigger.h"
#include "models/VorpEvent.h"
#include "ui/GXDropdown.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <span>

// The incidents the history page holds: what the model's query hands out, oldest first. The pure
// functions of the page read them as a span, so they do not care how the page keeps them.
using HistoryEvents = QList<VorpEvent>;
using EventSpan = std::span<const VorpEvent>;

inline EventSpan spanOf(const HistoryEvents &events)
{
    return {events.constData(), size_t(events.size())};
}

// The trigger filter and the text search of the history page.
namespace HistoryFilter {

inline const QString all = QStringLiteral("_all");
inline const QString none = QStringLiteral("_none");

// "All triggers", "Uncategorized", then every trigger (hidden ones too) in the given order, the
// first of them after a divider. Option values are texts.
QList<GXOption> options(const QList<Trigger> &triggers);

// Whether an incident with `triggerKey` passes the filter value: "_all" everything, "_none" no
// key, any other text exactly that key (also a key whose trigger is gone).
bool passesTrigger(const QString &filter, const std::optional<QString> &triggerKey);

// The text a search looks in: application, note and shown trigger name, absent ones left out,
// joined by single spaces.
QString haystack(const VorpEvent &event, const QList<Trigger> &triggers);

// Case-insensitive containment of the text as typed (never trimmed); an empty search passes all.
bool matchesSearch(const QString &haystack, const QString &search);

// Both tests for one incident at a time, remembering what it learns of each application and
// trigger: a year of incidents names a handful of them many thousand times. Equal to testing
// haystack() of every incident, without building it where the search cannot reach across two
// fields or is longer than the fields together.
class Matcher
{
public:
    Matcher(const QList<Trigger> &triggers, const QString &filter, const QString &search);
    bool operator()(const VorpEvent &event);

private:
    bool appHit(const QString &app);
    bool triggerHit(const std::optional<QString> &key);
    qsizetype nameLength(const std::optional<QString> &key);

    const QList<Trigger> m_triggers;
    const QString m_filter;
    const QString m_search;
    const bool m_anyTrigger;
    const bool m_noTrigger;
    const bool m_whole;
    const qsizetype m_uncategorizedLength;
    QHash<QString, bool> m_apps;
    QHash<const void *, bool> m_appsByStorage;
    QStringList m_keep;
    // Per trigger key (or none), then per application (or none): answers for the whole haystack.
    struct AppHits
    {
        QHash<QString, bool> apps;
        std::optional<bool> noApp;
    };
    QHash<QString, AppHits> m_pairHits;
    AppHits m_uncategorizedPairs;
    // Per trigger key (and for no key): whether the name shown for it matches, and its length.
    QHash<QString, bool> m_keyHits;
    std::optional<bool> m_uncategorizedHit;
    QHash<QString, qsizetype> m_nameLengths;
};

// Indices into `events` (oldest first) of the incidents that pass both tests, newest first, in
// one pass. With `within` (indices, newest first) only those incidents are tested.
QList<qsizetype> filter(EventSpan events, const QList<Trigger> &triggers, const QString &filter,
                        const QString &search, const QList<qsizetype> *within = nullptr);
// The same over a snapshot; gives up with an empty list as soon as it finds `cancelled` set.
QList<qsizetype> filter(const EventSnapshot &events, const QList<Trigger> &triggers, const QString &filter,
                        const QString &search, const QList<qsizetype> *within = nullptr,
                        const std::atomic_bool *cancelled = nullptr);

// Whether `search` finds only incidents that `previous` found, because it holds `previous` whole
// (the usual keystroke types on at the end): filtering by it then needs to test only those.
bool narrows(const QString &previous, const QString &search);

} // namespace HistoryFilter
