/*
 * Builds one week's report from a snapshot of incidents. Analytics over the whole history gives
 * the week at weekOffset and the week before it; the incidents inside each half-open interval are
 * found, by binary search when the snapshot is time ordered and by a single pass otherwise. From
 * this week's incidents alone come the day buckets, the worst and calmest days, trigger and app
 * counts, the hour histogram and the peak time; the verdict and observations text are made last,
 * from the filled report.
 */
#include "WeeklyReport.h"

#include "services/Analytics.h"
#include "services/Copy.h"
#include "services/DateSkeleton.h"

namespace {

// Scans in order and replaces the choice only with a strictly better bucket, so the earliest wins a tie.
std::optional<DayBucket> pick(const QList<DayBucket> &buckets, bool (*better)(int, int))
{
    std::optional<DayBucket> chosen;
    for (const DayBucket &bucket : buckets) {
        if (!chosen || better(bucket.count, chosen->count))
            chosen = bucket;
    }
    return chosen;
}

} // namespace

std::optional<int> WeeklyReport::changePercent() const
{
    // Compares this week's total with the week before's.
    return Analytics::percentChange(total, previousTotal);
}

QString WeeklyReport::rangeText() const
{
    return rangeLabel(interval).toUpper();
}

QString WeeklyReport::rangeLabel(const DateInterval &interval)
{
    const QString skeleton = QStringLiteral("MMMd");
    // The interval's end is exclusive, so stepping back one second labels its last day; an end at
    // Monday 00:00 shows Sunday.
    return formatSkeleton(interval.start, skeleton) + QStringLiteral(" \u2013 ") +
           formatSkeleton(interval.end.addSecs(-1), skeleton);
}

WeeklyReport WeeklyReport::build(const EventSnapshot &events, const QList<Trigger> &triggers, int weekOffset,
                                 const QDateTime &now, const Calendar &cal)
{
    const Analytics all{events, cal, now};
    WeeklyReport report;
    report.interval = all.week(weekOffset);
    const DateInterval previous = all.week(weekOffset - 1);

    // Everything after this reads only this week's incidents: found by search in a time-ordered
    // snapshot (the store's), else in one pass over the whole history.
    const qint64 from = Calendar::msecs(report.interval.start);
    const qint64 to = Calendar::msecs(report.interval.end);
    const qint64 previousFrom = Calendar::msecs(previous.start);
    const qint64 previousTo = Calendar::msecs(previous.end);
    QList<VorpEvent> week;
    if (events.isTimeOrdered()) {
        // lowerBound gives the first index at or after a time, so [lowerBound(from),
        // lowerBound(to)) is the week, and the previous week's total is a difference of indices
        // without copying any incident.
        week = events.slice(events.lowerBound(from), events.lowerBound(to)).toList();
        report.previousTotal = int(events.lowerBound(previousTo) - events.lowerBound(previousFrom));
    } else {
        for (const VorpEvent &event : events) {
            const qint64 t = Calendar::msecs(event.timestamp);
            if (from <= t && t < to)
                week.append(event);
            else if (previousFrom <= t && t < previousTo)
                ++report.previousTotal;
        }
    }
    // Days are bucketed over this week's incidents only, not the whole history.
    report.days = Analytics{week, cal, now}.days(report.interval);

    QList<DayBucket> past;
    for (const DayBucket &day : std::as_const(report.days)) {
        // Days still to come are left out so they never count as the calmest.
        if (!day.isFuture)
            past.append(day);
    }
    QList<DayBucket> active;
    for (const DayBucket &day : std::as_const(past)) {
        if (day.count >= 1)
            active.append(day);
    }
    // Only days with an incident; counts Mon 3, Tue 5, Wed 5 give Tue, the earliest of the tie.
    report.worstDay = pick(active, [](int count, int best) { return count > best; });

    QList<DayBucket> candidates;
    for (const DayBucket &day : std::as_const(past)) {
        // Past workdays other than today, which is still going, and other than the worst day; a
        // day with no incidents can be the calmest.
        if (Calendar::isWorkday(Calendar::weekday(day.date.date())) && !day.isToday &&
            (!report.worstDay || day.date != report.worstDay->date))
            candidates.append(day);
    }
    report.calmestDay = pick(candidates, [](int count, int best) { return count < best; });

    QList<VorpEvent> withTrigger;
    QList<VorpEvent> withApp;
    for (const VorpEvent &event : week) {
        if (event.triggerKey)
            withTrigger.append(event);
        if (event.appName)
            withApp.append(event);
    }
    report.triggers = Analytics::triggerCounts(withTrigger, triggers);
    report.apps = Analytics::appCounts(withApp);
    const QList<int> hours = Analytics::hourHistogram(week, cal);
    report.total = int(week.size());
    report.peakTime = Analytics::peakTime(week, cal);
    // The first entry of each count list is taken as the top one.
    if (!report.triggers.isEmpty())
        report.topTrigger = report.triggers.first();
    if (!report.apps.isEmpty())
        report.topApp = report.apps.first();
    // Reads the report as filled so far, so it must come after the fields above.
    report.verdict = Copy::verdict(report);
    report.observations = Copy::observations(report.total, report.triggers, report.apps, hours, report.days,
                                             report.previousTotal);
    return report;
}
