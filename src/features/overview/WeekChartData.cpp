/*
 * Derives the week chart's content from an Analytics value: compute turns a week offset into the
 * week's interval, its day buckets, the locale's abbreviated day names and a summary of the
 * counts, and the other methods turn that into the title, total, spoken and hint texts. detail
 * goes back to the Analytics for one day's events to find its top trigger and peak time.
 */
#include "features/overview/WeekChartData.h"

#include "services/Copy.h"
#include "services/DateSkeleton.h"
#include "services/WeeklyReport.h"

#include <QLocale>

WeekChartData WeekChartData::compute(const Analytics &analytics, int offset)
{
    WeekChartData d;
    d.offset = offset;
    d.interval = analytics.week(offset);
    d.days = analytics.days(d.interval);
    QList<int> counts;
    QList<bool> future;
    for (const DayBucket &day : std::as_const(d.days)) {
        d.dayNames << formatSkeleton(analytics.cal.toLocal(day.date), QStringLiteral("EEE"));
        counts << day.count;
        future << day.isFuture;
    }
    d.summary = WeekChartValues::summarize(counts, future);
    return d;
}

QString WeekChartData::title() const
{
    // The two nearest weeks need no range label, so none is worked out for them.
    if (offset == 0 || offset == -1)
        return WeekChartValues::weekTitle(offset, {});
    return WeekChartValues::weekTitle(offset, WeeklyReport::rangeLabel(interval));
}

QString WeekChartData::totalText() const
{
    // Grouped by the default locale: a total of 1234 reads "⚡ Total: 1,234" under an English
    // locale.
    return QStringLiteral("\u26a1 Total: ") + QLocale().toString(summary.total);
}

QString WeekChartData::spoken() const
{
    const QString week = offset == 0    ? QStringLiteral("this week")
                         : offset == -1 ? QStringLiteral("last week")
                                        : WeeklyReport::rangeLabel(interval);
    return QStringLiteral("Showing %1. Total: %2.").arg(week, QLocale().toString(summary.total));
}

QString WeekChartData::hint() const
{
    return summary.total != 0 ? QStringLiteral("Hover a day for the gory details.")
                              : QStringLiteral("Nothing logged this week. Suspicious.");
}

int WeekChartData::indexOf(const QString &dayName) const
{
    // An empty name means no hover and maps to -1 at once; a name not in the week also gives -1.
    return dayName.isEmpty() ? -1 : int(dayNames.indexOf(dayName));
}

WeekChartData::DayDetail WeekChartData::detail(int index, const Analytics &analytics,
                                               const QList<Trigger> &triggers) const
{
    if (index < 0 || index >= days.size())
        return {};
    const DayBucket &day = days[index];
    DateInterval span = analytics.cal.dayInterval(day.date);
    // Should the calendar give no valid bounds for the day, a one-second span from day.date is
    // used, so eventsIn still gets a real interval.
    if (!span.start.isValid() || !span.end.isValid())
        span = {day.date, day.date.addSecs(1)};
    const EventSnapshot events = analytics.eventsIn(span);

    QList<VorpEvent> filed;
    // Only events with a trigger count toward the top trigger; the peak time still draws on every
    // event of the day.
    for (const VorpEvent &e : events)
        if (e.triggerKey)
            filed << e;
    std::optional<WeekChartValues::TopTrigger> top;
    if (const QList<CountItem> ranked = Analytics::triggerCounts(filed, triggers); !ranked.isEmpty())
        top = WeekChartValues::TopTrigger{ranked.first().emoji.value_or(QString()), ranked.first().name};

    // Matched by date, so the day is marked worst only when summary.worstIndex is set and points
    // at this same bucket.
    const bool isWorst = summary.worstIndex >= 0 && days[summary.worstIndex].date == day.date;
    return {Copy::dayLine(day, summary.average, isWorst),
            WeekChartValues::dayFacts(day.count, Analytics::peakTime(events, analytics.cal), top)};
}
