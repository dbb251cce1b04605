/*
 * Drives the report page offscreen against a real model and store: stepping weeks, choosing themes
 * through chips and the keyboard, the report refreshing as events are logged, and each way the
 * image leaves the page (clipboard, share links, saved PNG, file-manager folder). init builds a
 * fresh ModelFixture and cleanup drops it, so prefs and stored events never carry over between
 * tests. page() wires a ReportView to an opener and a save-path asker that record into m_opened
 * and m_asked and return m_answer, so no browser or dialog appears. Timers named as resets are
 * looked up by name and forced to run, so tests need not wait out real intervals.
 */
#include "app/AppModel.h"
#include "app/AppNotifications.h"
#include "features/dashboard/DashboardView.h"
#include "features/report/ReportCard.h"
#include "features/report/ReportFieldNotes.h"
#include "features/report/ReportFiles.h"
#include "features/report/ReportPreview.h"
#include "features/report/ReportSpoken.h"
#include "features/report/ReportThemeChip.h"
#include "features/report/ReportView.h"
#include "models/Prefs.h"
#include "models/Store.h"
#include "services/NotificationService.h"
#include "support/FakeNotifier.h"
#include "support/FocusPixels.h"
#include "support/ModelFixture.h"
#include "support/TestSupport.h"
#include "support/WriteStandIns.h"
#include "ui/ChunkyButton.h"
#include "ui/FocusRing.h"
#include "ui/OverlayCenter.h"
#include "ui/PageHeader.h"
#include "ui/Paint.h"
#include "ui/SpringAnimator.h"
#include "ui/ThemedLabel.h"

#include <QAccessible>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace TestSupport;

