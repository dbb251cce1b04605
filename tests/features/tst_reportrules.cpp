/*
 * Checks the report page's rules with no widgets: how a stored week count becomes a clamped
 * starting offset, how stepping moves between zero and the oldest allowed week, the visual and
 * spoken names of a week, which theme a stored string selects, the export file name and the share
 * addresses. Each name_data slot supplies rows that QTest feeds to the slot of the same name.
 * Several tests build a WeeklyReport with no events for a fixed instant and zone, so the week
 * bounds come only from the offset and the calendar. The default locale is pinned first so month
 * names and numbers format the same on every host.
 */
#include "features/report/ReportShareLinks.h"
#include "features/report/ReportSpoken.h"
#include "features/report/ReportWeek.h"
#include "services/WeeklyReport.h"

#include <QUrlQuery>
#include <QtTest>
#include <climits>

using ItemList = QList<std::pair<QString, QString>>;

// The report page's rules without a display: the week it opens on and steps to, its label, the theme
// a stored text names, the export file name and the share pages' addresses.
class TestReportRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any test; without the fixed English (US) locale, month abbreviations in
    // labels and number formats in summaries would follow the host's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each name_data slot declares columns and rows; QTest runs the matching slot once per newRow,
    // with QFETCH reading that row's values.
    void initialOffset_data();
    void initialOffset();
    void steppingStaysBetweenTheLimits();
    void label_data();
    void label();
    void themeFromStored_data();
    void themeFromStored();
    void fileName_data();
    void fileName();
    void postUrl_data();
    void postUrl();
    void spokenWeek_data();
    void spokenWeek();
    void spokenSummary_data();
    void spokenSummary();
};

void TestReportRules::initialOffset_data()
{
    // The stored count is a positive number of weeks back, while the offset is the same distance
    // as a non-positive number, zero meaning the current week.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("offset");
    QTest::newRow("absent or zero") << 0 << 0;
    QTest::newRow("three weeks back") << 3 << -3;
    QTest::newRow("negative counts as none") << -2 << 0;
    // INT_MIN is included because negating it would overflow an int; the row shows it maps to zero
    // like any other negative count.
    QTest::newRow("most negative") << INT_MIN << 0;
    QTest::newRow("at the limit") << ReportWeek::maxWeeksBack << -ReportWeek::maxWeeksBack;
    // Counts above ReportWeek::maxWeeksBack are clamped to it, so the offset never goes below
    // -maxWeeksBack.
    QTest::newRow("absurd is clamped") << INT_MAX << -ReportWeek::maxWeeksBack;
}

void TestReportRules::initialOffset()
{
    QFETCH(int, stored);
    QFETCH(int, offset);
    QCOMPARE(ReportWeek::initialOffset(stored), offset);
    // Whatever the page opens on, the week it names is a real date.
    const QDateTime now(QDate(2026, 12, 2), QTime(12, 0), QTimeZone::utc());
    // With no events and no previous events, only the offset, the instant and the calendar decide
    // the interval, so this checks that even the clamped extreme offset yields a valid, non-empty
    // week.
    const WeeklyReport report = WeeklyReport::build({}, {}, offset, now, Calendar(QTimeZone::utc()));
    QVERIFY(report.interval.start.isValid());
    QVERIFY(report.interval.start < report.interval.end);
}

void TestReportRules::steppingStaysBetweenTheLimits()
{
    // stepBack moves one week older and stops at -maxWeeksBack; stepForward moves one week newer
    // and stops at zero, so the offset stays within [-maxWeeksBack, 0].
    QCOMPARE(ReportWeek::stepBack(0), -1);
    QCOMPARE(ReportWeek::stepBack(-7), -8);
    QCOMPARE(ReportWeek::stepBack(-ReportWeek::maxWeeksBack), -ReportWeek::maxWeeksBack);
    QCOMPARE(ReportWeek::stepForward(-8), -7);
    QCOMPARE(ReportWeek::stepForward(-1), 0);
    QCOMPARE(ReportWeek::stepForward(0), 0);
    // Forward stepping is possible from every offset below zero, the oldest limit included, and
    // from zero only it is not.
    QVERIFY(!ReportWeek::canStepForward(0));
    QVERIFY(ReportWeek::canStepForward(-1));
    QVERIFY(ReportWeek::canStepForward(-ReportWeek::maxWeeksBack));
}

