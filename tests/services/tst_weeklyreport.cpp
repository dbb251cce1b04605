/*
 * Tests WeeklyReport::build. It takes events, triggers, a week offset from the current week, the
 * current time and a zone or Calendar. It returns seven day buckets, this week's and the previous
 * week's totals, the worst and calmest day, the peak time, trigger and app rankings, a verdict and
 * observations, and the range strings. weekOf fills the week of Monday 24 March 2025 in Berlin,
 * and dateOf turns an optional bucket into its Berlin date. initTestCase fixes the default locale
 * to US English because the expected texts depend on it. rangeText restores that locale after each
 * row.
 */
#include "services/Copy.h"
#include "services/WeeklyReport.h"
#include "support/IncidentFixtures.h"

#include <QtTest>

using Fixtures::at;
using Fixtures::incident;

namespace {

const QTimeZone berlin("Europe/Berlin");

// counts[i] incidents on day i of the week of Monday 24 March 2025 (Berlin springs forward on its
// Sunday), spread over the morning.
QList<VorpEvent> weekOf(const QList<int> &counts)
{
    QList<VorpEvent> events;
    for (int i = 0; i < counts.size(); ++i) {
        for (int n = 0; n < counts[i]; ++n)
            events << incident(at(berlin, 2025, 3, 24 + i, 9, n));
    }
    return events;
}

QDate dateOf(const std::optional<DayBucket> &bucket)
{
    // An empty bucket gives a null QDate, which is what the data rows give as "no such day".
    return bucket ? bucket->date.toTimeZone(berlin).date() : QDate();
}

} // namespace

class TestWeeklyReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void emptyPastWeek();
    void worstAndCalmestDays_data();
    void worstAndCalmestDays();
    void rankingsLeaveOutMissingTriggersAndApps();
    void changeAgainstThePreviousWeek();
    void rangeText_data();
    void rangeText();
    void weekWithoutMidnight();
    void storeSnapshotGivesTheSameReport_data();
    void storeSnapshotGivesTheSameReport();
};

void TestWeeklyReport::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestWeeklyReport::emptyPastWeek()
{
    const QList<VorpEvent> events{incident(at(berlin, 2025, 3, 24, 9)),
                                  incident(at(berlin, 2025, 3, 16, 22))};
    // Offset -1 from Wednesday 26 March reports 17 to 24 March, with the end exclusive. The
    // incident on the 24th belongs to the current week. The one on the 16th falls in the week
    // before the report, so previousTotal is 1.
    const WeeklyReport r = WeeklyReport::build(events, {}, -1, at(berlin, 2025, 3, 26, 14), berlin);
    QCOMPARE(r.interval.start, at(berlin, 2025, 3, 17));
    QCOMPARE(r.interval.end, at(berlin, 2025, 3, 24));
    QCOMPARE(r.total, 0);
    QCOMPARE(r.previousTotal, 1);
    QCOMPARE(r.days.size(), 7);
    QVERIFY(!r.worstDay);
    // With every day at zero there is no worst day, and the calmest tie goes to the earliest day,
    // Monday 17.
    QCOMPARE(dateOf(r.calmestDay), QDate(2025, 3, 17));
    QVERIFY(!r.peakTime);
    QVERIFY(r.triggers.isEmpty() && r.apps.isEmpty());
    QVERIFY(!r.topTrigger && !r.topApp);
    QCOMPARE(r.verdict, QStringLiteral("0 Grumblix moments. Suspicious."));
    QCOMPARE(r.observations,
             (QStringList{"0 Grumblix moments. Suspicious.", "Either you're on vacation, or you're lying."}));
    // From 1 to 0 is (0 - 1) / 1 = -100%.
    QCOMPARE(r.changePercent(), std::optional<int>(-100));
}