namespace {

// Sends the key to whichever widget has focus at that moment, so a run of calls follows focus as
// it moves.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The accessibility interface for the widget, used to check the roles, names and descriptions a
// screen reader would get.
QAccessibleInterface *accessible(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

// The report page offscreen over a real store: week steps, themes, the live report, and every way
// the image leaves the page.
class TestReportView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // init and cleanup wrap every test, so each test body sees a new fixture with empty recording
    // lists.
    void initTestCase();
    void init();
    void cleanup();

    void weekButtons();
    void opensWeeksBack_data();
    void opensWeeksBack();
    void themeChipsAndStoredTheme();
    void chipTitlesShrinkBeforeTheyAreCut();
    void chipLooks_data();
    void chipLooks();
    void logWhileOpenUpdatesEverything();
    void copiedLastsPerClick();
    void postCopiesOpensAndHints_data();
    void postCopiesOpensAndHints();
    void exportWritesTheChosenFile();
    void exportFailureIsSaidAndKeepsTheOldFile();
    void exportToAFullDiskSaysTheSystemsReason();
    void showInFileManagerWritesPrivately();
    void showInFileManagerWritesOffTheMainThread();
    void showInFileManagerSaysWhyItCouldNotWrite();
    void shareMenuInTheDashboard();
    void otherPlacesOpenThePage();
    void fieldNoteOfAMegabyteNameShowsItsStart();
    void themeChipsAreOneTabStopWithArrowsInside();
    void weekStepsKeepTheKeyboardAndSayTheWeek();
    void previewIsAPictureOfTheShownReport();
    void shareMenuByTheKeyboard();

private:
    // Builds a shown 1100 by 800 page whose URL opener and save-path asker record into this object
    // instead of reaching the system.
    std::unique_ptr<ReportView> page();
    // The page's pending resets named `name`, soonest first.
    static QList<QTimer *> resets(QObject *page, const QString &name);
    // Lets one reset run now.
    static void fire(QTimer *timer);

    // Wednesday 9 December 2026: this week starts on 7 December.
    std::unique_ptr<ModelFixture> m_fixture;
    // Borrowed from m_fixture; valid only between init and cleanup.
    AppModel *m_model = nullptr;
    // Borrowed from m_fixture like m_model, and destroyed with it.
    Prefs *m_prefs = nullptr;
    // Every URL the page asked to open, in call order.
    QList<QUrl> m_opened;
    // Each suggested path the page passed to the save-path asker.
    QStringList m_asked;
    // What the asker returns; an empty string is how the asker reports a cancelled save.
    QString m_answer;
};

void TestReportView::initTestCase()
{
    TestSupport::isolateFolders();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Turns the page's spring animations off so sizes and positions are final when they are
    // checked.
    SpringAnimator::setAnimationsEnabled(false);
}

void TestReportView::init()
{
    // A fresh fixture per test; the model and prefs pointers below point into it.
    m_fixture = std::make_unique<ModelFixture>();
    m_model = m_fixture->model.get();
    m_prefs = m_fixture->prefs.get();
    // The recording lists are cleared so each test sees only its own calls.
    m_opened.clear();
    m_asked.clear();
    m_answer.clear();
}

void TestReportView::cleanup()
{
    // Destroying the fixture destroys model and prefs, so m_model and m_prefs must not be used
    // again until the next init.
    m_fixture.reset();
}

std::unique_ptr<ReportView> TestReportView::page()
{
    auto view = std::make_unique<ReportView>(*m_model);
    // Returning true reports the open as successful.
    view->setUrlOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    // Returning m_answer lets each test pick a target path or, with an empty string, a cancel.
    view->setSavePathAsker([this](QWidget *, const QString &suggested) {
        m_asked << suggested;
        return m_answer;
    });
    view->resize(1100, 800);
    view->show();
    return view;
}

QList<QTimer *> TestReportView::resets(QObject *page, const QString &name)
{
    // Only active timers count, so resets that have already run or were stopped are left out.
    QList<QTimer *> timers;
    for (QTimer *t : page->findChildren<QTimer *>(name))
        if (t->isActive())
            timers << t;
    // Sorting by remainingTime puts the reset due first at index 0.
    std::sort(timers.begin(), timers.end(),
              [](QTimer *a, QTimer *b) { return a->remainingTime() < b->remainingTime(); });
    return timers;
}

void TestReportView::fire(QTimer *timer)
{
    // Restarting with no interval makes it run on the next turn of the event loop.
    // A reset removes its timer once it has run.
    QPointer<QTimer> guard(timer);
    timer->setInterval(0);
    // QTRY_VERIFY turns the event loop until the timer has been deleted (the QPointer is null) or
    // has stopped, within QTest's default timeout.
    QTRY_VERIFY(!guard || !guard->isActive());
}

void TestReportView::weekButtons()
{
    auto view = page();
    // A new page opens on offset 0, where the next button is disabled and a click on it changes
    // nothing.
    QCOMPARE(view->weekOffset(), 0);
    QCOMPARE(view->weekLabel(), QStringLiteral("This week"));
    QVERIFY(!view->nextButton()->isEnabled());
    QTest::mouseClick(view->nextButton(), Qt::LeftButton);
    QCOMPARE(view->weekOffset(), 0);

    QTest::mouseClick(view->previousButton(), Qt::LeftButton);
    QCOMPARE(view->weekLabel(), QStringLiteral("Last week"));
    QVERIFY(view->nextButton()->isEnabled());
    // Offset -1 starts at local midnight on the previous Monday in the fixture's zone.
    QCOMPARE(view->report().interval.start, QDateTime(QDate(2026, 11, 30), QTime(0, 0), m_fixture->zone));

    QTest::mouseClick(view->previousButton(), Qt::LeftButton);
    QCOMPARE(view->weekLabel(), QStringLiteral("NOV 23 \u2013 NOV 29"));
    // The preview shows the same week as the label.
    QCOMPARE(view->preview()->card()->report().interval, view->report().interval);

    // However far back, the previous button keeps working.
    for (int i = 0; i < 60; ++i)
        QTest::mouseClick(view->previousButton(), Qt::LeftButton);
    // Sixty clicks after two earlier ones reach -62, so the page allows at least that many weeks
    // back.
    QCOMPARE(view->weekOffset(), -62);
    QVERIFY(view->previousButton()->isEnabled());

    // Sixty-two clicks forward return exactly to zero: each step is one week in both directions.
    for (int i = 0; i < 62; ++i)
        QTest::mouseClick(view->nextButton(), Qt::LeftButton);
    QCOMPARE(view->weekOffset(), 0);
    QCOMPARE(view->weekLabel(), QStringLiteral("This week"));
    QVERIFY(!view->nextButton()->isEnabled());
}

void TestReportView::opensWeeksBack_data()
{
    // A QVariant column lets a row store a non-number, which the page must treat as nothing
    // stored.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("label");
    QTest::newRow("three back") << QVariant(3) << -3 << QStringLiteral("NOV 16 \u2013 NOV 22");
    QTest::newRow("negative") << QVariant(-2) << 0 << QStringLiteral("This week");
    QTest::newRow("not a number") << QVariant(QStringLiteral("lots")) << 0 << QStringLiteral("This week");
    // Two billion weeks is clamped to 52,000 weeks back; the label's exact range is not checked,
    // only that it is a range with an en dash.
    QTest::newRow("absurd") << QVariant(2'000'000'000) << -52'000 << QString();
}

void TestReportView::opensWeeksBack()
{
    QFETCH(QVariant, stored);
    QFETCH(int, offset);
    QFETCH(QString, label);
    // The value is stored before the page is built, and the page's opening offset is checked
    // against it.
    m_prefs->setValue(PrefKey::reportWeeksBack, stored);
    auto view = page();
    QCOMPARE(view->weekOffset(), offset);
    QVERIFY(view->report().interval.start.isValid());
    if (!label.isEmpty())
        QCOMPARE(view->weekLabel(), label);
    else
        QVERIFY(view->weekLabel().contains(QStringLiteral(" \u2013 ")));
    // Stepping from there still works and the page never writes the key.
    QTest::mouseClick(view->previousButton(), Qt::LeftButton);
    QVERIFY(view->report().interval.start.isValid());
    // The stored value stays as it was, even the invalid ones, after opening and stepping.
    QCOMPARE(m_prefs->value(PrefKey::reportWeeksBack), stored);
}

void TestReportView::themeChipsAndStoredTheme()
{
    // An unknown stored theme name makes the page show midnight.
    m_prefs->setReportTheme(QStringLiteral("vaporwave"));
    auto view = page();
    QCOMPARE(view->theme(), ReportTheme::midnight);
    // Eight chips, one per theme.
    QCOMPARE(view->chips().size(), 8);
    auto selected = [&] {
        QStringList names;
        for (ReportThemeChip *chip : view->chips())
            if (chip->isSelected())
                names << chip->objectName();
        return names;
    };
    QCOMPARE(selected(), QStringList{QStringLiteral("midnight")});
    // Showing the fallback does not rewrite what is stored.
    QCOMPARE(m_prefs->reportTheme(), std::optional<QString>(QStringLiteral("vaporwave")));

    // Two rows of four, in the themes' order.
    const QList<ReportThemeChip *> &chips = view->chips();
    // Chips 0 to 3 share one row; chip 4 starts a lower row at the same x as chip 0.
    QCOMPARE(chips[0]->y(), chips[3]->y());
    QVERIFY(chips[4]->y() > chips[3]->y());
    QCOMPARE(chips[4]->x(), chips[0]->x());
    // Index 7 holds the Incident Form chip; index 3, clicked below, is receipt.
    QCOMPARE(chips[7]->text(), QStringLiteral("Incident Form"));

    // One click selects that chip alone, stores its raw value, and updates both the preview card
    // and the card used for images.
    QTest::mouseClick(chips[3], Qt::LeftButton);
    QCOMPARE(view->theme(), ReportTheme::receipt);
    QCOMPARE(selected(), QStringList{QStringLiteral("receipt")});
    QCOMPARE(m_prefs->reportTheme(), std::optional<QString>(QStringLiteral("receipt")));
    QCOMPARE(view->preview()->card()->theme(), ReportTheme::receipt);
    QCOMPARE(view->card().theme(), ReportTheme::receipt);

    // The choice outlives the page.
    view.reset();
    // A page built after the first is destroyed must read the theme back from prefs.
    auto again = page();
    QCOMPARE(again->theme(), ReportTheme::receipt);
    QCOMPARE(again->preview()->card()->theme(), ReportTheme::receipt);
}

void TestReportView::chipTitlesShrinkBeforeTheyAreCut()
{
    auto view = page();
    ReportThemeChip *incident = view->chips()[7];
    const qreal natural = incident->sizeHint().width();
    // titleSize takes an available width: at or above the natural width it gives the full font
    // size, below it scales down, and it stops at kFontSize * kMinimumScale.
    QCOMPARE(incident->titleSize(natural + 20), ReportThemeChip::kFontSize);
    // 85% of the natural width gives a size strictly between that floor and the full size.
    const qreal squeezed = incident->titleSize(natural * 0.85);
    QVERIFY(squeezed < ReportThemeChip::kFontSize);
    QVERIFY(squeezed > ReportThemeChip::kFontSize * ReportThemeChip::kMinimumScale);
    // Twenty units is far too narrow, so the result is exactly the floor.
    QCOMPARE(incident->titleSize(20), ReportThemeChip::kFontSize * ReportThemeChip::kMinimumScale);
    // In a narrow page every chip stays one 30-high line.
    view->resize(900, 700);
    // QTRY_COMPARE waits for the layout that follows the resize.
    QTRY_COMPARE(incident->height(), ReportThemeChip::kHeight);
}

void TestReportView::chipLooks_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<qreal>("borderOpacity");
    // Fill and border opacity per state: selection wins over hover, and only the plain chip draws
    // its border at half strength.
    QTest::newRow("plain") << false << false << QColor(Theme::card) << 0.5;
    QTest::newRow("hovered") << false << true << QColor(Theme::well) << 1.0;
    QTest::newRow("selected") << true << false << QColor(Theme::ink) << 1.0;
    QTest::newRow("selected and hovered") << true << true << QColor(Theme::ink) << 1.0;
}

void TestReportView::chipLooks()
{
    QFETCH(bool, selected);
    QFETCH(bool, hovered);
    QFETCH(QColor, fill);
    QFETCH(qreal, borderOpacity);
    QWidget window;
    window.resize(200, 60);
    auto *chip = new ReportThemeChip(ReportTheme::paper, &window);
    chip->setGeometry(10, 10, 90, ReportThemeChip::kHeight);
    chip->setSelected(selected);
    window.show();
    if (hovered) {
        // Sending the enter event directly sets the hover state without moving a real cursor.
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(chip, &enter);
        QVERIFY(chip->isHovering());
    }
    // Rendering over white lets the border's partial opacity be compared with a blend against
    // white.
    QImage image(chip->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    chip->render(&image);
    // Inside the border, away from the title.
    QCOMPARE(image.pixelColor(4, chip->height() / 2).rgb(), fill.rgb());
    // On the 1.2 border of the left edge, over white.
    const QColor border = Paint::mix(Qt::white, QColor(Theme::stroke), borderOpacity);
    const QColor edge = image.pixelColor(0, chip->height() / 2);
    QVERIFY2(qAbs(edge.red() - border.red()) < 40, qPrintable(edge.name()));
}

void TestReportView::logWhileOpenUpdatesEverything()
{
    auto view = page();
    // With no events, the page's report and the preview's both count zero.
    QCOMPARE(view->report().total, 0);
    QCOMPARE(view->preview()->card()->report().total, 0);
    // An empty week has its own notes ("Suspicious.").
    QCOMPARE(view->fieldNotes()->isHidden(), view->report().observations.isEmpty());
    // The notes widget is hidden exactly when the report has no observations and otherwise shows
    // them unchanged.
    QCOMPARE(view->fieldNotes()->lines(), view->report().observations);
    const QStringList quiet = view->report().observations;

    // Twelve logs go through the model; the page must refresh by itself, which QTRY_COMPARE waits
    // for.
    for (int i = 0; i < 12; ++i)
        m_model->log(EventSource::menuBar);
    QTRY_COMPARE(view->report().total, 12);
    // One report for everything on the page.
    QCOMPARE(view->preview()->card()->report().total, 12);
    QCOMPARE(view->card().report().total, 12);
    QVERIFY(view->report().observations != quiet);
    QCOMPARE(view->fieldNotes()->isHidden(), view->report().observations.isEmpty());
    QCOMPARE(view->fieldNotes()->lines(), view->report().observations);

    // A log from an earlier week changes that week only.
    QTest::mouseClick(view->previousButton(), Qt::LeftButton);
    // Last week counts zero, since the twelve logs fall in this week.
    QCOMPARE(view->report().total, 0);
    // An event inside last week must refresh the week on show without stepping.
    m_fixture->seed(QDateTime(QDate(2026, 12, 1), QTime(10, 0), m_fixture->zone));
    QTRY_COMPARE(view->report().total, 1);
    QCOMPARE(view->weekLabel(), QStringLiteral("Last week"));
}

void TestReportView::copiedLastsPerClick()
{
    auto view = page();
    // The clipboard starts with text, so an image found there later must come from the copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    QCOMPARE(view->copyButton()->text(), QStringLiteral("Copy image"));

    QTest::mouseClick(view->copyButton(), Qt::LeftButton);
    QVERIFY(view->isCopied());
    QCOMPARE(view->copyButton()->text(), QStringLiteral("Copied!"));
    QCOMPARE(view->copyButton()->symbol(), QStringLiteral("checkmark"));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasImage());
    QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), view->image().size());
    // Besides the image, the clipboard holds a PNG encoding under image/png, recognised by the PNG
    // signature.
    QVERIFY(data->data(QStringLiteral("image/png")).startsWith("\x89PNG"));

    // Each copy starts its own reset timer named copiedReset, 1500 ms long.
    QList<QTimer *> pending = resets(view.get(), QStringLiteral("copiedReset"));
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending[0]->interval(), 1500);

    // A second click schedules its own reset; the first is not cancelled, so the label returns
    // when the first one runs out.
    QTest::mouseClick(view->copyButton(), Qt::LeftButton);
    pending = resets(view.get(), QStringLiteral("copiedReset"));
    QCOMPARE(pending.size(), 2);
    // Running the earlier reset clears the copied state even though the second is still pending.
    fire(pending[0]);
    QVERIFY(!view->isCopied());
    QCOMPARE(view->copyButton()->text(), QStringLiteral("Copy image"));
    QCOMPARE(view->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
    QVERIFY(pending[1]->isActive());
    // The later reset then runs on an already cleared state and leaves it cleared.
    fire(pending[1]);
    QVERIFY(!view->isCopied());
}