void TestReportRules::label_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("label");
    // Offsets 0 and -1 get words; older weeks get an upper-case Monday-to-Sunday range joined by
    // an en dash.
    QTest::newRow("this week") << 0 << QStringLiteral("This week");
    QTest::newRow("last week") << -1 << QStringLiteral("Last week");
    QTest::newRow("two back") << -2 << QStringLiteral("FEB 17 \u2013 FEB 23");
    // Ten weeks back from the reference instant crosses into the previous year; the label carries
    // only month and day, so no year appears.
    QTest::newRow("across the year") << -10 << QStringLiteral("DEC 23 \u2013 DEC 29");
}

void TestReportRules::label()
{
    QFETCH(int, offset);
    QFETCH(QString, label);
    // An explicit zone for both the instant and the calendar keeps the computed weeks independent
    // of the host's own zone.
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2025, 3, 5), QTime(15, 0), zone);
    const WeeklyReport report = WeeklyReport::build({}, {}, offset, now, Calendar(zone));
    QCOMPARE(ReportWeek::label(offset, report), label);
}

void TestReportRules::themeFromStored_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<ReportTheme>("theme");
    // Nothing stored falls back to midnight; only the exact lower-case stored values select a
    // theme.
    QTest::newRow("nothing stored") << std::optional<QString>() << ReportTheme::midnight;
    QTest::newRow("receipt") << std::optional<QString>(QStringLiteral("receipt")) << ReportTheme::receipt;
    QTest::newRow("incident form") << std::optional<QString>(QStringLiteral("incident"))
                                   << ReportTheme::incident;
    QTest::newRow("blueprint") << std::optional<QString>(QStringLiteral("blueprint"))
                               << ReportTheme::blueprint;
    // The display title is not accepted as a stored value, and the next row shows matching is
    // case-sensitive.
    QTest::newRow("title, not raw value")
        << std::optional<QString>(QStringLiteral("Incident Form")) << ReportTheme::midnight;
    QTest::newRow("wrong case") << std::optional<QString>(QStringLiteral("Receipt")) << ReportTheme::midnight;
    // An empty but present string is handled like an unknown value; it ends at midnight just as
    // nothing stored does.
    QTest::newRow("empty") << std::optional<QString>(QString()) << ReportTheme::midnight;
    QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("vaporwave")) << ReportTheme::midnight;
}

void TestReportRules::themeFromStored()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(ReportTheme, theme);
    QCOMPARE(ReportWeek::themeFromStored(stored), theme);
}

void TestReportRules::fileName_data()
{
    // The zone travels as its IANA identifier so each row can build its own QTimeZone and
    // calendar.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("name");
    // Wednesday 2 December 2026, noon UTC: still Wednesday from UTC-11 to UTC+14.
    const QDateTime noon(QDate(2026, 12, 2), QTime(12, 0), QTimeZone::utc());
    // Every row at offset 0 must name the file after the Monday that begins the local week,
    // whatever the zone.
    const QString monday = QStringLiteral("grumblix-week-2026-11-30.png");
    QTest::newRow("UTC") << QByteArray("UTC") << noon << 0 << monday;
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << noon << 0 << monday;
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << noon << 0 << monday;
    QTest::newRow("Kiritimati") << QByteArray("Pacific/Kiritimati") << noon << 0 << monday;
    QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles") << noon << 0 << monday;
    QTest::newRow("Pago Pago") << QByteArray("Pacific/Pago_Pago") << noon << 0 << monday;
    // Offset -1 names the file after the Monday seven days earlier.
    QTest::newRow("week before") << QByteArray("Asia/Tokyo") << noon << -1
                                 << QStringLiteral("grumblix-week-2026-11-23.png");
    // Monday morning in Tokyo is still Sunday in UTC: the name follows the card's Monday.
    QTest::newRow("Monday east of UTC")
        << QByteArray("Asia/Tokyo") << QDateTime(QDate(2026, 11, 30), QTime(0, 30), QTimeZone("Asia/Tokyo"))
        << 0 << monday;
    // Sunday evening in Los Angeles is already Monday in UTC: still the week before locally.
    QTest::newRow("Sunday west of UTC")
        << QByteArray("America/Los_Angeles")
        << QDateTime(QDate(2026, 11, 29), QTime(20, 0), QTimeZone("America/Los_Angeles")) << 0
        << QStringLiteral("grumblix-week-2026-11-23.png");
}

