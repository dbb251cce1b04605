/*
 * Counts incidents per trigger key, either in one full pass or by following changes between
 * snapshots. `TriggerTally` keeps the last snapshot and its counts. Each `counts()` call updates
 * them from appended events or from changed ranges, or else recounts everything. `follows()` tells
 * a caller whether that call would avoid a full recount, and `take()` installs counts computed
 * elsewhere for a given snapshot.
 */
#include "features/triggers/TriggerCounts.h"

#include <vector>

QHash<QString, int> incidentCountsByTrigger(const EventSnapshot &events)
{
    // The store hands out one string per distinct key, so the keys are told apart by their storage
    // first, without hashing a text for each of a million incidents; texts are added up at the end.
    struct Seen
    {
        const QChar *storage;
        QString key;
        int count;
    };
    // Only the first 64 distinct storages are tracked by pointer. Beyond that, keys are hashed per
    // event, so the linear search stays bounded.
    constexpr size_t kFewKeys = 64;
    std::vector<Seen> seen;
    QHash<QString, int> counts;
    for (const VorpEvent &event : events) {
        if (!event.triggerKey)
            continue;
        // Two storages holding equal text get separate entries here; they are merged by text in
        // the final loop.
        const QChar *storage = event.triggerKey->constData();
        auto it =
            std::find_if(seen.begin(), seen.end(), [storage](const Seen &s) { return s.storage == storage; });
        if (it != seen.end())
            ++it->count;
        else if (seen.size() < kFewKeys)
            seen.push_back({storage, *event.triggerKey, 1});
        else
            ++counts[*event.triggerKey];
    }
    // Adds the tracked counts onto any that went straight into `counts`, so one text ends up with
    // a single total.
    for (const Seen &s : seen)
        counts[s.key] += s.count;
    return counts;
}

void TriggerTally::add(const VorpEvent &event, int by)
{
    if (!event.triggerKey)
        return;
    // `operator[]` starts a new key at 0. A count reaching 0 is removed, for example a key at 1
    // followed by `add(event, -1)`, which keeps absent keys meaning zero.
    int &count = m_counts[*event.triggerKey];
    count += by;
    if (count == 0)
        m_counts.remove(*event.triggerKey);
}

const QHash<QString, int> &TriggerTally::counts(const EventSnapshot &events)
{
    // Only the appended tail is counted. For example, with 1000 old and 1003 new events, indexes
    // 1000 to 1002 are added.
    if (m_counted && events.extends(m_events)) {
        for (auto it = events.begin() + m_events.size(); it != events.end(); ++it)
            add(*it, +1);
    } else if (const auto ranges = m_counted ? events.rangesChangedFrom(m_events) : std::nullopt) {
        for (const auto &[first, end] : *ranges) {
            auto before = m_events.begin() + first;
            for (auto after = events.begin() + first; after.index() < end; ++after, ++before) {
                if (before->triggerKey == after->triggerKey)
                    continue;
                add(*before, -1);
                add(*after, +1);
            }
        }
    } else {
        // This path runs before any counts exist or when neither incremental path applies.
        m_counts = incidentCountsByTrigger(events);
        m_counted = true;
    }
    // Remembered so the next call can compare against this snapshot.
    m_events = events;
    return m_counts;
}

bool TriggerTally::follows(const EventSnapshot &events) const
{
    // Mirrors the tests `counts()` uses to choose an incremental path.
    return m_counted && (events.extends(m_events) || events.rangesChangedFrom(m_events));
}

void TriggerTally::take(const EventSnapshot &events, QHash<QString, int> counts)
{
    m_events = events;
    m_counts = std::move(counts);
    m_counted = true;
}