void TestReportView::postCopiesOpensAndHints_data()
{
    QTest::addColumn<bool>("linkedIn");
    QTest::newRow("X") << false;
    QTest::newRow("LinkedIn") << true;
}

void TestReportView::postCopiesOpensAndHints()
{
    QFETCH(bool, linkedIn);
    auto view = page();
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    bool imageFirst = false;
    // This opener records whether the clipboard already held the image when the address was
    // opened.
    view->setUrlOpener([&](const QUrl &url) {
        imageFirst = QGuiApplication::clipboard()->mimeData()->hasImage();
        m_opened << url;
        return false; // a browser that did not start changes nothing
    });
    QVERIFY(!view->isPasteHintShown());
    // One click must copy the image first, then open the network's post address, then show the
    // paste hint.
    QTest::mouseClick(linkedIn ? view->linkedInButton() : view->xButton(), Qt::LeftButton);

    const auto network = linkedIn ? ReportShareLinks::Network::linkedIn : ReportShareLinks::Network::x;
    QCOMPARE(m_opened, QList<QUrl>{ReportShareLinks::postUrl(network)});
    QVERIFY(imageFirst);
    // The hint shows even though the opener returned false.
    QVERIFY(view->isPasteHintShown());
    auto *hint = view->findChild<ThemedLabel *>(QStringLiteral("pasteHint"));
    QVERIFY(hint);
    QTRY_VERIFY(hint->isVisibleTo(view.get()));
    QCOMPARE(hint->text(), QStringLiteral("Image copied. Paste it into the post with Ctrl+V."));
    // A single 6000 ms reset hides the hint; running it early hides the hint now.
    QList<QTimer *> pending = resets(view.get(), QStringLiteral("pasteHintReset"));
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending[0]->interval(), 6000);
    fire(pending[0]);
    QVERIFY(!view->isPasteHintShown());
    QTRY_VERIFY(!hint->isVisibleTo(view.get()));
}

