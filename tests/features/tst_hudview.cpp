/*
 * Drives the toast view against a model built by ModelFixture. Each test seeds an incident, builds
 * a HUDView on it and passes two callbacks, either of which may be empty: one runs after a pick
 * and the other gets hover reports. It then reads back the header, today's count, the trigger grid
 * or the filed chip. Picks are made by clicking tiles of the grid, and once the incident carries a
 * trigger key the view offers no grid, only the chip text. init makes a fresh fixture before each
 * test and cleanup drops it, so seeded incidents and hidden triggers do not carry over.
 */
#include "features/toast/HUDView.h"
#include "models/Store.h"
#include "support/ModelFixture.h"
#include "support/NoticeLog.h"
#include "support/TestSupport.h"
#include "ui/Theme.h"
#include "ui/TriggerGrid.h"

#include <QAbstractButton>
#include <QtTest>

using TestSupport::ModelFixture;

// The toast's header, its filing flow and its hover reports.
class TestHUDView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void headerNamesTheApplication_data();
    void headerNamesTheApplication();
    void countIncludesTheIncident();
    void incidentWithTriggerShowsFiledChip_data();
    void incidentWithTriggerShowsFiledChip();
    void pickFilesBeforeTellingTheOwner();
    void pickIsReadOut();
    void pickSwapsGridForChipInOneSpring();
    void hoverIsReported();
    void everyTriggerHiddenLeavesNoTiles();
    void renderLightAndDark();

private:
    // Created in init and reset in cleanup; each view is a local of its test, so it is destroyed
    // before the model it reads.
    std::unique_ptr<ModelFixture> m_f;
};

void TestHUDView::initTestCase()
{
    TestSupport::isolateFolders();
}

void TestHUDView::init()
{
    m_f = std::make_unique<ModelFixture>();
}

void TestHUDView::cleanup()
{
    m_f.reset();
}

void TestHUDView::headerNamesTheApplication_data()
{
    QTest::addColumn<QString>("name"); // empty = none
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("icon");
    // Only a row with a name gets the name in the header and an icon; a bundle id without a name
    // gives the same bare "Logged" and no icon as having neither.
    QTest::newRow("name and id") << "Terminal"
                                 << "org.gnome.Terminal"
                                 << "Logged in Terminal" << true;
    QTest::newRow("id without name") << ""
                                     << "org.gnome.Terminal"
                                     << "Logged" << false;
    QTest::newRow("neither") << ""
                             << ""
                             << "Logged" << false;
}

void TestHUDView::headerNamesTheApplication()
{
    QFETCH(QString, name);
    QFETCH(QString, bundle);
    QFETCH(QString, text);
    QFETCH(bool, icon);
    // Empty cells become nullopt, so these rows seed an incident with no app name or bundle rather
    // than an empty one.
    const VorpEvent event =
        m_f->seed(m_f->now, std::nullopt, name.isEmpty() ? std::nullopt : std::optional(name),
                  bundle.isEmpty() ? std::nullopt : std::optional(bundle));
    HUDView view(*m_f->model, event, {}, {});
    QCOMPARE(view.loggedText(), text);
    QCOMPARE(view.showsAppIcon(), icon);
}

void TestHUDView::countIncludesTheIncident()
{
    // This incident is from yesterday and must not count, so the view reads 1 for the incident it
    // shows, not 2.
    m_f->seed(m_f->now.addDays(-1));
    const VorpEvent event = m_f->model->log(EventSource::shortcut);
    HUDView view(*m_f->model, event, {}, {});
    QCOMPARE(view.todayCount(), 1);
    // A log made after the view exists raises the count, so todayCount is read from the store each
    // time, not fixed at construction.
    m_f->model->log(EventSource::shortcut);
    QCOMPARE(view.todayCount(), 2); // follows the store while shown
}

void TestHUDView::incidentWithTriggerShowsFiledChip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("known") << "meeting" << QStringLiteral("💬  Filed under Meeting ✓");
    // A key with no matching trigger still shows a chip, with a deleted-trigger emoji and name.
    QTest::newRow("deleted") << "gone" << QStringLiteral("🗑️  Filed under Deleted trigger ✓");
}

void TestHUDView::incidentWithTriggerShowsFiledChip()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    // The "known" row's text depends on the model's first trigger being "meeting".
    const Trigger meeting = m_f->model->allTriggers().first();
    QCOMPARE(meeting.key, QStringLiteral("meeting"));
    const VorpEvent event = m_f->seed(m_f->now, key);
    HUDView view(*m_f->model, event, {}, {});
    QCOMPARE(view.chosen(), std::optional<QString>(key));
    // An incident that is already filed opens straight on the chip, with no grid to pick from.
    QVERIFY(!view.triggerGrid());
    QCOMPARE(view.filedText(), text);
}

void TestHUDView::pickFilesBeforeTellingTheOwner()
{
    const VorpEvent event = m_f->seed(m_f->now);
    std::optional<QString> seenByOwner;
    int chosenCalls = 0;
    // The callback reads the store itself, so finding the picked key in seenByOwner shows that the
    // event was written before the owner was told.
    HUDView view(*m_f->model, event,
                 [&] {
                     ++chosenCalls;
                     seenByOwner = m_f->model->store().event(event.id)->triggerKey;
                 },
                 {});
    QVERIFY(view.triggerGrid());
    QVERIFY(!view.triggerGrid()->isNumbered());
    // Before a pick the chip text is empty.
    QCOMPARE(view.filedText(), QString());
    const Trigger third = view.triggerGrid()->triggers().at(2);
    view.triggerGrid()->tiles().at(2)->click();
    QCOMPARE(chosenCalls, 1);
    QCOMPARE(seenByOwner, std::optional<QString>(third.key));
    QCOMPARE(view.chosen(), std::optional<QString>(third.key));
    QVERIFY(!view.triggerGrid()); // the chip for good
    // The chip text is the emoji, two spaces, "Filed under", the name and a check mark; for a
    // trigger with emoji E and name N it reads "E  Filed under N ✓".
    QCOMPARE(view.filedText(),
             third.emoji + QStringLiteral("  Filed under ") + third.name + QStringLiteral(" ✓"));
}