void TestWeeklyReport::worstAndCalmestDays_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("weekOffset");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QDate>("worst");
    QTest::addColumn<QDate>("calmest");
    const QDateTime monday = at(berlin, 2025, 3, 24, 18);
    const QDateTime wednesday = at(berlin, 2025, 3, 26, 18);
    const QDateTime thursday = at(berlin, 2025, 3, 27, 18);
    const QDateTime sunday = at(berlin, 2025, 3, 30, 18);
    const auto d = [](int day) { return QDate(2025, 3, day); };
    // Today can be the worst day but never the calmest. Future days are neither. So on a Monday
    // with logs only today there is no calmest day.
    QTest::newRow("Monday: only today") << monday << 0 << QList<int>{3} << d(24) << QDate();
    QTest::newRow("Monday, nothing yet") << monday << 0 << QList<int>{} << QDate() << QDate();
    // Thursday with {4, 0, 4, 9}: today's 9 is the worst, and Tuesday's 0 is the calmest past day.
    QTest::newRow("today is the worst") << thursday << 0 << QList<int>{4, 0, 4, 9} << d(27) << d(25);
    QTest::newRow("tie to the earlier day") << thursday << 0 << QList<int>{4, 6, 6, 0} << d(25) << d(24);
    QTest::newRow("Saturday worst, never calmest")
        << sunday << 0 << QList<int>{1, 1, 1, 1, 1, 5, 0} << d(29) << d(24);
    // Saturday and Sunday have 0 here, but the calmest day is Wednesday with 1, so weekend days
    // are not candidates.
    QTest::newRow("calmest past workday") << sunday << 0 << QList<int>{2, 3, 1, 3, 4, 0, 0} << d(28) << d(26);
    QTest::newRow("only days ahead (clock set back)")
        << wednesday << 0 << QList<int>{0, 0, 0, 2, 1} << QDate() << d(24);
    // Offset 1 from 19 March is the week of 24 March. Every day is still ahead, so there is
    // neither a worst nor a calmest day.
    QTest::newRow("a week ahead") << at(berlin, 2025, 3, 19, 12) << 1 << QList<int>{1, 2, 3} << QDate()
                                  << QDate();
}

void TestWeeklyReport::worstAndCalmestDays()
{
    QFETCH(QDateTime, now);
    QFETCH(int, weekOffset);
    QFETCH(QList<int>, counts);
    QFETCH(QDate, worst);
    QFETCH(QDate, calmest);
    const WeeklyReport r = WeeklyReport::build(weekOf(counts), {}, weekOffset, now, berlin);
    // The total counts the whole week, including days after now, as the "clock set back" row
    // shows.
    QCOMPARE(r.total, std::accumulate(counts.begin(), counts.end(), 0));
    QCOMPARE(dateOf(r.worstDay), worst);
    QCOMPARE(dateOf(r.calmestDay), calmest);
    QCOMPARE(r.days.size(), 7);
    QCOMPARE(r.days.first().date, at(berlin, 2025, 3, 24));
}

void TestWeeklyReport::rankingsLeaveOutMissingTriggersAndApps()
{
    const QList<Trigger> triggers{Trigger::make("build", "Build", "B", 0, true)};
    const QList<VorpEvent> events{
        incident(at(berlin, 2025, 3, 24, 16, 10), QString("build"), QString("Terminal")),
        incident(at(berlin, 2025, 3, 24, 16, 20)),
        incident(at(berlin, 2025, 3, 25, 16, 30), QString(""), std::nullopt, QString("org.example.term")),
        incident(at(berlin, 2025, 3, 25, 11, 0), QString("build"), QString("Terminal")),
        incident(at(berlin, 2025, 3, 12, 16, 0), QString("build"), QString("Elsewhere")),
    };
    // The 12 March incident is outside both this week and the previous week, so previousTotal is
    // 0. changePercent is then empty because there is nothing to compare against.
    const WeeklyReport r = WeeklyReport::build(events, triggers, 0, at(berlin, 2025, 3, 26, 14), berlin);
    QCOMPARE(r.total, 4);
    QCOMPARE(r.previousTotal, 0);
    QVERIFY(!r.changePercent());
    QCOMPARE(r.triggers.size(), 2);
    QCOMPARE(r.triggers[0].id, QStringLiteral("build"));
    QCOMPARE(r.triggers[0].count, 2);
    // An incident with no trigger is left out of the ranking. An empty key is kept and named
    // "Deleted trigger".
    QCOMPARE(r.triggers[1].id, QString(""));
    QCOMPARE(r.triggers[1].name, QStringLiteral("Deleted trigger"));
    // Only incidents that have an app name are ranked, so the Tuesday incident without one is left
    // out.
    QCOMPARE(r.apps, (QList<CountItem>{{"Terminal", "Terminal", std::nullopt, std::nullopt, 2}}));
    QCOMPARE(r.topTrigger, std::optional<CountItem>(r.triggers[0]));
    QCOMPARE(r.topApp, std::optional<CountItem>(r.apps[0]));
    // Incidents without a trigger or app still make the peak and the days.
    QCOMPARE(r.peakTime, std::optional<QString>("16:20"));
    QCOMPARE(r.days[0].count, 2);
    QCOMPARE(r.verdict, Copy::verdict(r));
    // The verdict holds a line break. Its observation form is the same text on one line.
    QCOMPARE(r.verdict, QStringLiteral("Case of the Mondays\nconfirmed."));
    QCOMPARE(r.observations,
             (QStringList{"Builds accounted for 50% of this week's suffering.",
                          "The 4pm \"quick call\" strikes again.", "Case of the Mondays confirmed."}));
}