void TestReportView::exportWritesTheChosenFile()
{
    auto view = page();
    // One week back, so the suggested name carries last week's Monday.
    QTest::mouseClick(view->previousButton(), Qt::LeftButton);
    const QString target = m_fixture->dir.filePath(QStringLiteral("exported.png"));

    // Cancelled: nothing written, nothing shown.
    m_answer.clear();
    // The asker is called even when it then cancels, and a cancel writes nothing, shows no problem
    // and sets no copied state.
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    QCOMPARE(m_asked.size(), 1);
    // Only the file name is compared; the folder part of the suggestion is not checked.
    QCOMPARE(QFileInfo(m_asked[0]).fileName(), QStringLiteral("grumblix-week-2026-11-30.png"));
    QVERIFY(!QFile::exists(target));
    QVERIFY(view->problem().isEmpty());
    QVERIFY(!view->isCopied());

    m_answer = target;
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    QImage written;
    QVERIFY(written.load(target, "PNG"));
    const QSizeF card = view->card().size();
    // The PNG width is the card width plus 48, doubled and rounded up: a 400-wide card gives 2 ×
    // 448 = 896 pixels.
    QCOMPARE(written.width(), qCeil(2 * (card.width() + 48)));
    QVERIFY(view->problem().isEmpty());
}

