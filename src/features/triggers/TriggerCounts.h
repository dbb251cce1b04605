#pragma once

#include "models/EventSnapshot.h"

#include <QHash>
#include <QList>

// How many incidents carry each trigger key, over every incident (any date, any source), in one
// pass. Incidents without a key are skipped; a key no incident carries is absent (count 0).
QHash<QString, int> incidentCountsByTrigger(const EventSnapshot &events);

// The same counts kept from one snapshot of the store to the next: new incidents at the end and
// edited ones are counted alone, so a log costs the triggers page a few steps however many
// incidents there are; anything else is counted again.
class TriggerTally
{
public:
    const QHash<QString, int> &counts(const EventSnapshot &events);
    // Whether counts() follows `events` from the last counts without counting them all.
    bool follows(const EventSnapshot &events) const;
    // Counts made elsewhere for `events`, kept from now on.
    void take(const EventSnapshot &events, QHash<QString, int> counts);
    // The last counts (empty before any).
    const QHash<QString, int> &last() const { return m_counts; }

private:
    void add(const VorpEvent &event, int by);

    EventSnapshot m_events;
    QHash<QString, int> m_counts;
    bool m_counted = false;
};
