#pragma once

#include "features/report/ReportTheme.h"

#include <QLocale>
#include <QString>

struct WeeklyReport;

// What a screen reader is told of the report page where the page only draws: the shown week in
// words, and the preview card named for what it shows with its figures as sentences.
namespace ReportSpoken {

// "this week", "last week", else the week's days as "Dec 29 – Jan 4".
QString week(int offset, const WeeklyReport &report);

// "Report card of this week, Midnight theme".
QString previewName(int offset, const WeeklyReport &report, ReportTheme theme);

// The card's figures: "12 incidents, 20% more than the week before. Worst day: Tuesday, 5. Peak
// time: 14:20. Top trigger: Meetings, 4. Top app: Firefox, 5. Verdict: …". A figure the week has
// not got is left out.
QString summary(const WeeklyReport &report, const QLocale &locale);

} // namespace ReportSpoken