void TestReportView::exportFailureIsSaidAndKeepsTheOldFile()
{
    auto view = page();
    // A folder that is a file cannot take the image, not even for root.
    const QString blocker = m_fixture->dir.filePath(QStringLiteral("pictures"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    m_answer = blocker + QStringLiteral("/week.png");
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    // The failure shows in the page's problem label, starting with Could not save.
    QVERIFY(view->problem().startsWith(QStringLiteral("Could not save")));
    QVERIFY(view->findChild<QWidget *>(QStringLiteral("problem"))->isVisibleTo(view.get()));
    // The blocking file's bytes are unchanged.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    file.close();

    // The next action that works clears the message.
    m_answer = m_fixture->dir.filePath(QStringLiteral("fine.png"));
    // A later successful save clears the problem text.
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    QVERIFY(view->problem().isEmpty());
    QVERIFY(QFile::exists(m_answer));
}

void TestReportView::exportToAFullDiskSaysTheSystemsReason()
{
    auto view = page();
    // The existing week.png holds old bytes; once fill leaves 4096 bytes free, writing the whole
    // image must fail.
    FullFolder disk;
    QVERIFY(disk.isReady());
    QVERIFY(disk.place(QStringLiteral("week.png"), "old"));
    // Room for the start of the image only.
    QVERIFY(disk.fill(4096));
    m_answer = disk.filePath(QStringLiteral("week.png"));
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    // The message names only the file, adds the system's error text, and says nothing was changed.
    QCOMPARE(view->problem(), QStringLiteral("Could not save week.png: No space left on device. Nothing was "
                                             "changed; pick another folder."));
    QFile file(m_answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
    // Only the original file remains, so no partial or extra file was left in the folder.
    QCOMPARE(disk.entries(), QStringList{QStringLiteral("week.png")});
}

void TestReportView::showInFileManagerWritesPrivately()
{
    auto view = page();
    // The page writes the PNG and then opens its folder; QTRY_COMPARE waits because the write
    // completes later.
    view->showInFileManager();
    QTRY_COMPARE(m_opened.size(), 1);
    QVERIFY(m_opened[0].isLocalFile());
    const QDir folder(m_opened[0].toLocalFile());
    const QString png = folder.filePath(QStringLiteral("grumblix-week-2026-12-07.png"));
    QImage image;
    QVERIFY(image.load(png, "PNG"));
    QCOMPARE(image.size(), view->image().size());
    // The folder grants nothing to others and no read to the group.
    QCOMPARE(QFileInfo(folder.path()).permissions() &
                 (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
             QFile::Permissions());
    // The opened folder is ReportFiles::shareFolder().
    QCOMPARE(folder.path(), ReportFiles::shareFolder());
}

void TestReportView::showInFileManagerWritesOffTheMainThread()
{
    auto view = page();
    // The gate holds the page's write until it is opened, so the test can look at the page
    // mid-write.
    WriteGate gate;
    // Should the write hold this thread up, the gate opens by itself, and late.
    std::atomic_bool over{false};
    // 200 sleeps of 100 ms bound the wait to about 20 seconds; setting over ends the loop early.
    std::thread valve([&] {
        for (int i = 0; i < 200 && !over; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.open();
    });
    view->showInFileManager();
    // Back at once, with the file still being written: nothing opened and nothing said yet.
    QVERIFY(gate.waitUntilHeld());
    // The write is held while showInFileManager has already returned, so it runs off this thread;
    // nothing is opened or reported before it completes.
    QVERIFY(m_opened.isEmpty());
    QVERIFY(view->problem().isEmpty());
    gate.open();
    QTRY_COMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened[0].toLocalFile(), ReportFiles::shareFolder());
    // Setting over before join lets the valve leave its loop promptly; it then calls open once
    // more before ending.
    over = true;
    valve.join();
}

void TestReportView::showInFileManagerSaysWhyItCouldNotWrite()
{
    auto view = page();
    FullFolder disk(FullFolder::Kind::standIn);
    QVERIFY(disk.isReady());
    QVERIFY(disk.fill(0)); // every file written fails as on a full disk
    view->showInFileManager();
    // The message carries the file name and the system's reason with no folder advice, and no
    // folder is opened.
    QTRY_VERIFY(!view->problem().isEmpty());
    QCOMPARE(view->problem(),
             QStringLiteral("Could not save grumblix-week-2026-12-07.png: No space left on device."));
    QVERIFY(m_opened.isEmpty());
}

void TestReportView::shareMenuInTheDashboard()
{
    // Choosing the report tab before building the dashboard makes its page a ReportView.
    m_model->setDashboardTab(DashboardTab::report);
    DashboardView dashboard(*m_model);
    dashboard.setPermissionRequest([] {});
    dashboard.resize(1200, 800);
    dashboard.show();
    auto *view = qobject_cast<ReportView *>(dashboard.page());
    QVERIFY(view);
    view->setUrlOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    // The share menu opens as a popup in the page's OverlayCenter.
    OverlayCenter *center = OverlayCenter::of(view);
    QVERIFY(center);

    // The menu's entries, opened afresh.
    auto openMenu = [&] {
        // Each call clicks Share again and returns the popup's buttons, or an empty list when no
        // popup opened.
        QTest::mouseClick(view->shareButton(), Qt::LeftButton);
        return center->popup() ? center->popup()->content->findChildren<QAbstractButton *>()
                               : QList<QAbstractButton *>();
    };
    QList<QAbstractButton *> entries = openMenu();
    QStringList texts;
    for (QAbstractButton *b : entries)
        texts << b->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Copy image"), QStringLiteral("Save PNG…"),
                                 QStringLiteral("Show in file manager")}));

    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    // Choosing Copy image closes the popup and copies just as the page's copy button does.
    QTest::mouseClick(entries[0], Qt::LeftButton);
    QTRY_VERIFY(!center->popup());
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
    QVERIFY(view->isCopied());

    entries = openMenu();
    QCOMPARE(entries.size(), 3);
    // The third entry writes the PNG and opens its folder.
    QTest::mouseClick(entries[2], Qt::LeftButton);
    QTRY_VERIFY(!center->popup());
    QTRY_COMPARE(m_opened.size(), 1);
    QVERIFY(QFile::exists(
        QDir(m_opened[0].toLocalFile()).filePath(QStringLiteral("grumblix-week-2026-12-07.png"))));
}

void TestReportView::otherPlacesOpenThePage()
{
    DashboardView dashboard(*m_model);
    dashboard.setPermissionRequest([] {});
    dashboard.resize(1200, 800);
    dashboard.show();
    // A dashboard built with the default tab does not start on the report page.
    QVERIFY(!qobject_cast<ReportView *>(dashboard.page()));

    // The tray menu's link and a grumblix://report URL.
    m_model->handle(QStringLiteral("grumblix://report"));
    QVERIFY(qobject_cast<ReportView *>(dashboard.page()));
    m_model->setDashboardTab(DashboardTab::overview);
    QVERIFY(!qobject_cast<ReportView *>(dashboard.page()));

    // The weekly notice's click.
    FakeNotifier notifier;
    NotificationService service(notifier, *m_prefs);
    // openDashboard with report switches the dashboard back to the report page.
    AppNotifications notices(*m_model, service);
    notices.openDashboard(QStringLiteral("report"));
    QVERIFY(qobject_cast<ReportView *>(dashboard.page()));
}

void TestReportView::fieldNoteOfAMegabyteNameShowsItsStart()
{
    // A trigger name from a hand-edited store, as the week's first observation names it.
    const QString line = QString(1 << 20, u'W') + QStringLiteral("s accounted for 100% of the chaos.");
    // The line holds 1 << 20 (1,048,576) copies of W before the sentence.
    ReportFieldNotes notes;
    notes.setLines({line, QStringLiteral("Short one.")});
    notes.resize(420, notes.heightForWidth(420));
    notes.show();
    QCOMPARE(notes.lines().first(), line); // what the page was given stays whole
    QStringList shown;
    for (const ThemedLabel *label : notes.findChildren<ThemedLabel *>())
        shown << label->text();
    QVERIFY(shown.contains(QStringLiteral("Short one.")));
    // No label shows more than 1000 characters plus the ellipsis: the long line becomes its first
    // 1000 characters and one ellipsis.
    for (const QString &text : shown)
        QVERIFY(text.size() <= 1001);
    QVERIFY(shown.contains(QString(1000, u'W') + QChar(0x2026)));
    // Painting the cut line must still yield an image.
    QVERIFY(!notes.grab().isNull());
}

void TestReportView::themeChipsAreOneTabStopWithArrowsInside()
{
    // Receipt is stored, so chip 3 starts checked.
    m_prefs->setReportTheme(QStringLiteral("receipt"));
    auto view = page();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    const QList<ReportThemeChip *> &chips = view->chips();
    // Returns the checked chip indices, or {-1} when any chip is not exposed as a radio button
    // named by its title.
    const auto checked = [&] {
        QList<int> on;
        for (int i = 0; i < chips.size(); ++i) {
            QAccessibleInterface *iface = accessible(chips[i]);
            if (iface->role() != QAccessible::RadioButton ||
                iface->text(QAccessible::Name) != chips[i]->text())
                return QList<int>{-1};
            if (iface->state().checked)
                on << i;
        }
        return on;
    };
    // Exactly one chip, the stored one, is checked.
    QCOMPARE(checked(), QList<int>{3});

    // Tab comes to the chosen chip, which shows the border it lacked.
    QCOMPARE(redPixels(chips[3]), 0);
    // Before focus, no ring pixels are drawn on the chip; after Tab, more than 20 are.
    view->previousButton()->setFocus(Qt::TabFocusReason);
    // Tab from the previous-week button lands on the checked chip, not on chip 0.
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), chips[3]);
    QVERIFY(redPixels(chips[3]) > 20);

    // The arrows move among the chips, two rows of four, and choose nothing.
    key(Qt::Key_Home);
    // Home goes to chip 0, Down to chip 4, Right to chip 5: the arrows move in the four-wide grid.
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), chips[5]);
    QVERIFY(FocusRing::shows(chips[5]));
    QVERIFY(redPixels(chips[5]) > 20);
    QCOMPARE(view->theme(), ReportTheme::receipt);

    // Space and Return choose.
    key(Qt::Key_Space);
    // Space checks the focused chip 5, which is synthwave.
    QCOMPARE(view->theme(), ReportTheme::synthwave);
    QCOMPARE(checked(), QList<int>{5});
    // Right then Return chooses chip 6 and stores blueprint.
    key(Qt::Key_Right);
    key(Qt::Key_Return);
    QCOMPARE(m_prefs->reportTheme(), std::optional<QString>(QStringLiteral("blueprint")));
    QCOMPARE(checked(), QList<int>{6});

    // One stop: on to the actions, and back to the chosen chip.
    key(Qt::Key_Tab);
    // Tab leaves the whole chip group for the export button; Shift+Tab comes back to the checked
    // chip.
    QCOMPARE(QApplication::focusWidget(), view->exportButton());
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), chips[6]);
}

