/*
 * Tests the toast HUD that the shell shows for a logged event. The tests cover where the toast
 * appears and how long it stays, and how hovering or picking a trigger reschedules its hide. They
 * also check that it fades out, that it goes when its event is deleted, and that one window is
 * reused with fresh content. init builds a fresh ShellFixture and cleanup drops it, so no timer or
 * window carries over between tests. Folders are isolated once for the whole run.
 */
#include "features/toast/HUDView.h"
#include "shell/HUDController.h"
#include "support/ShellFixture.h"
#include "support/TestSupport.h"
#include "ui/TriggerGrid.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

using TestSupport::ShellFixture;

class HudTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> f;

    HUDController *hud() { return f->hud(); }
    // Logs a shortcut event through the fixture's model, using the app name for both AppContext
    // fields and "meeting" as the third argument. The stored event is returned so it can be handed
    // to show.
    VorpEvent logged(const QString &app)
    {
        return f->model->log(EventSource::shortcut, AppContext{app, app}, QStringLiteral("meeting"));
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::isolateFolders(); }
    void init() { f = std::make_unique<ShellFixture>(); }
    void cleanup() { f.reset(); }

    void showsAtTopCentreAndHidesAfterFourSeconds()
    {
        hud()->show(logged(QStringLiteral("Editor")));
        ToastWindow *window = hud()->window();
        QVERIFY(window && window->isVisible());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window->pos().y(), available.y() + 10);
        QCOMPARE(window->geometry().center().x(), available.center().x());
        // A plain show schedules the hide 4000 ms out.
        QCOMPARE(hud()->pendingHideInterval(), 4000);
        // The toast must appear without taking focus from the app the user is typing in.
        QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    }

    void interactionReschedulesTheHide()
    {
        hud()->show(logged(QStringLiteral("Editor")));
        // A pick shortens the pending hide to 900 ms. Hovering cancels the timer, and leaving
        // schedules it again at 1600 ms.
        hud()->chosen();
        QCOMPARE(hud()->pendingHideInterval(), 900);
        hud()->hover(true);
        QVERIFY(!hud()->isHidePending()); // held up while the pointer stays
        hud()->hover(false);
        QCOMPARE(hud()->pendingHideInterval(), 1600);
        // A new show replaces whatever was pending.
        hud()->show(logged(QStringLiteral("Editor")));
        QCOMPARE(hud()->pendingHideInterval(), 4000);
    }

    void pickHidesSoonWhereverThePointerGoes_data()
    {
        // Where the pointer ends up after the pick: filing shrinks the toast, so a pointer that
        // picked in the lower row is outside at once, and each of the window and its content
        // reports that leave.
        QTest::addColumn<bool>("leaves");
        QTest::newRow("stays over the toast") << false;
        QTest::newRow("left outside by the shrink") << true;
    }

    void pickHidesSoonWhereverThePointerGoes()
    {
        QFETCH(bool, leaves);
        hud()->show(f->model->log(EventSource::shortcut, AppContext{QStringLiteral("Editor"), {}}));
        ToastWindow *window = hud()->window();
        auto *view = window->findChild<HUDView *>();
        QVERIFY(view && view->triggerGrid());
        // The same enter event goes to both the window and its HUDView, because each of them
        // reports hover to the controller.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(window, &enter);
        QCoreApplication::sendEvent(view, &enter);
        QVERIFY(!hud()->isHidePending());

        // Picking the last trigger records its key on the newest event, as the next check shows.
        const QString key = view->triggerGrid()->triggers().last().key;
        view->choose(key);
        QCOMPARE(f->model->allEvents().last().triggerKey, std::optional<QString>(key));
        QCOMPARE(hud()->pendingHideInterval(), 900);
        if (leaves) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(view, &leave);
            QCoreApplication::sendEvent(window, &leave);
        }
        // The 900 ms from the pick stays whether or not leave events follow. A leave right after a
        // pick does not turn it into the 1600 ms of an ordinary visit.
        QCOMPARE(hud()->pendingHideInterval(), 900);
        QVERIFY(hud()->isHidePending());

        // Back in and out again is an ordinary visit: held, then the usual 1.6 s.
        QCoreApplication::sendEvent(window, &enter);
        QVERIFY(!hud()->isHidePending());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window, &leave);
        QCOMPARE(hud()->pendingHideInterval(), 1600);
    }

    void pointerOverTheWindowHoldsIt()
    {
        hud()->show(logged(QStringLiteral("Editor")));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(hud()->window(), &enter);
        QVERIFY(!hud()->isHidePending());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(hud()->window(), &leave);
        QCOMPARE(hud()->pendingHideInterval(), 1600);
    }

    void hidesAfterItsFade()
    {
        hud()->show(logged(QStringLiteral("Editor")));
        // An interval of 0 starts the fade at once. The 1000 ms wait covers the fade before the
        // window is hidden.
        hud()->scheduleHide(0);
        QTRY_VERIFY_WITH_TIMEOUT(!hud()->window()->isVisible(), 1000);
    }

    // Deleted, or taken back as the store would not take it: the toast of a gone incident goes.
    void goesWithItsIncident()
    {
        const VorpEvent kept = logged(QStringLiteral("Editor"));
        const VorpEvent shown = logged(QStringLiteral("Browser"));
        hud()->show(shown);
        // Deleting an event that is not shown leaves the toast and its 4000 ms timer as they were.
        f->model->deleteEvent(kept);
        QVERIFY(hud()->window()->isVisible());
        QCOMPARE(hud()->pendingHideInterval(), 4000);
        f->model->deleteEvent(shown);
        // Deleting the shown event cancels the timer and fades the toast out directly.
        QVERIFY(!hud()->isHidePending());
        QTRY_VERIFY_WITH_TIMEOUT(!hud()->window()->isVisible(), 1000);
    }

    void showDuringFadeOutKeepsTheWindowUp()
    {
        hud()->show(logged(QStringLiteral("Editor")));
        ToastWindow *window = hud()->window();
        hud()->scheduleHide(0);
        // At 80 ms the fade is still running. The 400 ms wait after the new show is longer than
        // any fade that could be left, so full opacity and visibility prove the show stopped it.
        QTest::qWait(80); // inside the 0.2 s fade-out
        hud()->show(logged(QStringLiteral("Browser")));
        QTest::qWait(400);
        QVERIFY(window->isVisible());
        QCOMPARE(hud()->window(), window); // one window, reused
        QCOMPARE(window->windowOpacity(), 1.0);
        QCOMPARE(hud()->pendingHideInterval(), 4000);
    }

    void contentFollowsTheNewIncident()
    {
        hud()->show(logged(QStringLiteral("Editor")));
        hud()->show(logged(QStringLiteral("Browser")));
        // Flushes deferred deletes so the replaced HUDView is gone. Without this the old "Editor"
        // view could still be among the children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList texts;
        for (HUDView *view : hud()->window()->findChildren<HUDView *>())
            texts << view->loggedText();
        QVERIFY2(texts.join(QLatin1Char('|')).contains(QLatin1String("Browser")),
                 qPrintable(texts.join('|')));
        QVERIFY(!texts.join(QLatin1Char('|')).contains(QLatin1String("Editor")));
    }
};

QTEST_MAIN(HudTest)
#include "tst_hud.moc"
