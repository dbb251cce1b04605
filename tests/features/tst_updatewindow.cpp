/*
 * Drives an UpdateWindow through the states an UpdateService reaches by pointing the service at
 * feeds served from a LocalHttpServer. Each test checks the heading and detail from
 * describeUpdateState, which push buttons are visible, and how the window responds to clicks and
 * keys. init gives every test function a fresh temporary folder, a Prefs file inside it and a
 * listening server, and cleanup drops them in reverse order. makeService builds each service on
 * that Prefs, with downloads kept in the temporary folder. Because checks and downloads finish
 * through the event loop, states are awaited with QTRY_COMPARE rather than read at once.
 */
#include "features/update/UpdateWindow.h"
#include "features/update/UpdateWindowText.h"
#include "models/Prefs.h"
#include "services/UpdateService.h"
#include "support/LocalHttpServer.h"
#include "support/SigningKey.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// The update window in each state the service can reach, driven by a local feed.
class TestUpdateWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void withoutFeedPointsToThePackageManager();
    void newerVersionOffersDownloadWithNotes();
    void failedCheckSaysWhyAndOffersRetry();
    void upToDate();
    void attachedServiceGetsOneWindow();
    void verifiedDownloadIsReported();
    void keysWorkAsInADialog();

private:
    std::unique_ptr<UpdateService> makeService(const QUrl &feed);
    void snapshot(QWidget &window, const QString &name);
    static QStringList visibleButtons(QWidget &window);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<LocalHttpServer> m_http;
};

namespace {

// Reads the feed fixture and fills its @VERSION@ and @DOWNLOAD@ placeholders. The signature
// argument replaces every occurrence of the fixture's default signature text, so the default
// leaves the feed unchanged. A test that needs the download to verify passes SigningKey().sign of
// the payload instead.
QByteArray feedWith(const QString &version, const QUrl &download, const QByteArray &signature = "c2ln")
{
    QFile file(QStringLiteral(GRUMBLIX_SOURCE_DIR "/tests/services/fixtures/update-feed-notes.xml"));
    // qFatal ends the whole run, not just one test, since no feed-based test can proceed without
    // the fixture.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    QByteArray xml = file.readAll();
    xml.replace("@VERSION@", version.toUtf8());
    xml.replace("@DOWNLOAD@", download.toEncoded());
    xml.replace("c2ln", signature);
    return xml;
}

} // namespace

void TestUpdateWindow::initTestCase()
{
    // Runs once before the first test function, unlike init, which runs before each one.
    TestSupport::isolateFolders();
}

void TestUpdateWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prefs = std::make_unique<Prefs>(m_dir->filePath(QStringLiteral("Grumblix.conf")));
    m_http = std::make_unique<LocalHttpServer>();
    // QVERIFY here fails the current test function when the server cannot listen.
    QVERIFY(m_http->listen());
}

void TestUpdateWindow::cleanup()
{
    // Reset in the reverse order of creation, so the server and the Prefs go before the temporary
    // folder that holds the Prefs file.
    m_http.reset();
    m_prefs.reset();
    m_dir.reset();
}

std::unique_ptr<UpdateService> TestUpdateWindow::makeService(const QUrl &feed)
{
    // The public key comes from the same SigningKey the tests sign payloads with, so a signature
    // from SigningKey().sign matches this service's key.
    UpdateService::Config config{feed, SigningKey().publicBase64(), QStringLiteral(GRUMBLIX_VERSION),
                                 QStringLiteral(GRUMBLIX_BUILD_NUMBER), true};
    auto service = std::make_unique<UpdateService>(config, *m_prefs);
    // Downloads land inside the per-test temporary folder, so none of them outlives cleanup.
    service->setDownloadFolder(m_dir->filePath(QStringLiteral("Downloads")));
    // The opener does nothing with the path and reports success for any path, so a finished
    // download can be handed on without leaving the test.
    service->setOpener([](const QString &) { return true; });
    return service;
}

// Set GRUMBLIX_SNAPSHOT_DIR to keep a PNG of each state for a look.
void TestUpdateWindow::snapshot(QWidget &window, const QString &name)
{
    // With the variable unset or empty nothing is saved. Otherwise the grab goes to
    // <folder>/update-<name>.png, e.g. name "failed" gives update-failed.png. A failed save is not
    // checked.
    const QString folder = qEnvironmentVariable("GRUMBLIX_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(folder + QStringLiteral("/update-") + name + QStringLiteral(".png"));
}

// isVisibleTo(&window) asks whether a button would show when the window does, so this also works
// while the window is hidden. Sorting removes the layout order, e.g. {"Remind Me Later",
// "Download"} becomes {"Download", "Remind Me Later"}.
QStringList TestUpdateWindow::visibleButtons(QWidget &window)
{
    QStringList out;
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->isVisibleTo(&window))
            out << button->text();
    }
    out.sort();
    return out;
}