void TestReportView::weekStepsKeepTheKeyboardAndSayTheWeek()
{
    auto view = page();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    ChunkyButton *previous = view->previousButton();
    ChunkyButton *next = view->nextButton();
    // The week buttons' description names the week on show, so a screen reader hears it after each
    // step.
    const auto said = [](QWidget *w) { return accessible(w)->text(QAccessible::Description); };
    QCOMPARE(said(previous), QStringLiteral("Showing this week"));
    previous->setFocus(Qt::TabFocusReason);

    // Return on the focused previous button steps back and keeps focus there.
    key(Qt::Key_Return);
    QCOMPARE(view->weekOffset(), -1);
    QCOMPARE(QApplication::focusWidget(), previous);
    QCOMPARE(said(previous), QStringLiteral("Showing last week"));
    key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
    QCOMPARE(said(next), QStringLiteral("Showing last week"));

    // Back at this week "Next week" goes out of reach; the keyboard stays with the week.
    key(Qt::Key_Space);
    // Space on next returns to this week and disables next; focus moves to previous instead of
    // staying on a disabled button.
    QCOMPARE(view->weekOffset(), 0);
    QVERIFY(!next->isEnabled());
    QCOMPARE(QApplication::focusWidget(), previous);
    QVERIFY(FocusRing::shows(previous));
    QCOMPARE(said(previous), QStringLiteral("Showing this week"));

    // An older week is said in words, not in the capitals the label draws.
    key(Qt::Key_Return);
    // Two steps back from offset 0 reach -2.
    key(Qt::Key_Return);
    QCOMPARE(view->weekLabel(), QStringLiteral("NOV 23 \u2013 NOV 29"));
    QCOMPARE(said(previous), QStringLiteral("Showing Nov 23 \u2013 Nov 29"));
    // The header's label draws capitals, but its accessible name uses title-case months.
    QList<ThemedLabel *> labels = view->header()->findChildren<ThemedLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](ThemedLabel *label) {
        return accessible(label)->text(QAccessible::Name) == QStringLiteral("Nov 23 \u2013 Nov 29");
    }));
}