void TestReportRules::fileName()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(int, offset);
    QFETCH(QString, name);
    const QTimeZone tz(zone);
    // An unknown zone id gives an invalid QTimeZone; failing here keeps that apart from a wrong
    // file name.
    QVERIFY(tz.isValid());
    const WeeklyReport report = WeeklyReport::build({}, {}, offset, now, Calendar(tz));
    QCOMPARE(ReportShareLinks::fileName(report), name);
}

void TestReportRules::postUrl_data()
{
    // Each row gives the page address without its query and the query items in the order they must
    // come back after decoding.
    QTest::addColumn<ReportShareLinks::Network>("network");
    QTest::addColumn<QString>("address");
    QTest::addColumn<ItemList>("items");
    QTest::newRow("X") << ReportShareLinks::Network::x << QStringLiteral("https://x.com/intent/post")
                       << ItemList{{QStringLiteral("text"), QStringLiteral("My week, in frustration.")},
                                   {QStringLiteral("url"), QStringLiteral("https://grumblix.app")}};
    // For LinkedIn the link travels inside the text item, after the message and one space, rather
    // than as an item of its own.
    QTest::newRow("LinkedIn") << ReportShareLinks::Network::linkedIn
                              << QStringLiteral("https://www.linkedin.com/feed/")
                              << ItemList{{QStringLiteral("shareActive"), QStringLiteral("true")},
                                          {QStringLiteral("text"),
                                           QStringLiteral("My week, in frustration. https://grumblix.app")}};
}

void TestReportRules::postUrl()
{
    QFETCH(ReportShareLinks::Network, network);
    QFETCH(QString, address);
    QFETCH(ItemList, items);
    const QUrl url = ReportShareLinks::postUrl(network);
    QVERIFY(url.isValid());
    // Comparing with the query removed checks scheme, host and path separately from the
    // parameters.
    QCOMPARE(url.adjusted(QUrl::RemoveQuery).toString(), address);
    // Read back from the encoded form a browser receives: the same items in the same order.
    const QUrl sent = QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode);
    // StrictMode makes fromEncoded reject malformed encodings, so a badly encoded address fails
    // here instead of being tolerated; the decoded list must match items one for one, in order.
    QCOMPARE(QUrlQuery(sent).queryItems(QUrl::FullyDecoded), items);
    // Blanks travel percent-encoded, never raw.
    QVERIFY(!url.toEncoded().contains(' '));
    // Both messages contain spaces, so at least one %20 must appear; an address that encoded
    // blanks some other way would fail this line.
    QVERIFY(url.toEncoded().contains("%20"));
}

void TestReportRules::spokenWeek_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("week");
    // Spoken names use lower-case words for the two newest weeks and title-case months for older
    // ones, unlike the capitals of the visual label.
    QTest::newRow("this week") << 0 << QStringLiteral("this week");
    QTest::newRow("last week") << -1 << QStringLiteral("last week");
    QTest::newRow("two back, not in capitals") << -2 << QStringLiteral("Feb 17 \u2013 Feb 23");
}

void TestReportRules::spokenWeek()
{
    QFETCH(int, offset);
    QFETCH(QString, week);
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2025, 3, 5), QTime(15, 0), zone);
    const WeeklyReport report = WeeklyReport::build({}, {}, offset, now, Calendar(zone));
    QCOMPARE(ReportSpoken::week(offset, report), week);
    // previewName puts the spoken week and the theme's title into one fixed sentence.
    QCOMPARE(ReportSpoken::previewName(offset, report, ReportTheme::incident),
             QStringLiteral("Report card of %1, Incident Form theme").arg(week));
}

