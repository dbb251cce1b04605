/*
 * Works out the history list's content in three passes: filter, grouping by day, then layout. It
 * checks a cancel flag between passes, so a run on another thread can stop early with no result. A
 * row's height depends only on whether its note has visible text.
 */
#include "features/history/HistoryQuery.h"

#include "features/history/IncidentText.h"
#include "models/Calendar.h"

#include <QTimeZone>

qreal HistoryRowHeights::of(const VorpEvent &event) const
{
    return IncidentText::hasNoteLine(event.note) ? withNote : plain;
}

namespace HistoryQuery {

std::optional<HistoryContent> run(const HistoryRequest &request, const std::atomic_bool *cancelled)
{
    const EventSnapshot &events = request.events;
    // With no flag pointer, the run is never cancelled.
    const auto given = [cancelled] { return cancelled && cancelled->load(std::memory_order_relaxed); };
    HistoryContent content;
    content.filtered = HistoryFilter::filter(events, request.triggers, request.filter, request.search,
                                             request.within ? &*request.within : nullptr, cancelled);
    if (given())
        return std::nullopt;
    // An empty zone id falls back to the system's zone.
    const Calendar calendar(request.zone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(request.zone));
    content.groups = HistoryDays::group(events, content.filtered, calendar, cancelled);
    if (given())
        return std::nullopt;
    // The layout visits the rows in the order of the groups, newest first: short steps back.
    auto at = events.end();
    content.layout =
        HistoryListLayout(content.groups, events.size(), request.heights.header, [&](qsizetype event) {
            // Moves `at` to index `event` by a step from where it last stood. For example,
            // standing at index 10 and asked for 7, it steps back 3.
            at -= (at - events.begin()) - event;
            return request.heights.of(*at);
        });
    return content;
}

} // namespace HistoryQuery