void TestReportView::previewIsAPictureOfTheShownReport()
{
    // Two events, one and two hours before now, put two incidents in this week's report.
    m_fixture->seed(m_fixture->now.addSecs(-3600), QStringLiteral("meeting"), QStringLiteral("Terminal"));
    m_fixture->seed(m_fixture->now.addSecs(-7200), QStringLiteral("meeting"), QStringLiteral("Terminal"));
    auto view = page();
    QAccessibleInterface *preview = accessible(view->preview());
    QCOMPARE(preview->role(), QAccessible::Graphic);
    QCOMPARE(preview->text(QAccessible::Name), QStringLiteral("Report card of this week, Midnight theme"));
    // The description is the spoken summary of the page's report in the default locale set in
    // initTestCase.
    QCOMPARE(preview->text(QAccessible::Description), ReportSpoken::summary(view->report(), QLocale()));
    QVERIFY(preview->text(QAccessible::Description).startsWith(QStringLiteral("2 incidents")));

    // It follows the theme and the week.
    view->pickTheme(ReportTheme::incident);
    // pickTheme and stepBack are called directly; the accessible name follows both.
    QCOMPARE(preview->text(QAccessible::Name),
             QStringLiteral("Report card of this week, Incident Form theme"));
    view->stepBack();
    QCOMPARE(preview->text(QAccessible::Name),
             QStringLiteral("Report card of last week, Incident Form theme"));
    // Last week has no events, so its summary starts with zero.
    QVERIFY(preview->text(QAccessible::Description).startsWith(QStringLiteral("0 incidents")));

    // What a post leaves to say is read out when it shows.
    QCOMPARE(accessible(view->findChild<QWidget *>(QStringLiteral("pasteHint")))->role(),
             QAccessible::Notification);
}

