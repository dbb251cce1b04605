// The history page over many incidents: the list worked out on another thread and shown only for
// the text and incidents it was asked for, new incidents put on top without a pass over the others,
// and the layout that grows on top equal to one laid out anew. The threshold for working elsewhere
// is lowered so that a handful of incidents takes the same road as a million.
#include "features/dashboard/DashboardView.h"
#include "features/dashboard/Sidebar.h"
#include "features/history/HistoryList.h"
#include "features/history/HistoryListLayout.h"
#include "features/history/HistoryQuery.h"
#include "features/history/HistoryView.h"
#include "models/Prefs.h"
#include "models/Store.h"
#include "support/ModelFixture.h"
#include "support/TestSupport.h"
#include "ui/EmptyHint.h"
#include "ui/PageHeader.h"
#include "ui/PageReadiness.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace TestSupport;

namespace {

const QTimeZone zone("Europe/Berlin");

// Every accessor of two layouts agrees, read through item() (the places as the list stands).
void compareLayouts(const HistoryListLayout &grown, const HistoryListLayout &built, qsizetype events)
{
    QCOMPARE(grown.itemCount(), built.itemCount());
    QCOMPARE(grown.height(), built.height());
    QCOMPARE(grown.rowCount(), built.rowCount());
    for (qsizetype i = 0; i < built.itemCount(); ++i) {
        QCOMPARE(grown.item(i), built.item(i));
        QCOMPARE(grown.rowOfItem(i), built.rowOfItem(i));
        const HistoryListLayout::Item item = built.item(i);
        QCOMPARE(grown.itemAt(item.y), built.itemAt(item.y));
        QCOMPARE(grown.itemAt(item.y + item.height - 0.5), built.itemAt(item.y + item.height - 0.5));
        for (const qreal scroll : {item.y, item.y + 5})
            QCOMPARE(grown.scrollToShow(i, scroll, 100), built.scrollToShow(i, scroll, 100));
    }
    for (qsizetype row = -1; row <= built.rowCount(); ++row)
        QCOMPARE(grown.itemOfRow(row), built.itemOfRow(row));
    for (qsizetype e = -1; e <= events; ++e)
        QCOMPARE(grown.itemOfEvent(e), built.itemOfEvent(e));
    for (qreal scroll = 0; scroll < built.height(); scroll += 7) {
        const auto a = grown.pinned(scroll), b = built.pinned(scroll);
        QCOMPARE(a.has_value(), b.has_value());
        if (a) {
            QCOMPARE(a->group, b->group);
            QCOMPARE(a->y, b->y);
        }
    }
    QCOMPARE(grown.sameItems(built), true);
}

// `count` incidents a little under two hours apart, oldest first: applications, triggers and notes
// in turn, so that every kind of search finds some.
QList<VorpEvent> incidents(int count, const QDateTime &newest)
{
    const QStringList apps{"Slack", "Terminal", "Zoom"};
    const QStringList keys{"meeting", "build", "bug"};
    QList<VorpEvent> list;
    for (int i = count - 1; i >= 0; --i) {
        VorpEvent e =
            VorpEvent::make(newest.addSecs(-qint64(i) * 6'700), apps[i % 3], apps[i % 3].toLower(),
                            i % 4 ? std::optional(keys[i % 3]) : std::nullopt,
                            i % 5 == 0 ? std::optional(QStringLiteral("standup ran long")) : std::nullopt,
                            EventSource::menuBar);
        e.id = count - i;
        list << e;
    }
    return list;
}

} // namespace

class TestHistoryScale : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void layoutGrownOnTopEqualsOneLaidOutAnew_data();
    void layoutGrownOnTopEqualsOneLaidOutAnew();
    void contentOverChunksEqualsTheRules_data();
    void contentOverChunksEqualsTheRules();
    void cancelledWorkGivesNothing();
    void searchShowsTheResultOfTheLatestText();
    void newIncidentsGoOnTopWithoutAPass_data();
    void newIncidentsGoOnTopWithoutAPass();
    void anEditThatMovesRowsIsWorkedOutAgain();
    void dashboardShowsThePageOnceItsListIsReady_data();
    void dashboardShowsThePageOnceItsListIsReady();

private:
    void openPage();
    // The ids the rules give for the page's filter and search, newest first.
    QList<qint64> expectedIds() const;

    std::unique_ptr<ModelFixture> m_fx;
    std::unique_ptr<QWidget> m_window;
    HistoryView *m_page = nullptr;
};