void TestReportRules::spokenSummary_data()
{
    // Empty name and verdict leave the report's top items and verdict unset, so the summary stops
    // after the count and comparison.
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("previous");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("summary");
    // With no previous total the comparison clause is left out, and a count of one takes the
    // singular noun.
    QTest::newRow("an empty week") << 0 << 0 << QString() << QString() << QStringLiteral("0 incidents.");
    QTest::newRow("one, none the week before")
        << 1 << 0 << QString() << QString() << QStringLiteral("1 incident.");
    // The change is measured against the previous total: (5 - 10) / 10 = -50%, said as 50% fewer;
    // in a later row (12 - 10) / 10 = 20% more.
    QTest::newRow("fewer") << 5 << 10 << QString() << QString()
                           << QStringLiteral("5 incidents, 50% fewer than the week before.");
    QTest::newRow("as many") << 4 << 4 << QString() << QString()
                             << QStringLiteral("4 incidents, as many as the week before.");
    // The verdict's newline is spoken as a single space.
    QTest::newRow("every figure")
        << 12 << 10 << QStringLiteral("Meeting") << QStringLiteral("Bold strategy.\nAgain.")
        << QStringLiteral(
               "12 incidents, 20% more than the week before. Worst day: Tuesday, 5. Peak time: "
               "14:20. Top trigger: Meeting, 4. Top app: Meeting, 4. Verdict: Bold strategy. Again.");
    // The name goes into the sentence as literal text, so %1 and %2 inside it are not replaced by
    // any later arg call.
    QTest::newRow("a name that looks like a placeholder stays as it is")
        << 3 << 0 << QStringLiteral("%2 and %1") << QString()
        << QStringLiteral(
               "3 incidents. Worst day: Tuesday, 5. Peak time: 14:20. Top trigger: %2 and %1, 4. Top "
               "app: %2 and %1, 4.");
    // A name from a hand-edited store can be a megabyte long: the screen reader gets its start.
    const QString start = QString(200, QLatin1Char('x')) + QChar(0x2026);
    // The expected start is the name's first 200 characters and one ellipsis character, and arg
    // fills both %1 markers with that same cut start.
    QTest::newRow("a megabyte name") << 3 << 0 << QString(1'000'000, QLatin1Char('x')) << QString()
                                     << QStringLiteral(
                                            "3 incidents. Worst day: Tuesday, 5. Peak time: 14:20. "
                                            "Top trigger: %1, 4. Top app: %1, 4.")
                                            .arg(start);
}

void TestReportRules::spokenSummary()
{
    QFETCH(int, total);
    QFETCH(int, previous);
    QFETCH(QString, name);
    QFETCH(QString, verdict);
    QFETCH(QString, summary);
    // A default report with only the fields the summary reads; every other field keeps its
    // default.
    WeeklyReport report;
    report.total = total;
    report.previousTotal = previous;
    report.verdict = verdict;
    // Rows without a name leave worst day, peak time and top items unset, which is what drops
    // those clauses from the summary.
    if (!name.isEmpty()) {
        const QTimeZone zone("Europe/Berlin");
        // A Tuesday bucket with five incidents becomes "Worst day: Tuesday, 5".
        report.worstDay = DayBucket{QDateTime(QDate(2026, 12, 8), QTime(0, 0), zone), 5, false, false};
        report.peakTime = QStringLiteral("14:20");
        // Both top items carry the same display name and a count of four, which is why trigger and
        // app read alike in every expected summary.
        report.topTrigger = CountItem{QStringLiteral("t"), name, std::nullopt, std::nullopt, 4};
        report.topApp = CountItem{name, name, std::nullopt, std::nullopt, 4};
    }
    // The locale is passed explicitly, so the summary does not depend on the default set in
    // initTestCase.
    QCOMPARE(ReportSpoken::summary(report, QLocale(QLocale::English, QLocale::UnitedStates)), summary);
}

// QTEST_GUILESS_MAIN runs the tests with a core application only, since nothing here creates a
// widget.
QTEST_GUILESS_MAIN(TestReportRules)
#include "tst_reportrules.moc"
