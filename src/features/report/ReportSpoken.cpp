/*
 * Turns a WeeklyReport into text for assistive technology: the shown week in words, a name for the
 * preview card, and the card's figures as a run of sentences. summary builds one sentence per
 * figure the report has and shortens the free-text names and verdict that come from the store. It
 * also ends each sentence with a full stop unless it already ends in one of . ! or ?. None of the
 * functions keep state, so they can be called in any order.
 */
#include "features/report/ReportSpoken.h"

#include "services/WeeklyReport.h"

namespace ReportSpoken {

namespace {

// Number, a space, and the singular only for exactly 1: 0 and -1 both take the plural, as in "0
// incidents".
QString countOf(int count, const QString &one, const QString &many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

// A name from the store may be any length; a screen reader gets the start of it.
QString shortened(const QString &name)
{
    constexpr qsizetype kSpoken = 200;
    // A name of exactly 200 units comes back whole, with no ellipsis.
    if (name.size() <= kSpoken)
        return name;
    // The cut falls at 200 UTF-16 units. If unit 200 is the low half of a surrogate pair, the cut
    // moves back one so the pair is not split: for an emoji in units 199 and 200, only units 0 to
    // 198 are kept.
    const qsizetype end = name.at(kSpoken).isLowSurrogate() ? kSpoken - 1 : kSpoken;
    return name.first(end) + QChar(0x2026);
}

QString change(int percent)
{
    // The sign picks the wording, and a drop is spoken without its minus: -20 gives "20% fewer
    // than the week before", and 0 counts as unchanged.
    if (percent > 0)
        return QStringLiteral("%1% more than the week before").arg(percent);
    if (percent < 0)
        return QStringLiteral("%1% fewer than the week before").arg(-percent);
    return QStringLiteral("as many as the week before");
}

} // namespace

QString week(int offset, const WeeklyReport &report)
{
    if (offset == 0)
        return QStringLiteral("this week");
    if (offset == -1)
        return QStringLiteral("last week");
    // Every other offset, whether an earlier week or a positive one, is spoken as the interval's
    // range label.
    return WeeklyReport::rangeLabel(report.interval);
}

QString previewName(int offset, const WeeklyReport &report, ReportTheme theme)
{
    return QStringLiteral("Report card of %1, %2 theme")
        .arg(week(offset, report), ReportThemes::title(theme));
}

QString summary(const WeeklyReport &report, const QLocale &locale)
{
    QString first = countOf(report.total, QStringLiteral("incident"), QStringLiteral("incidents"));
    // Without a percent the first sentence is just the count, as in "12 incidents".
    if (const std::optional<int> percent = report.changePercent())
        first += QStringLiteral(", ") + change(*percent);
    QStringList sentences{first};
    if (report.worstDay)
        sentences << QStringLiteral("Worst day: %1, %2")
                         .arg(locale.dayName(report.worstDay->date.date().dayOfWeek()),
                              QString::number(report.worstDay->count));
    if (report.peakTime)
        sentences << QStringLiteral("Peak time: ") + *report.peakTime;
    if (report.topTrigger)
        sentences << QStringLiteral("Top trigger: %1, %2")
                         .arg(shortened(report.topTrigger->name), QString::number(report.topTrigger->count));
    if (report.topApp)
        sentences << QStringLiteral("Top app: %1, %2")
                         .arg(shortened(report.topApp->name), QString::number(report.topApp->count));
    if (!report.verdict.isEmpty())
        sentences << QStringLiteral("Verdict: ") + shortened(report.verdict).simplified();
    QString text;
    for (const QString &sentence : std::as_const(sentences)) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += sentence;
        // A sentence that already ends in . ! or ? keeps its own mark: a verdict ending in "?"
        // gets no extra full stop.
        if (!sentence.endsWith(QLatin1Char('.')) && !sentence.endsWith(QLatin1Char('!')) &&
            !sentence.endsWith(QLatin1Char('?')))
            text += QLatin1Char('.');
    }
    return text;
}

} // namespace ReportSpoken