void TestHUDView::pickIsReadOut()
{
    // The toast never takes the keyboard, so a reader hears the filing only as a notice.
    const VorpEvent event = m_f->seed(m_f->now);
    HUDView view(*m_f->model, event, {}, {});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    TestSupport::NoticeLog log;
    const Trigger second = view.triggerGrid()->triggers().at(1);
    view.triggerGrid()->tiles().at(1)->click();
    // The spoken notice drops the emoji and the check mark and ends in a period: "Filed under N."
    // for the second tile's trigger N.
    QCOMPARE(log.said(), QStringList{QStringLiteral("Filed under ") + second.name + QLatin1Char('.')});
}

void TestHUDView::pickSwapsGridForChipInOneSpring()
{
    const VorpEvent event = m_f->seed(m_f->now);
    HUDView view(*m_f->model, event, {}, {});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Measured before the click; the filing area's size hint must start the swap at exactly this
    // height.
    const int gridHeight = view.triggerGrid()->height();
    view.triggerGrid()->tiles().at(0)->click();
    // Filed at once; on screen the grid still stands, giving way.
    QVERIFY(!view.triggerGrid());
    QVERIFY(!view.filedText().isEmpty());
    QVERIFY(view.isSwapping());
    QCOMPARE(view.filingArea()->sizeHint().height(), gridHeight);
    // The toast shrinks through the spring, not in one step...
    QList<int> heights;
    // On each retry, QTRY samples the hint before it tests isSwapping, so heights collects one
    // height per step of the spring until it settles or 3000 ms pass.
    QTRY_VERIFY_WITH_TIMEOUT((heights << view.filingArea()->sizeHint().height(), !view.isSwapping()), 3000);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    // After sorting and removing duplicates, more than two distinct heights means at least one
    // value fell between the grid's height and the chip's.
    QVERIFY2(heights.size() > 2, "heights between the grid's and the chip's");
    // ...and ends as the chip alone.
    QCoreApplication::processEvents();
    const int chipHeight = view.filingArea()->sizeHint().height();
    QVERIFY(chipHeight < gridHeight);
    // QTRY is needed because the widget's real height follows its hint only after layout runs.
    QTRY_COMPARE(view.filingArea()->height(), chipHeight);
}

void TestHUDView::hoverIsReported()
{
    const VorpEvent event = m_f->seed(m_f->now);
    QList<bool> reports;
    HUDView view(*m_f->model, event, {}, [&](bool inside) { reports << inside; });
    // Enter and then Leave are sent directly, with no real pointer, and must give one report each,
    // in that order.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&view, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    QCOMPARE(reports, (QList<bool>{true, false}));
    QVERIFY(view.triggerGrid()); // nothing else changes
}

void TestHUDView::everyTriggerHiddenLeavesNoTiles()
{
    // Each Trigger is a copy, so every change has to go back through store().update to reach the
    // model.
    for (Trigger t : m_f->model->store().triggers()) {
        t.isHidden = true;
        m_f->model->store().update(t);
    }
    const VorpEvent event = m_f->seed(m_f->now);
    HUDView view(*m_f->model, event, {}, {});
    // With no visible trigger the grid still exists, empty, instead of giving way to the chip.
    QVERIFY(view.triggerGrid());
    QCOMPARE(view.triggerGrid()->tiles().size(), 0);
}

void TestHUDView::renderLightAndDark()
{
    // When this variable is set, each screenshot is also saved there; when it is unset, the test
    // only checks width and colour.
    const QString dir = qEnvironmentVariable("GRUMBLIX_GALLERY_DIR");
    m_f->seed(m_f->now.addSecs(-600));
    const VorpEvent open =
        m_f->seed(m_f->now, std::nullopt, QStringLiteral("Terminal"), QStringLiteral("org.gnome.Terminal"));
    const VorpEvent filed = m_f->seed(m_f->now, QStringLiteral("build"));
    // Four shots: the picker and the filed toast, each under a forced light scheme and a forced
    // dark one, with the scheme held by ScopedScheme for one pass of the loop.
    for (ColorScheme scheme : {ColorScheme::Light, ColorScheme::Dark}) {
        Theme::ScopedScheme forced(scheme);
        for (const VorpEvent &event : {open, filed}) {
            HUDView view(*m_f->model, event, {}, {});
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            // 6 + 14 + 340 + 14 + 10: the content, the card's padding and the outer room.
            QCOMPARE(view.width(), 384);
            const QImage shot = view.grab().toImage();
            // A point 7 px inside the left margin must show the card colour in both schemes.
            QCOMPARE(shot.pixelColor(6 + 7, 4 + 40).rgb(), QColor(Theme::card).rgb());
            if (!dir.isEmpty())
                shot.save(dir + QStringLiteral("/toast-%1-%2.png")
                                    .arg(event.triggerKey ? "filed" : "picker",
                                         scheme == ColorScheme::Light ? "light" : "dark"));
        }
    }
}

QTEST_MAIN(TestHUDView)
#include "tst_hudview.moc"
