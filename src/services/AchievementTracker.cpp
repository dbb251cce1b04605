/*
 * Keeps two counts over the store's incidents between calls: an achievement tally extended one
 * incident at a time, and the best single day before today. Each call compares the store's rewrite
 * counter, the snapshot's size and the time zone with what the cached count was built from; when
 * they match only incidents appended since are counted, otherwise everything is counted again.
 * prepare does the full count on a pool thread and hands it back through a queued call on the
 * application object, where it is taken only if the store was not rewritten meanwhile.
 */
#include "services/AchievementTracker.h"

#include "models/Calendar.h"
#include "models/Store.h"
#include "services/Analytics.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <memory>

AchievementTracker::AchievementTracker(const Store &store) : m_store(store)
{
}

QList<Achievement> AchievementTracker::all(const QTimeZone &zone, const QDateTime &now)
{
    const EventSnapshot events = m_store.events();
    // Rebuilt when the store was rewritten, the snapshot is shorter than what was tallied, or the
    // zone differs; e.g. a tally of 10 with a snapshot of 12 and the same rewrites is kept and
    // only incidents 10 and 11 are added below.
    if (!m_tally || m_talliedRewrites != m_store.rewrites() || m_tally->size() > events.size() ||
        m_tally->calendar().timeZone() != zone) {
        m_tally.emplace(Calendar(zone));
        m_talliedRewrites = m_store.rewrites();
    }
    // Starts at the first incident not yet tallied; after a rebuild size() is 0, so every incident
    // is added.
    for (auto it = events.begin() + m_tally->size(); it != events.end(); ++it)
        m_tally->add(*it);
    return m_tally->results(now);
}

QList<Achievement> AchievementTracker::unlocked(const QTimeZone &zone, const QDateTime &now)
{
    QList<Achievement> complete;
    for (const Achievement &achievement : all(zone, now)) {
        if (achievement.progress >= achievement.target)
            complete << achievement;
    }
    return complete;
}

int AchievementTracker::previousDailyBest(const QTimeZone &zone, const QDateTime &current)
{
    // A store that only grew at its end with nothing new before the start of the day keeps the
    // best it had.
    const EventSnapshot events = m_store.events();
    const Calendar cal(zone);
    const qint64 cut = Calendar::msecs(cal.startOfDay(current));
    // The first incident added since the last call, at index `counted`, must fall on or after the
    // start of today, so no earlier day changed; e.g. counted 5, snapshot 7, events[5] at 09:00
    // today keeps the best.
    const bool kept =
        m_best && m_best->rewrites == m_store.rewrites() && m_best->cut == cut && m_best->zone == zone &&
        m_best->counted <= events.size() &&
        (m_best->counted == events.size() || Calendar::msecs(events[m_best->counted].timestamp) >= cut);
    if (!kept)
        m_best = countBest(events, m_store.rewrites(), zone, current);
    // Recorded even when kept, so the next call checks only incidents after these.
    m_best->counted = events.size();
    return m_best->best;
}

AchievementTracker::RecordBest AchievementTracker::countBest(const EventSnapshot &events, quint64 rewrites,
                                                             const QTimeZone &zone, const QDateTime &current)
{
    const Calendar cal(zone);
    return RecordBest{rewrites, events.size(), Calendar::msecs(cal.startOfDay(current)), zone,
                      Analytics{events, cal, current}.maxDailyCount(current)};
}

void AchievementTracker::prepare(const QTimeZone &zone, const QDateTime &now, QObject *context)
{
    const EventSnapshot events = m_store.events();
    const quint64 rewrites = m_store.rewrites();
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([this, events, zone, now, rewrites, guard] {
        const Calendar cal(zone);
        auto tally = std::make_shared<AchievementService::Tally>(cal);
        for (const VorpEvent &event : events)
            tally->add(event);
        const RecordBest best = countBest(events, rewrites, zone, now);
        // Handed over through the application, which outlives the model that owns this tracker.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [this, tally, best, guard] {
                // What the main thread counted meanwhile over the same incidents is as new, or newer.
                if (!guard || m_store.rewrites() != best.rewrites)
                    return;
                // The worker's tally replaces the main thread's only if that one is missing, from
                // another rewrite, or shorter.
                if (!m_tally || m_talliedRewrites != best.rewrites || m_tally->size() < tally->size()) {
                    m_tally.emplace(std::move(*tally));
                    m_talliedRewrites = best.rewrites;
                }
                // An existing best from the same rewrite is kept, as it may already cover more
                // incidents.
                if (!m_best || m_best->rewrites != best.rewrites)
                    m_best = best;
            },
            Qt::QueuedConnection);
    });
}
