/*
 * Builds the weekly report page: a header with week navigation, a preview of the report card, and
 * a column holding theme chips, sharing actions, two notices and field notes. refresh rebuilds the
 * WeeklyReport for m_weekOffset and ends in applyTheme. applyTheme marks the chosen chip, hands
 * the preview a new card with its spoken name and summary, and lets arrangeBody choose between
 * side by side and stacked. Each action renders the card to an image on demand. Copy and post put
 * it on the clipboard, export writes a PNG to a path the user picks, and the share menu adds a
 * file written in the background. Short-lived states are undone by single-shot timers from later.
 */
#include "features/report/ReportView.h"

#include "app/AppModel.h"
#include "features/report/ReportCard.h"
#include "features/report/ReportFieldNotes.h"
#include "features/report/ReportFiles.h"
#include "features/report/ReportImage.h"
#include "features/report/ReportPreview.h"
#include "features/report/ReportSpoken.h"
#include "features/report/ReportThemeChip.h"
#include "features/report/ReportWeek.h"
#include "models/Prefs.h"
#include "ui/ButtonSkin.h"
#include "ui/ChunkyButton.h"
#include "ui/DialogCard.h"
#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Labels.h"
#include "ui/OverlayCenter.h"
#include "ui/PageHeader.h"
#include "ui/PageRefresh.h"
#include "ui/PageScroll.h"
#include "ui/RovingFocus.h"
#include "ui/SaveDialog.h"
#include "ui/SpringAnimator.h"
#include "ui/ThemedLabel.h"
#include "ui/ThemedText.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace {

QString askSavePath(QWidget *parent, const QString &suggested)
{
    // Only PNG is offered, with png as the default suffix; exportPng treats an empty answer as
    // nothing to save.
    return SaveDialog::ask(parent, QStringLiteral("Export PNG"), suggested,
                           {QStringLiteral("PNG image (*.png)")}, QStringLiteral("png"));
}

// Where the save dialog starts: the pictures folder when there is one.
QString exportFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

ChunkyButton *actionButton(const QString &text, const QString &symbol, ThemeColor fill, ThemeColor foreground)
{
    auto *button = new ChunkyButton(text, fill, foreground, false);
    button->setSymbol(symbol);
    return button;
}