void TestHistoryScale::initTestCase()
{
    TestSupport::isolateFolders();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestHistoryScale::init()
{
    PageReadiness::setWorkElsewhereFrom(0);
    m_fx = std::make_unique<ModelFixture>();
    for (const VorpEvent &e : incidents(40, m_fx->now.addSecs(-600))) {
        VorpEvent fresh = e;
        fresh.id = 0;
        m_fx->model->store().insert(fresh);
    }
    m_fx->model->store().save();
}

void TestHistoryScale::cleanup()
{
    m_window.reset();
    m_page = nullptr;
    m_fx.reset();
    PageReadiness::setWorkElsewhereFrom(50'000);
}

void TestHistoryScale::openPage()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new HistoryView(*m_fx->model);
    layout->addWidget(m_page);
    m_window->resize(1100, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(!m_page->isWorking());
}

QList<qint64> TestHistoryScale::expectedIds() const
{
    const QList<VorpEvent> events = m_fx->model->allEvents().toList();
    QList<qint64> ids;
    for (const qsizetype i : HistoryFilter::filter(spanOf(events), m_fx->model->allTriggers(),
                                                   m_page->filter(), m_page->search()))
        ids << events.at(i).id;
    return ids;
}

void TestHistoryScale::layoutGrownOnTopEqualsOneLaidOutAnew_data()
{
    // The days (their incidents, newest first) laid out first, then the incidents added on top,
    // each on the first day shown or on a new one.
    QTest::addColumn<QList<QList<qsizetype>>>("days");
    QTest::addColumn<QList<bool>>("newDays");
    using Days = QList<QList<qsizetype>>;
    QTest::newRow("one more today") << Days{{2, 1}, {0}} << QList<bool>{false};
    QTest::newRow("a new day") << Days{{2, 1}, {0}} << QList<bool>{true};
    QTest::newRow("into an empty list") << Days{} << QList<bool>{true, false, false};
    QTest::newRow("first of an empty list, its day not marked new") << Days{} << QList<bool>{false, true};
    QTest::newRow("days and rows in turn")
        << Days{{3}, {2, 1, 0}} << QList<bool>{false, true, false, true, true, false, false};
}

void TestHistoryScale::layoutGrownOnTopEqualsOneLaidOutAnew()
{
    QFETCH(QList<QList<qsizetype>>, days);
    QFETCH(QList<bool>, newDays);
    // Rows of two heights, by the parity of the incident: as rows with and without a quote.
    const auto height = [](qsizetype event) { return event % 2 ? 53.0 : 41.5; };
    QList<DayGroup> groups;
    qsizetype events = 0;
    for (const QList<qsizetype> &day : days) {
        groups.append({QDate(2026, 12, 9).addDays(-groups.size()), {}, day});
        events += day.size();
    }
    HistoryListLayout grown(groups, events, 30, height);
    for (const bool newDay : newDays) {
        const qsizetype event = events++;
        grown.addNewest(event, height(event), newDay);
        if (newDay || groups.isEmpty())
            groups.prepend({groups.isEmpty() ? QDate(2026, 12, 10) : groups.first().date.addDays(1), {}, {}});
        groups.first().events.prepend(event);
    }
    compareLayouts(grown, HistoryListLayout(groups, events, 30, height), events);
}

void TestHistoryScale::contentOverChunksEqualsTheRules_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("narrowedFrom");
    QTest::newRow("everything") << "_all"
                                << ""
                                << "";
    QTest::newRow("a trigger") << "build"
                               << ""
                               << "";
    QTest::newRow("none") << "_none"
                          << ""
                          << "";
    QTest::newRow("an application") << "_all"
                                    << "sla"
                                    << "";
    QTest::newRow("a note, typed on") << "_all"
                                      << "standup"
                                      << "stand";
    QTest::newRow("across two fields") << "_all"
                                       << "zoom b"
                                       << "";
    QTest::newRow("a trigger's name, filtered") << "bug"
                                                << "bug"
                                                << "b";
    QTest::newRow("nothing found") << "_all"
                                   << "zzz"
                                   << "";
}

// Over a snapshot of several chunks (each part its own storage), the content is what the rules
// give over a plain list: the same incidents, days and places.
void TestHistoryScale::contentOverChunksEqualsTheRules()
{
    QFETCH(QString, filter);
    QFETCH(QString, search);
    QFETCH(QString, narrowedFrom);
    const QList<VorpEvent> plain = incidents(int(EventChunks::chunkCapacity) * 2 + 123, m_fx->now);
    EventChunks chunks;
    chunks.assign(plain);
    const QList<Trigger> triggers = m_fx->model->allTriggers();

    HistoryRequest request;
    request.events = chunks.snapshot();
    request.triggers = triggers;
    request.filter = filter;
    request.search = search;
    request.zone = zone.id();
    request.heights = {30, 40, 55};
    if (!narrowedFrom.isEmpty())
        request.within = HistoryFilter::filter(request.events, triggers, filter, narrowedFrom);
    const std::optional<HistoryContent> content = HistoryQuery::run(request);
    QVERIFY(content);

    const QList<qsizetype> filtered = HistoryFilter::filter(spanOf(plain), triggers, filter, search);
    QCOMPARE(content->filtered, filtered);
    const QList<DayGroup> groups = HistoryDays::group(spanOf(plain), filtered, Calendar(zone));
    QCOMPARE(content->groups.size(), groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g) {
        QCOMPARE(content->groups[g].date, groups[g].date);
        QCOMPARE(content->groups[g].day, groups[g].day);
        QCOMPARE(content->groups[g].events, groups[g].events);
    }
    const HistoryListLayout layout(groups, plain.size(), 30,
                                   [&](qsizetype e) { return request.heights.of(plain.at(e)); });
    compareLayouts(content->layout, layout, plain.size());
}

void TestHistoryScale::cancelledWorkGivesNothing()
{
    HistoryRequest request;
    request.events = m_fx->model->allEvents();
    request.triggers = m_fx->model->allTriggers();
    request.filter = HistoryFilter::all;
    request.zone = zone.id();
    const std::atomic_bool cancelled{true};
    QVERIFY(!HistoryQuery::run(request, &cancelled));
    QVERIFY(HistoryQuery::run(request));
}

// Keys typed faster than the list is worked out: what shows in the end is the latest text's result,
// and the result of an earlier text never shows once a later one has been typed.
void TestHistoryScale::searchShowsTheResultOfTheLatestText()
{
    openPage();
    QCOMPARE(m_page->list()->rowIds(), expectedIds());
    // What the list shows whenever it is drawn with nothing left to work out.
    QList<QList<qint64>> shown;
    struct Spy : QObject
    {
        HistoryView *page;
        QList<QList<qint64>> *shown;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !page->isWorking())
                *shown << page->list()->rowIds();
            return false;
        }
    } spy;
    spy.page = m_page;
    spy.shown = &shown;
    m_page->list()->viewport()->installEventFilter(&spy);
    const QStringList typed{"s", "st", "sta", "stan", "standup"};
    for (const QString &text : typed) {
        m_page->setSearch(text);
        QVERIFY(m_page->isWorking());
    }
    QTRY_VERIFY(!m_page->isWorking());
    const QList<qint64> expected = expectedIds();
    QVERIFY(!expected.isEmpty() && expected.size() < 40);
    QCOMPARE(m_page->list()->rowIds(), expected);
    QTRY_VERIFY(!shown.isEmpty());
    for (const QList<qint64> &rows : std::as_const(shown))
        QCOMPARE(rows, expected);

    // A text that finds nothing shows the hint, and clearing it all incidents again.
    m_page->setSearch(QStringLiteral("zzz"));
    QTRY_VERIFY(!m_page->isWorking());
    QVERIFY(m_page->showsEmptyHint());
    m_page->setSearch(QString());
    QTRY_VERIFY(!m_page->isWorking());
    QCOMPARE(m_page->list()->rowIds(), expectedIds());
}