void TestWeeklyReport::changeAgainstThePreviousWeek()
{
    QList<VorpEvent> events = weekOf({1});
    for (int i = 0; i < 8; ++i)
        events << incident(at(berlin, 2025, 3, 17 + i % 7, 10)); // the previous week, up to its Sunday
    // The last millisecond before Monday midnight still belongs to the previous week, making 9
    // there.
    events << incident(at(berlin, 2025, 3, 24).addMSecs(-1));
    const WeeklyReport r = WeeklyReport::build(events, {}, 0, at(berlin, 2025, 3, 26, 14), berlin);
    QCOMPARE(r.total, 1);
    QCOMPARE(r.previousTotal, 9);
    // From 9 to 1 is (1 - 9) / 9 = -88.9%, reported as -89.
    QCOMPARE(r.changePercent(), std::optional<int>(-89));
}

void TestWeeklyReport::rangeText_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Friday 2 January 2026 lies in the week from Monday 29 December to Sunday 4 January. Both
    // strings end on the Sunday, although the interval ends at the following midnight. rangeText
    // is upper case and rangeLabel is not.
    QTest::newRow("two months, two years") << at(berlin, 2026, 1, 2, 12) << english << "DEC 29 \u2013 JAN 4"
                                           << "Dec 29 \u2013 Jan 4";
    QTest::newRow("clocks change on the Sunday")
        << at(berlin, 2025, 3, 26, 12) << english << "MAR 24 \u2013 MAR 30"
        << "Mar 24 \u2013 Mar 30";
    // The script must reach the formatter: Serbian in Latin letters, not Cyrillic.
    QTest::newRow("script of the locale")
        << at(berlin, 2026, 1, 2, 12) << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia)
        << "29. DEC \u2013 4. JAN"
        << "29. dec \u2013 4. jan";
    QTest::newRow("German order") << at(berlin, 2025, 3, 26, 12) << QLocale(QLocale::German, QLocale::Germany)
                                  << "24. M\u00C4RZ \u2013 30. M\u00C4RZ"
                                  << "24. M\u00E4rz \u2013 30. M\u00E4rz";
}

void TestWeeklyReport::rangeText()
{
    QFETCH(QDateTime, now);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, label);
    // Both strings are formatted with the default locale. The locale is restored before comparing,
    // so a failing QCOMPARE, which returns at once, cannot leave it changed for later rows.
    QLocale::setDefault(locale);
    const WeeklyReport r = WeeklyReport::build({}, {}, 0, now, berlin);
    const QString rangeText = r.rangeText();
    const QString rangeLabel = WeeklyReport::rangeLabel(r.interval);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(rangeText, text);
    QCOMPARE(rangeLabel, label);
}