// The share menu as an in-window popup: one quiet button per way out. A menu to the keyboard too:
// one Tab stop, Up and Down (Home and End) along its entries.
class ShareMenu : public QWidget
{
public:
    // Each entry becomes a GhostButton in the order given. The menu is the connection's context,
    // so an action can no longer fire once the menu is destroyed.
    ShareMenu(const QList<std::pair<QString, std::function<void()>>> &entries)
    {
        KitAccessible::setRole(this, QAccessible::PopupMenu);
        setAccessibleName(QStringLiteral("Share"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(2);
        QList<QWidget *> items;
        for (const auto &[text, action] : entries) {
            auto *button = new GhostButton(text);
            KitAccessible::setRole(button, QAccessible::MenuItem);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            QObject::connect(button, &QAbstractButton::clicked, this, action);
            column->addWidget(button);
            items << button;
        }
        (new RovingFocus(this, 1))->setItems(items);
    }
};

} // namespace

// The save dialog and the URL opener are held as members, and the export and post code calls them
// only through m_askSavePath and m_openUrl.
ReportView::ReportView(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_weekOffset(ReportWeek::initialOffset(model.prefs().reportWeeksBack())),
      m_theme(ReportWeek::themeFromStored(model.prefs().reportTheme())), m_askSavePath(askSavePath),
      m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    QVBoxLayout *column = nullptr;
    m_scroll = makePageScroll(this, &column, 26);

    m_header = new PageHeader(QStringLiteral("The Friday Report"), QStringLiteral("Your week, in review."),
                              buildNavigation());
    // The preview's room for its shadow takes the place of the page's padding beside and above the
    // card, so the card itself lines up with the header and sits 26 below it.
    const QMargins room = ReportPreview::shadowMargins();
    column->setContentsMargins(0, 32, 0, 0);
    // The shadow margins' top is max(24, 36 - 14) = 24, so the spacing comes to 26 - 24 = 2,
    // clamped at 0 if the shadow ever needs more.
    column->setSpacing(qMax(0, 26 - room.top()));
    auto *headerRow = new QHBoxLayout;
    // The header takes the page's 32-point side padding here, because the column itself has none
    // on the sides.
    headerRow->setContentsMargins(32, 0, 32, 0);
    headerRow->addWidget(m_header);
    column->addLayout(headerRow);

    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_preview = new ReportPreview;
    m_body->addWidget(m_preview, 0, Qt::AlignTop | Qt::AlignLeft);
    m_right = buildRightColumn();
    m_body->addWidget(m_right, 1);
    // The right column stops at 400 wide, so this trailing stretch takes any width left over and
    // keeps the pair to the left.
    m_body->addStretch(0);
    column->addLayout(m_body);
    column->addStretch(1);

    // refresh stops this timer every time it runs, so a rebuild made for another reason cancels
    // one that is pending.
    m_refreshTimer = watchForRefresh(m_model, this, [this] { refresh(); });
    connect(&m_model.prefs(), &Prefs::changed, this, [this](const QString &key) {
        if (key == PrefKey::reportTheme) {
            const ReportTheme stored = ReportWeek::themeFromStored(m_model.prefs().reportTheme());
            // pickTheme has already set m_theme, so its own stored change ends here and is not
            // animated a second time.
            if (stored != m_theme) {
                m_theme = stored;
                applyTheme(true);
            }
        } else if (key == PrefKey::buttonSkin) {
            // The card depends on the effective button skin, so a skin change redraws it without
            // the cross-fade.
            applyTheme(false);
        }
    });
    refresh();
}

QWidget *ReportView::buildNavigation()
{
    auto *nav = new QWidget;
    KitAccessible::setRole(nav, QAccessible::Grouping);
    nav->setAccessibleName(QStringLiteral("Week"));
    auto *row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Icon-only step buttons: the tooltips and, after each refresh, the accessible descriptions
    // say what they do.
    m_previous = new ChunkyButton(QString(), Theme::card, Theme::ink, true);
    m_previous->setSymbol(QStringLiteral("chevron.left"));
    m_previous->setToolTip(QStringLiteral("Previous week"));
    m_next = new ChunkyButton(QString(), Theme::card, Theme::ink, true);
    m_next->setSymbol(QStringLiteral("chevron.right"));
    m_next->setToolTip(QStringLiteral("Next week"));
    m_weekLabel = new ThemedLabel(QString(), Fonts::rounded(13, QFont::Bold), Theme::ink);
    m_weekLabel->setAlignment(Qt::AlignCenter);
    m_weekLabel->setMinimumWidth(110);
    row->addWidget(m_previous, 0, Qt::AlignVCenter);
    row->addWidget(m_weekLabel, 0, Qt::AlignVCenter);
    row->addWidget(m_next, 0, Qt::AlignVCenter);
    connect(m_previous, &QAbstractButton::clicked, this, &ReportView::stepBack);
    connect(m_next, &QAbstractButton::clicked, this, &ReportView::stepForward);
    return nav;
}

QWidget *ReportView::buildRightColumn()
{
    auto *right = new QWidget;
    // The column grows with the page up to 400 wide; arrangeBody measures its minimum size hint to
    // choose the layout.
    right->setMaximumWidth(400);
    right->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(right);
    column->setSpacing(16);

    auto *picker = new QVBoxLayout;
    picker->setContentsMargins(0, 0, 0, 8);
    picker->setSpacing(8);
    picker->addWidget(new Caption(QStringLiteral("Theme")), 0, Qt::AlignLeft);
    // The chips: a group of radio buttons, one Tab stop with the arrow keys inside.
    auto *chips = new QWidget;
    KitAccessible::setRole(chips, QAccessible::Grouping);
    chips->setAccessibleName(QStringLiteral("Theme"));
    auto *grid = new QGridLayout(chips);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<ReportTheme> &themes = ReportThemes::allCases();
    for (int i = 0; i < themes.size(); ++i) {
        auto *chip = new ReportThemeChip(themes[i]);
        chip->setObjectName(ReportThemes::rawValue(themes[i]));
        connect(chip, &QAbstractButton::clicked, this, [this, theme = themes[i]] { pickTheme(theme); });
        // Four chips to a row: index i goes to row i/4, column i%4, so the sixth theme (i = 5)
        // lands in row 1, column 1.
        grid->addWidget(chip, i / 4, i % 4);
        m_chips << chip;
    }
    // Equal stretch gives every column the same width, whatever the titles' lengths.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    // The 4 matches the grid's column count, and the items are handed over in allCases order, like
    // the grid.
    m_chipKeys = new RovingFocus(chips, 4);
    m_chipKeys->setItems(QList<QWidget *>(m_chips.begin(), m_chips.end()));
    picker->addWidget(chips);
    column->addLayout(picker);

    auto *heading =
        new ThemedText(QStringLiteral("Made for sharing.\nOr for your therapist."),
                       Fonts::rounded(22, QFont::ExtraBold), Theme::ink, Qt::AlignLeft | Qt::AlignTop);
    KitAccessible::markHeading(heading);
    column->addWidget(heading);
    column->addWidget(
        new ThemedLabel(QStringLiteral("Share it straight from here, or export it as an image and "
                                       "post it in the team channel. Nothing leaves this computer "
                                       "unless you do that yourself."),
                        Fonts::rounded(13, QFont::Medium), Theme::dim, true));
    column->addWidget(buildActions());

    m_pasteHint = new ThemedLabel(QStringLiteral("Image copied. Paste it into the post with Ctrl+V."),
                                  Fonts::rounded(12, QFont::Bold), Theme::red, true);
    m_pasteHint->setObjectName(QStringLiteral("pasteHint"));
    // Read out when it shows: the keyboard stays on the button that posted.
    KitAccessible::setRole(m_pasteHint, QAccessible::Notification);
    // The hint starts hidden and fully transparent. setPasteHint animates this same effect by
    // casting graphicsEffect(), so it must stay the label's effect.
    auto *fade = new QGraphicsOpacityEffect(m_pasteHint);
    fade->setOpacity(0);
    m_pasteHint->setGraphicsEffect(fade);
    m_pasteHint->hide();
    column->addWidget(m_pasteHint);
    m_problem = new ThemedLabel(QString(), Fonts::rounded(12, QFont::Bold), Theme::red, true);
    m_problem->setObjectName(QStringLiteral("problem"));
    KitAccessible::setRole(m_problem, QAccessible::Notification);
    // Hidden until showProblem gets a non-empty message.
    m_problem->hide();
    column->addWidget(m_problem);

    m_notes = new ReportFieldNotes;
    column->addWidget(m_notes);
    column->addStretch(1);
    return right;
}

QWidget *ReportView::buildActions()
{
    auto *actions = new QWidget;
    auto *column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    m_export = actionButton(QStringLiteral("Export PNG…"), QStringLiteral("square.and.arrow.down"),
                            Theme::red, Theme::white);
    m_copy =
        actionButton(QStringLiteral("Copy image"), QStringLiteral("doc.on.doc"), Theme::card, Theme::ink);
    first->addWidget(m_export);
    first->addWidget(m_copy);
    first->addStretch(1);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(12);
    m_share = actionButton(QStringLiteral("Share…"), QStringLiteral("square.and.arrow.up"), Theme::card,
                           Theme::ink);
    m_postX =
        actionButton(QStringLiteral("Post on X"), QStringLiteral("arrow.up.right"), Theme::card, Theme::ink);
    m_postLinkedIn =
        actionButton(QStringLiteral("LinkedIn"), QStringLiteral("arrow.up.right"), Theme::card, Theme::ink);
    second->addWidget(m_share);
    second->addWidget(m_postX);
    second->addWidget(m_postLinkedIn);
    second->addStretch(1);
    column->addLayout(second);

    connect(m_export, &QAbstractButton::clicked, this, &ReportView::exportPng);
    connect(m_copy, &QAbstractButton::clicked, this, &ReportView::copyImage);
    connect(m_share, &QAbstractButton::clicked, this, &ReportView::openShareMenu);
    connect(m_postX, &QAbstractButton::clicked, this, [this] { post(ReportShareLinks::Network::x); });
    connect(m_postLinkedIn, &QAbstractButton::clicked, this,
            [this] { post(ReportShareLinks::Network::linkedIn); });
    return actions;
}

void ReportView::refresh()
{
    // A refresh pending on the timer is cancelled, since this call rebuilds the report anyway.
    m_refreshTimer->stop();
    // Built from every event and trigger, with the model's current time and time zone. Offset 0 is
    // the current week and -1 the one before, as the spoken labels treat them.
    m_report = WeeklyReport::build(m_model.allEvents(), m_model.allTriggers(), m_weekOffset, m_model.now(),
                                   Calendar(m_model.timeZone()));
    m_weekLabel->setText(ReportWeek::label(m_weekOffset, m_report));
    // The week in words, not the drawn capitals; told with the buttons that step it, which keep the
    // keyboard while the week changes.
    const QString spoken = ReportSpoken::week(m_weekOffset, m_report);
    m_weekLabel->setAccessibleName(spoken);
    for (ChunkyButton *step : {m_previous, m_next})
        step->setAccessibleDescription(QStringLiteral("Showing ") + spoken);
    // The same test stepForward makes: Next is disabled exactly when a step forward would be
    // refused.
    const bool forward = ReportWeek::canStepForward(m_weekOffset);
    // Back at this week "Next week" goes out of reach: the keyboard stays in the week navigation.
    if (!forward && m_next->hasFocus())
        m_previous->setFocus(Qt::OtherFocusReason);
    m_next->setEnabled(forward);
    m_notes->setLines(m_report.observations);
    // The field notes take no room in a week without observations.
    m_notes->setVisible(!m_report.observations.isEmpty());
    // Not animated: a new week replaces the card at once, with no cross-fade.
    applyTheme(false);
}

void ReportView::applyTheme(bool animate)
{
    // Read once, before any chip's selection changes.
    const bool keyboardOnChips = std::any_of(m_chips.begin(), m_chips.end(),
                                             [](const ReportThemeChip *chip) { return chip->hasFocus(); });
    for (ReportThemeChip *chip : std::as_const(m_chips)) {
        chip->setSelected(chip->theme() == m_theme);
        // Tab comes back to the chosen chip, unless the keyboard is among the chips already.
        if (chip->isSelected() && !keyboardOnChips)
            m_chipKeys->setCurrent(chip);
    }
    m_preview->setCard(card(), animate);
    // The accessible name and description are set anew with each card, so the spoken figures
    // always match the drawn ones.
    m_preview->setAccessibleName(ReportSpoken::previewName(m_weekOffset, m_report, m_theme));
    m_preview->setAccessibleDescription(ReportSpoken::summary(m_report, QLocale()));
    // A new card may have another size, so the layout is measured again.
    arrangeBody();
}

void ReportView::arrangeBody()
{
    const QMargins room = ReportPreview::shadowMargins();
    // The scroll area fills the page; its own size may not have caught up yet during a resize.
    const int available = width() - 2 * 32 - m_scroll->verticalScrollBar()->sizeHint().width();
    const qreal cardWidth = m_preview->card() ? m_preview->card()->size().width() : 0;
    // The column's own width, without the indent it takes under the card: with it, a page that was
    // once stacked would never have room enough to go back.
    const QMargins indent = m_right->layout()->contentsMargins();
    // For example, a minimum hint of 364 with a stacked indent of 32 on the left gives 332.
    const int columnWidth = m_right->minimumSizeHint().width() - indent.left() - indent.right();
    // Too narrow for the card at its own size beside the column: the card is shown smaller, so the
    // chips and the actions stay in view beside it at the top of the page. Only where even a card at
    // half its size leaves no room does the column go under the card.
    const qreal fit = cardWidth > 0 ? (available - 36 - columnWidth) / cardWidth : 1;
    const bool stacked = fit < minimumPreviewScale;
    m_preview->setScale(stacked ? 1 : qMin<qreal>(1, fit));
    const auto direction = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // The scale above is applied on every call, but the layout is reshuffled only on the first
    // call or when the direction changes.
    if (m_arranged && m_body->direction() == direction)
        return;
    m_arranged = true;
    m_body->setDirection(direction);
    m_body->setContentsMargins(0, 0, 32, 32);
    if (stacked) {
        // Too narrow for both side by side: the column goes under the card, at the page's edge.
        m_body->setSpacing(0);
        // The shadow's left room is 32, so the indented column lines up with the card's left edge.
        m_right->layout()->setContentsMargins(room.left(), 0, 0, 0);
    } else {
        // 36 between the card and the column, whose top is 20 below the card's.
        m_body->setSpacing(qMax(0, 36 - room.right()));
        // With 32 of shadow room on the right the spacing is 4, making the 36. The top margin is
        // 24 + 20 = 44, which puts the column 20 below the card.
        m_right->layout()->setContentsMargins(0, room.top() + 20, 0, 0);
    }
}

bool ReportView::isStacked() const
{
    return m_body->direction() == QBoxLayout::TopToBottom;
}

void ReportView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Runs on every resize; setScale returns at once when the whole hundredths have not changed.
    arrangeBody();
}

