/*
 * Groups the filtered incident indices into day sections and builds the section titles. Both
 * `group` overloads forward to one template, which walks the filtered indices newest first and
 * turns each timestamp into a local day number through the Calendar. Each index is appended to the
 * group for its day, and the groups are then ordered from the latest day back. `title` compares a
 * date with the calendar's today and yesterday before falling back to the localized weekday
 * format.
 */
#include "features/history/HistoryDays.h"

#include "services/DateSkeleton.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace HistoryDays {

namespace {

template<typename Events>
QList<DayGroup> groupEvents(const Events &events, const QList<qsizetype> &filtered, const Calendar &calendar,
                            const std::atomic_bool *cancelled)
{
    QList<DayGroup> groups;
    // Runs parallel to `groups`: `dayOf[i]` is the day number that group i was made for, and the
    // final sort reads it.
    QList<qint64> dayOf; // local day number of each group
    // Maps a day number to its index in `groups`, so a day met again joins its existing group
    // instead of making a second one.
    QHash<qint64, qsizetype> groupOf;
    qint64 currentDay = 0;
    qsizetype current = -1;
    // The filtered incidents come newest first: the walk goes back through them in short steps.
    auto at = events.end();
    qsizetype n = 0;
    for (const qsizetype index : filtered) {
        // `++n` runs only when a flag is given, so the atomic is read once every 4096 incidents;
        // once it is set, the partial groups are dropped and an empty list comes back.
        if (cancelled && ++n % 4096 == 0 && cancelled->load(std::memory_order_relaxed))
            return {};
        // Moves the iterator straight to `events.begin() + index` by the difference from where it
        // stands. For example, standing at 100 with index 97 it steps back by 3, and descending
        // indices keep every step short.
        at -= (at - events.begin()) - index;
        const VorpEvent &event = *at;
        const qint64 day = Calendar::localDay(calendar.localMSecs(Calendar::msecs(event.timestamp)));
        // Incidents come in time order, so a day's incidents nearly always follow each other; the
        // table catches a day met again (a clock turned back across midnight).
        if (current < 0 || day != currentDay) {
            // The hash is consulted only when the day differs from the previous incident's day, so
            // a run of same-day incidents costs no lookup.
            const auto it = groupOf.constFind(day);
            if (it != groupOf.constEnd()) {
                current = *it;
            } else {
                current = groups.size();
                groupOf.insert(day, current);
                const QDate date = Calendar::dateOfLocalDay(day);
                // The group starts with an empty index list and the start of the day as the
                // calendar reckons it; the append below fills it.
                groups.append({date, calendar.startOfDay(date), {}});
                dayOf.append(day);
            }
            currentDay = day;
        }
        groups[current].events.append(index);
    }
    // Groups exist in the order their days were first met, which a clock turned back can leave out
    // of order. For example, days 20000, 19999, 20000 make two groups, and sorting by `dayOf`
    // descending puts day 20000 first.
    QList<qsizetype> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return dayOf[a] > dayOf[b]; });
    QList<DayGroup> sorted;
    sorted.reserve(groups.size());
    for (const qsizetype i : order)
        sorted.append(std::move(groups[i]));
    return sorted;
}

} // namespace

QList<DayGroup> group(EventSpan events, const QList<qsizetype> &filtered, const Calendar &calendar)
{
    return groupEvents(events, filtered, calendar, nullptr);
}

QList<DayGroup> group(const EventSnapshot &events, const QList<qsizetype> &filtered, const Calendar &calendar,
                      const std::atomic_bool *cancelled)
{
    return groupEvents(events, filtered, calendar, cancelled);
}

QString title(const QDate &day, const QDateTime &now, const Calendar &calendar, const QLocale &locale)
{
    const QDate today = calendar.date(now);
    if (day == today)
        return QStringLiteral("TODAY");
    // "Yesterday" is one day before the calendar's today, not before `now`'s own date.
    if (day == today.addDays(-1))
        return QStringLiteral("YESTERDAY");
    return locale.toUpper(formatSkeleton(calendar.startOfDay(day), QStringLiteral("EEEEdMMM"), locale));
}

} // namespace HistoryDays