void TestHistoryScale::newIncidentsGoOnTopWithoutAPass_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("listed");
    QTest::newRow("everything") << "_all"
                                << "" << true;
    QTest::newRow("a search it passes") << "_all"
                                        << "slack" << true;
    QTest::newRow("a search it fails") << "_all"
                                       << "zoom" << false;
    QTest::newRow("a trigger it lacks") << "bug"
                                        << "" << false;
}

void TestHistoryScale::newIncidentsGoOnTopWithoutAPass()
{
    QFETCH(QString, filter);
    QFETCH(QString, search);
    QFETCH(bool, listed);
    openPage();
    m_page->setFilter(filter);
    m_page->setSearch(search);
    QTRY_VERIFY(!m_page->isWorking());
    const quint64 generation = m_page->list()->generation();

    // One today (the newest shown day), one tomorrow (a day of its own on top).
    QList<qint64> logged;
    for (const int hours : {0, 24}) {
        m_fx->model->setClock([now = m_fx->now.addSecs(3600 * hours)] { return now; });
        logged << m_fx->model
                      ->log(EventSource::shortcut,
                            AppContext{QStringLiteral("Slack"), QStringLiteral("slack")})
                      .id;
        QTRY_COMPARE(m_page->header()->eyebrow(),
                     QStringLiteral("%1 incidents on file").arg(40 + logged.size()));
        // Put on top at once: nothing was worked out for it.
        QVERIFY(!m_page->isWorking());
    }
    QCOMPARE(m_page->list()->rowIds(), expectedIds());
    QCOMPARE(m_page->list()->rowIds().mid(0, 2) == (QList<qint64>{logged[1], logged[0]}), listed);
    QCOMPARE(m_page->list()->generation(), generation + (listed ? 2 : 0));
    if (listed) {
        QCOMPARE(m_page->grouped().first().events.size(), 1);
        QCOMPARE(m_page->grouped().first().date, Calendar(m_fx->zone).date(m_fx->now.addSecs(24 * 3600)));
    }

    // The same list as a page opened anew over the same incidents.
    HistoryView fresh(*m_fx->model);
    fresh.resize(m_page->size());
    fresh.setFilter(filter);
    fresh.setSearch(search);
    QTRY_VERIFY(!fresh.isWorking());
    QCOMPARE(m_page->list()->rowIds(), fresh.list()->rowIds());
    compareLayouts(m_page->list()->listLayout(), fresh.list()->listLayout(), m_fx->model->allEvents().size());
}