ReportCard ReportView::card() const
{
    // A new card on each call, from the current report, theme, effective button skin and default
    // locale; the preview and image() both start here.
    return ReportCard(m_report, m_theme, ButtonSkin::effective(m_model.prefs().buttonSkin()), QLocale());
}

QImage ReportView::image() const
{
    return ReportImage::render(card());
}

void ReportView::stepBack()
{
    // Refreshed before announcing, so the words read out come from the newly built report.
    m_weekOffset = ReportWeek::stepBack(m_weekOffset);
    refresh();
    announceWeek();
}

void ReportView::stepForward()
{
    // Past the current week the call does nothing, even when it does not come from the disabled
    // button.
    if (!ReportWeek::canStepForward(m_weekOffset))
        return;
    m_weekOffset = ReportWeek::stepForward(m_weekOffset);
    refresh();
    announceWeek();
}

void ReportView::announceWeek()
{
    // The keyboard stays on the step buttons: the week now shown is read out.
    KitAccessible::announce(m_weekLabel, QStringLiteral("Showing ") +
                                             ReportSpoken::week(m_weekOffset, m_report) + QLatin1Char('.'));
}

void ReportView::pickTheme(ReportTheme theme)
{
    // The stored text is what the page shows from now on, also on the next visit.
    m_model.prefs().setReportTheme(ReportThemes::rawValue(theme));
    if (theme != m_theme) {
        m_theme = theme;
        applyTheme(true);
    }
}