void TestUpdateWindow::withoutFeedPointsToThePackageManager()
{
    // With an empty feed URL, the window points the user to the package manager instead of
    // checking.
    auto service = makeService(QUrl());
    UpdateWindow window(*service);
    // The window stays hidden until the service starts a check; the check itself brings the window
    // up.
    QVERIFY(!window.isVisible());
    service->checkForUpdates();
    QVERIFY(window.isVisible());

    const UpdateWindowText text = describeUpdateState(*service);
    QCOMPARE(text.heading, QStringLiteral("Updates come from your package manager"));
    QVERIFY(text.detail.contains(UpdateService::versionString()));
    QVERIFY(text.detail.contains(QLatin1String("automatic checks are off")));
    QCOMPARE(visibleButtons(window), QStringList{QStringLiteral("OK")});
    // With no feed there is nothing to check automatically, so the window's check box is hidden.
    QVERIFY(!window.findChild<QCheckBox *>()->isVisibleTo(&window));
    snapshot(window, QStringLiteral("not-configured"));
}

void TestUpdateWindow::newerVersionOffersDownloadWithNotes()
{
    m_http->serve(QStringLiteral("/feed.xml"), feedWith(QStringLiteral("9.2.0"), m_http->url("/g.deb")));
    auto service = makeService(m_http->url(QStringLiteral("/feed.xml")));
    UpdateWindow window(*service);
    service->checkForUpdates();
    // Right after checkForUpdates the state is still Checking, because the reply only arrives
    // through the event loop, which the QTRY_COMPARE below spins.
    QCOMPARE(describeUpdateState(*service).heading, QStringLiteral("Checking for updates…"));
    QCOMPARE(visibleButtons(window), QStringList{QStringLiteral("Cancel")});
    snapshot(window, QStringLiteral("checking"));
    QTRY_COMPARE(service->state(), UpdateService::State::Available);

    const UpdateWindowText text = describeUpdateState(*service);
    QCOMPARE(text.heading, QStringLiteral("A new version of Grumblix is available!"));
    // feedWith sets only the version 9.2.0, so the build shown in parentheses comes from the
    // fixture file.
    QCOMPARE(text.detail,
             QStringLiteral("Grumblix 9.2.0 (40) is now available—you have %1. Would you like to "
                            "download it now?")
                 .arg(UpdateService::versionString()));
    QCOMPARE(visibleButtons(window),
             (QStringList{QStringLiteral("Download"), QStringLiteral("Remind Me Later")}));
    auto *notes = window.findChild<QTextBrowser *>();
    QVERIFY(notes->isVisibleTo(&window));
    // The notes are rendered as rich text: the list item's words show, but the raw <li> markup
    // does not.
    QVERIFY(notes->toPlainText().contains(QLatin1String("A louder thunk")));
    QVERIFY(!notes->toPlainText().contains(QLatin1String("<li>")));
    auto *automatic = window.findChild<QCheckBox *>();
    QVERIFY(automatic->isVisibleTo(&window));
    QVERIFY(automatic->isChecked());
    snapshot(window, QStringLiteral("available"));

    // The switch in the window is the service's setting.
    automatic->click();
    QVERIFY(!service->automaticallyChecks());
}

void TestUpdateWindow::failedCheckSaysWhyAndOffersRetry()
{
    // The check fails on the network rather than on the feed, so the service reaches Failed with a
    // non-empty reason, and the window shows that reason as its detail.
    auto service = makeService(LocalHttpServer::unreachableUrl(QStringLiteral("/feed.xml")));
    UpdateWindow window(*service);
    service->checkForUpdates();
    QTRY_COMPARE(service->state(), UpdateService::State::Failed);
    const UpdateWindowText text = describeUpdateState(*service);
    QCOMPARE(text.heading, QStringLiteral("Update check failed"));
    QCOMPARE(text.detail, service->errorText());
    QVERIFY(!text.detail.isEmpty());
    QCOMPARE(visibleButtons(window), (QStringList{QStringLiteral("OK"), QStringLiteral("Try Again")}));
    snapshot(window, QStringLiteral("failed"));
}

void TestUpdateWindow::upToDate()
{
    // The feed offers 0.1, which the test expects to be below the running version, so the check
    // ends UpToDate.
    m_http->serve(QStringLiteral("/feed.xml"), feedWith(QStringLiteral("0.1"), m_http->url("/g.deb")));
    auto service = makeService(m_http->url(QStringLiteral("/feed.xml")));
    UpdateWindow window(*service);
    service->checkForUpdates();
    QTRY_COMPARE(service->state(), UpdateService::State::UpToDate);
    QCOMPARE(describeUpdateState(*service).heading, QStringLiteral("You're up to date!"));
    QCOMPARE(visibleButtons(window), QStringList{QStringLiteral("OK")});
    QVERIFY(!window.findChild<QTextBrowser *>()->isVisibleTo(&window));
    snapshot(window, QStringLiteral("up-to-date"));
    // Clicks every button titled OK; the window must be hidden afterwards.
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("OK"))
            button->click();
    }
    QVERIFY(!window.isVisible());
}