void TestReportView::shareMenuByTheKeyboard()
{
    m_model->setDashboardTab(DashboardTab::report);
    DashboardView dashboard(*m_model);
    dashboard.setPermissionRequest([] {});
    dashboard.resize(1200, 800);
    dashboard.show();
    QVERIFY(QTest::qWaitForWindowActive(&dashboard));
    auto *view = qobject_cast<ReportView *>(dashboard.page());
    QVERIFY(view);
    // Returning an empty path cancels, so choosing Save only records the suggested name.
    view->setSavePathAsker([this](QWidget *, const QString &suggested) {
        m_asked << suggested;
        return QString();
    });
    OverlayCenter *center = OverlayCenter::of(view);
    // Reads the accessible name of whichever widget has focus.
    const auto focusName = [] { return accessible(QApplication::focusWidget())->text(QAccessible::Name); };

    // Return on Share opens the menu, and focus starts on its first entry.
    view->shareButton()->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    QVERIFY(center->popup());
    // A menu named "Share", its entries menu items; the keyboard starts on the first.
    QAccessibleInterface *menu = accessible(center->popup()->content->findChild<QWidget *>());
    QCOMPARE(menu->role(), QAccessible::PopupMenu);
    QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("Share"));
    QCOMPARE(accessible(QApplication::focusWidget())->role(), QAccessible::MenuItem);
    QCOMPARE(focusName(), QStringLiteral("Copy image"));

    // Up and Down go along the entries; Tab stays in the menu while it is open.
    key(Qt::Key_Down);
    QCOMPARE(focusName(), QStringLiteral("Save PNG\u2026"));
    QVERIFY(FocusRing::shows(QApplication::focusWidget()));
    // Tab does not leave an open menu.
    key(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("Save PNG\u2026"));
    // End jumps to the last entry and Up moves back one.
    key(Qt::Key_End);
    QCOMPARE(focusName(), QStringLiteral("Show in file manager"));
    key(Qt::Key_Up);
    QCOMPARE(focusName(), QStringLiteral("Save PNG\u2026"));

    // Escape closes it and gives the keyboard back to "Share…".
    key(Qt::Key_Escape);
    // Escape closes the popup, and focus returns to the Share button.
    QTRY_VERIFY(!center->popup());
    QCOMPARE(QApplication::focusWidget(), view->shareButton());

    // Return on an entry does what a click does.
    key(Qt::Key_Space);
    // Space on Share reopens the menu; Down then Return triggers Save, which asks for a path
    // exactly once.
    QVERIFY(center->popup());
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    QTRY_VERIFY(!center->popup());
    QCOMPARE(m_asked.size(), 1);
}

// QTEST_MAIN creates a full widget application, since these tests show pages and windows.
QTEST_MAIN(TestReportView)
#include "tst_reportview.moc"