void TestWeeklyReport::weekWithoutMidnight()
{
    // São Paulo skipped from 00:00 to 01:00 on Sunday 4 November 2018.
    const QTimeZone zone("America/Sao_Paulo");
    const QList<VorpEvent> events{
        incident(at(zone, 2018, 11, 3, 23, 30)), incident(at(zone, 2018, 11, 4, 1, 5)),
        incident(at(zone, 2018, 11, 4, 1, 15)), incident(at(zone, 2018, 11, 5, 0, 0))};
    // The week runs Monday 29 October to Monday 5 November. The 5 November incident is in the next
    // week, so the total is 3.
    const WeeklyReport r = WeeklyReport::build(events, {}, 0, at(zone, 2018, 11, 4, 20), zone);
    QCOMPARE(r.interval.start, at(zone, 2018, 10, 29));
    // Seven days minus the hour Sunday lost.
    QCOMPARE(r.interval.durationSecs(), 167 * 3600);
    QCOMPARE(r.total, 3);
    // Sunday's bucket starts at 01:00 local (UTC-2), the first instant that exists on that day.
    QCOMPARE(r.days[6].date, QDateTime(QDate(2018, 11, 4), QTime(3, 0), Qt::UTC));
    QCOMPARE(r.days[5].count, 1);
    QCOMPARE(r.days[6].count, 2);
    QVERIFY(r.days[6].isToday);
    QCOMPARE(r.worstDay, std::optional<DayBucket>(r.days[6]));
    // Between Sunday's 01:05 and 01:15.
    QCOMPARE(r.peakTime, std::optional<QString>("01:10"));
    QCOMPARE(r.rangeText(), QStringLiteral("OCT 29 \u2013 NOV 4"));
}

void TestWeeklyReport::storeSnapshotGivesTheSameReport_data()
{
    QTest::addColumn<int>("weekOffset");
    QTest::newRow("this week") << 0;
    QTest::newRow("last week") << -1;
    QTest::newRow("a week with nothing before it") << -9;
    QTest::newRow("before everything") << -30;
}

// The store's time-ordered snapshot, whose weeks are found by search, gives the report a pass over
// a plain list gives, up to the edges of each week.
void TestWeeklyReport::storeSnapshotGivesTheSameReport()
{
    QFETCH(int, weekOffset);
    const QDateTime now = at(berlin, 2025, 3, 26, 14);
    QList<VorpEvent> events;
    const QStringList keys{"bug", "meeting", "build"};
    // Every 4th incident has no trigger and every 5th has no app, so both rankings see missing
    // values.
    for (int i = 0; i < 3000; ++i) {
        // About every 2 hours 20 back from now, oldest first, with one on each week's first and last
        // millisecond.
        VorpEvent e = incident(now.addSecs(-qint64(3000 - i) * 8'400),
                               i % 4 ? std::optional(keys[i % 3]) : std::nullopt);
        e.appName = i % 5 ? std::optional(QStringLiteral("Slack")) : std::nullopt;
        events << e;
    }
    const Calendar calendar(berlin);
    for (int w = -12; w <= 0; ++w) {
        const DateInterval week = calendar.weekInterval(now.addDays(7 * w));
        // Week intervals end exclusively, so end minus one millisecond is each week's last
        // instant.
        events << incident(week.start) << incident(week.end.addMSecs(-1));
    }
    // The edge incidents were appended after the rest, so a stable sort puts the whole list back
    // in time order.
    std::stable_sort(events.begin(), events.end(),
                     [](const VorpEvent &a, const VorpEvent &b) { return a.timestamp < b.timestamp; });
    EventChunks chunks;
    chunks.assign(events);
    QVERIFY(chunks.snapshot().isTimeOrdered());
    // A snapshot made straight from the list is not marked time ordered, even though it is sorted,
    // so build takes the plain pass for it.
    QVERIFY(!EventSnapshot(events).isTimeOrdered());

    const WeeklyReport searched = WeeklyReport::build(chunks.snapshot(), {}, weekOffset, now, calendar);
    const WeeklyReport passed = WeeklyReport::build(events, {}, weekOffset, now, calendar);
    QCOMPARE(searched.total, passed.total);
    QCOMPARE(searched.previousTotal, passed.previousTotal);
    QCOMPARE(searched.days, passed.days);
    QCOMPARE(searched.triggers, passed.triggers);
    QCOMPARE(searched.apps, passed.apps);
    QCOMPARE(searched.peakTime, passed.peakTime);
    QCOMPARE(searched.verdict, passed.verdict);
    QCOMPARE(searched.observations, passed.observations);
    // For nearby weeks this makes sure the two reports agree on real data and not just on an empty
    // week.
    if (weekOffset > -20)
        QVERIFY(passed.total > 0);
}

QTEST_GUILESS_MAIN(TestWeeklyReport)
#include "tst_weeklyreport.moc"