// A change that moves rows (an incident deleted, a note that gives a row its quote line) is worked
// out again, and what shows is what the rules give.
void TestHistoryScale::anEditThatMovesRowsIsWorkedOutAgain()
{
    openPage();
    const QList<qint64> before = m_page->list()->rowIds();
    m_fx->model->deleteEvent(*m_fx->model->store().event(before.at(3)));
    QTRY_COMPARE(m_page->list()->rowIds().size(), before.size() - 1);
    QTRY_VERIFY(!m_page->isWorking());
    QCOMPARE(m_page->list()->rowIds(), expectedIds());

    VorpEvent quiet = *m_fx->model->store().event(before.at(1));
    const int plain = m_page->list()->rowRect(quiet.id).height();
    quiet.note = QStringLiteral("now it has a quote");
    m_fx->model->store().update(quiet);
    QTRY_VERIFY(m_page->list()->rowRect(quiet.id).height() > plain);
    QTRY_VERIFY(!m_page->isWorking());
}

void TestHistoryScale::dashboardShowsThePageOnceItsListIsReady_data()
{
    QTest::addColumn<bool>("animated");
    QTest::newRow("from the sidebar") << true;
    QTest::newRow("from elsewhere") << false;
}

// The page comes on screen with its list: the fade's picture of it shows the rows (it is the live
// page's first frame), and where nothing fades the old page stays until the list is there.
void TestHistoryScale::dashboardShowsThePageOnceItsListIsReady()
{
    QFETCH(bool, animated);
    m_fx->prefs->setValue(PrefKey::hasOnboarded, true);
    DashboardView view(*m_fx->model);
    view.resize(1100, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(50);
    if (animated)
        QTest::mouseClick(view.sidebar()->items()[1], Qt::LeftButton);
    else
        m_fx->model->setDashboardTab(DashboardTab::history);
    auto *page = qobject_cast<HistoryView *>(view.page());
    QVERIFY(page);
    QVERIFY(page->isWorking());
    QVERIFY(view.isPageFading());
    QVERIFY(view.incomingPagePicture().isNull());
    if (animated) {
        QTRY_VERIFY(!view.incomingPagePicture().isNull());
        QVERIFY(!page->isWorking());
        QVERIFY(!page->list()->rowIds().isEmpty());
        const QImage incoming = view.incomingPagePicture().toImage();
        QTRY_VERIFY(!view.isPageFading());
        const QImage live = view.page()->parentWidget()->grab().toImage().convertToFormat(incoming.format());
        QCOMPARE(live.size(), incoming.size());
        qsizetype differing = 0;
        for (int y = 0; y < live.height(); ++y)
            for (int x = 0; x < live.width(); ++x)
                differing += live.pixel(x, y) != incoming.pixel(x, y);
        QVERIFY2(differing < live.width() * live.height() / 10'000, qPrintable(QString::number(differing)));
    } else {
        QTRY_VERIFY(!view.isPageFading());
        QVERIFY(!page->isWorking());
        QVERIFY(!page->list()->rowIds().isEmpty());
    }
}

QTEST_MAIN(TestHistoryScale)
#include "tst_historyscale.moc"