void ReportView::later(int ms, const char *name, std::function<void()> reset)
{
    // Owned by the view, so timers still pending go with it. A call never cancels an earlier one:
    // each timer runs its reset once and then deletes itself.
    auto *timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setSingleShot(true);
    timer->setInterval(ms);
    connect(timer, &QTimer::timeout, this, [timer, reset = std::move(reset)] {
        reset();
        timer->deleteLater();
    });
    timer->start();
}

void ReportView::setCopied(bool copied)
{
    m_copied = copied;
    m_copy->setText(copied ? QStringLiteral("Copied!") : QStringLiteral("Copy image"));
    m_copy->setSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
}

void ReportView::setPasteHint(bool shown)
{
    // Repeated calls with the same state start no new animation.
    if (m_pasteHintShown == shown)
        return;
    m_pasteHintShown = shown;
    // Fades in and out; hidden once faded out, so it takes no room.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_pasteHint->graphicsEffect());
    // Parented to the hint and deleted when it stops, so each call leaves nothing behind.
    auto *animation = new QPropertyAnimation(fade, "opacity", m_pasteHint);
    // With animations off the duration is 0, yet finished still fires, so the visibility below is
    // still set.
    animation->setDuration(SpringAnimator::animationsEnabled() ? 200 : 0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setEndValue(shown ? 1.0 : 0.0);
    // m_pasteHintShown is read when the fade ends, not when it starts, so if the state flipped
    // during the fade the label follows the latest call.
    connect(animation, &QPropertyAnimation::finished, m_pasteHint,
            [this] { m_pasteHint->setVisible(m_pasteHintShown); });
    // Shown before fading in, since a hidden label would not be seen fading.
    if (shown)
        m_pasteHint->show();
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ReportView::isPasteHintShown() const
{
    return m_pasteHintShown;
}

QString ReportView::problem() const
{
    // A hidden problem reads as empty, whatever text the label still holds.
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void ReportView::showProblem(const QString &message)
{
    m_problem->setText(message);
    // An empty message hides the label, so showProblem({}) clears an earlier problem.
    m_problem->setVisible(!message.isEmpty());
}

void ReportView::copyImage()
{
    const QImage picture = image();
    // A null image means there is nothing to copy, and the button stays as it was.
    if (picture.isNull())
        return;
    ReportImage::copy(picture, *QGuiApplication::clipboard());
    showProblem({});
    setCopied(true);
    // The button says "Copied!" for a moment; the keyboard on it hears it.
    KitAccessible::announce(m_copy, m_copy->text());
    // After kCopiedMs the button goes back to "Copy image".
    later(kCopiedMs, "copiedReset", [this] { setCopied(false); });
}

void ReportView::exportPng()
{
    const QImage picture = image();
    if (picture.isNull())
        return;
    // The suggestion is the report's file name inside the pictures folder, or inside home.
    const QString suggested = QDir(exportFolder()).filePath(ReportShareLinks::fileName(m_report));
    const QString path = m_askSavePath(this, suggested);
    if (path.isEmpty())
        return;
    const auto png = ReportImage::pngData(picture);
    // pngData can come back empty; the problem label then says so, and no file is touched.
    if (!png) {
        showProblem(QStringLiteral("Could not turn the report into a PNG image."));
        return;
    }
    const ReportFiles::Written written = ReportFiles::write(path, *png);
    // The error is empty on success, so a successful save also clears an older problem.
    showProblem(written.error);
}

void ReportView::post(ReportShareLinks::Network network)
{
    const QImage picture = image();
    if (picture.isNull())
        return;
    // The image goes on the clipboard before the page is opened, so it is ready to paste there.
    ReportImage::copy(picture, *QGuiApplication::clipboard());
    showProblem({});
    const QUrl url = ReportShareLinks::postUrl(network);
    // An invalid URL is not opened, but the paste hint still shows, since the image is already
    // copied.
    if (url.isValid())
        m_openUrl(url);
    setPasteHint(true);
    later(kPasteHintMs, "pasteHintReset", [this] { setPasteHint(false); });
}

void ReportView::showInFileManager()
{
    const QImage picture = image();
    if (picture.isNull())
        return;
    const auto png = ReportImage::pngData(picture);
    if (!png) {
        showProblem(QStringLiteral("Could not turn the report into a PNG image."));
        return;
    }
    // The image and its PNG are made here; the file is written off this thread.
    ReportFiles::writeShareFileInBackground(
        ReportShareLinks::fileName(m_report), *png, this, [this](const ReportFiles::Written &written) {
            // The view is the callback's context: the callback runs on its thread and is dropped
            // if the view is already gone.
            showProblem(written.error);
            // The folder that holds the file is opened, not the file itself.
            if (written.ok)
                m_openUrl(QUrl::fromLocalFile(QFileInfo(written.path).absolutePath()));
        });
}

void ReportView::openShareMenu()
{
    const QList<std::pair<QString, std::function<void()>>> entries{
        {QStringLiteral("Copy image"), [this] { copyImage(); }},
        {QStringLiteral("Save PNG…"), [this] { exportPng(); }},
        {QStringLiteral("Show in file manager"), [this] { showInFileManager(); }},
    };
    // The in-window popup is used when an overlay centre is available; otherwise the page falls
    // back to a plain QMenu.
    if (OverlayCenter *center = OverlayCenter::of(this)) {
        QList<std::pair<QString, std::function<void()>>> closing;
        for (const auto &[text, action] : entries)
            closing.append({text, [center, action = action] {
                                center->dismiss();
                                action();
                            }});
        center->show(center->frameOf(m_share), 200, false, new PopoverSurface(new ShareMenu(closing)));
        return;
    }
    // QMenu::exec blocks until an entry is chosen or the menu is closed; the menu opens 6 below
    // the share button's bottom-left corner.
    QMenu menu(this);
    for (const auto &[text, action] : entries)
        menu.addAction(text, this, action);
    menu.exec(m_share->mapToGlobal(QPoint(0, m_share->height() + 6)));
}

QString ReportView::weekLabel() const
{
    // The drawn label text, as ReportWeek::label gives it, not the spoken form set as its
    // accessible name.
    return m_weekLabel->text();
}