void TestUpdateWindow::attachedServiceGetsOneWindow()
{
    auto service = makeService(QUrl());
    // Counts the top-level widgets that are UpdateWindows, since an attached window has no parent
    // the test could look under.
    auto windows = [] {
        int n = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            n += qobject_cast<UpdateWindow *>(widget) ? 1 : 0;
        return n;
    };
    QCOMPARE(windows(), 0);
    UpdateWindow::attach(*service);
    QCOMPARE(windows(), 0); // nothing is built before it is needed
    service->checkForUpdates();
    QCOMPARE(windows(), 1);
    // A second check reuses the window built by the first.
    service->checkForUpdates();
    QCOMPARE(windows(), 1);
    // Destroying the service takes its attached window with it. QTRY_COMPARE also allows the
    // window to go away later on the event loop rather than at once.
    service.reset();
    QTRY_COMPARE(windows(), 0);
}

void TestUpdateWindow::verifiedDownloadIsReported()
{
    // 200 KiB of one repeated byte. The feed carries its SigningKey signature, so the download
    // matches the key makeService installed.
    const QByteArray payload(200 * 1024, 'g');
    m_http->serve(QStringLiteral("/grumblix_9.2.0_amd64.deb"), payload);
    m_http->serve(QStringLiteral("/feed.xml"),
                  feedWith(QStringLiteral("9.2.0"), m_http->url(QStringLiteral("/grumblix_9.2.0_amd64.deb")),
                           SigningKey().sign(payload)));
    auto service = makeService(m_http->url(QStringLiteral("/feed.xml")));
    UpdateWindow window(*service);
    service->checkForUpdates();
    QTRY_COMPARE(service->state(), UpdateService::State::Available);
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Download"))
            button->click();
    }
    // Clicking Download switches the state to Downloading at once, before any bytes have arrived.
    QCOMPARE(service->state(), UpdateService::State::Downloading);
    QCOMPARE(visibleButtons(window), QStringList{QStringLiteral("Cancel")});
    snapshot(window, QStringLiteral("downloading"));
    QTRY_COMPARE(service->state(), UpdateService::State::Downloaded);
    const UpdateWindowText text = describeUpdateState(*service);
    QCOMPARE(text.heading, QStringLiteral("Grumblix 9.2.0 (40) is ready to install"));
    // The detail names the file by the last part of the download URL.
    QVERIFY(text.detail.contains(QLatin1String("grumblix_9.2.0_amd64.deb")));
    QVERIFY(text.detail.contains(QLatin1String("opened with your system's installer")));
    QCOMPARE(visibleButtons(window), (QStringList{QStringLiteral("Done"), QStringLiteral("Show in Folder")}));
    snapshot(window, QStringLiteral("downloaded"));
}

void TestUpdateWindow::keysWorkAsInADialog()
{
    m_http->serve(QStringLiteral("/feed.xml"), feedWith(QStringLiteral("9.2.0"), m_http->url("/g.deb")));
    auto service = makeService(m_http->url(QStringLiteral("/feed.xml")));
    UpdateWindow window(*service);
    // Key events go to QApplication::focusWidget, so the window must be active before any key is
    // sent.
    window.present();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *automatic = window.findChild<QCheckBox *>();
    // Sends each key to whichever widget holds focus at that moment, so the presses follow focus
    // as it moves.
    const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    const auto focusText = [] {
        // Gives an empty string when focus is not on a button.
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        return button ? button->text() : QString();
    };

    // Tab goes along the row of controls as it reads.
    automatic->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    // From the check box, Tab reaches Close first and then Check Now.
    QCOMPARE(focusText(), QStringLiteral("Close"));
    key(Qt::Key_Tab);
    QCOMPARE(focusText(), QStringLiteral("Check Now"));

    // Return is the focused button; from a control that does not take it, the primary one.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Return);
    QVERIFY(!window.isVisible());
    window.present();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    automatic->setFocus(Qt::TabFocusReason);
    const bool checks = automatic->isChecked();
    // Return on the check box must not toggle it. It goes to the primary button instead, which
    // here starts a check, as the Checking state shows.
    key(Qt::Key_Return);
    QCOMPARE(automatic->isChecked(), checks);
    QCOMPARE(service->state(), UpdateService::State::Checking);
    QTRY_COMPARE(service->state(), UpdateService::State::Available);

    // Escape closes it.
    key(Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
