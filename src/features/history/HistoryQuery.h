#pragma once

#include "features/history/HistoryDays.h"
#include "features/history/HistoryFilter.h"
#include "features/history/HistoryListLayout.h"
#include "models/EventSnapshot.h"

#include <atomic>
#include <memory>
#include <optional>

// What the history list shows for a filter and a search: the incidents that pass, newest first,
// their day groups and where every row sits.
struct HistoryContent
{
    QList<qsizetype> filtered;
    QList<DayGroup> groups;
    HistoryListLayout layout;
};

// The heights the layout gives its items, measured by the list where fonts are at hand.
struct HistoryRowHeights
{
    qreal header = 0;
    qreal plain = 0;
    qreal withNote = 0;

    qreal of(const VorpEvent &event) const;
};

// What the content is worked out from. Values only, so that it can be worked out on another thread
// while the page goes on; the snapshot never changes under it.
struct HistoryRequest
{
    EventSnapshot events;
    QList<Trigger> triggers;
    QString filter;
    QString search;
    // The zone's id: another thread makes a time zone of its own rather than share the page's.
    QByteArray zone;
    HistoryRowHeights heights;
    // Where only these incidents (indices, newest first) can pass: what a search held whole by the
    // new one found.
    std::optional<QList<qsizetype>> within;
};

namespace HistoryQuery {

// The filter, the grouping by day and the layout in one go; none once `cancelled` is found set.
std::optional<HistoryContent> run(const HistoryRequest &request, const std::atomic_bool *cancelled = nullptr);

} // namespace HistoryQuery
