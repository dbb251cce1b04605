/*
 * Builds and drives the tray panel's content: a fixed-width card with a header, the big button, a
 * line of text, three flap counters, a fixed-height middle area and a footer with dashboard links
 * and the shortcut's key caps. press() logs an incident through the model, builds a fresh picker
 * for it and swaps it into the middle stack, cross-fading from the quip box on the first press
 * when animations are enabled; choose() then files that incident under a trigger. Store changes,
 * log ticks and day changes all land in refresh(), which rewrites the line, the counters, the chip
 * and the grid, while a 30-second timer rewrites only the last-incident line. An automatic close
 * is armed after a press and a choice, cancelled on hovering the picker, on hiding and on opening
 * the dashboard. An achievement banner floats over the card while the model reports a fresh
 * achievement.
 */
#include "features/panel/MenuPanelView.h"

#include "app/AppModel.h"
#include "app/DashboardTab.h"
#include "models/Prefs.h"
#include "models/Store.h"
#include "services/Achievement.h"
#include "services/Analytics.h"
#include "services/Copy.h"
#include "ui/AchievementBanner.h"
#include "ui/AppIconCache.h"
#include "ui/BrutalCard.h"
#include "ui/ChosenSkin.h"
#include "ui/ChunkyButton.h"
#include "ui/EStopButton.h"
#include "ui/FadeEffect.h"
#include "ui/FlapCounter.h"
#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Labels.h"
#include "ui/LiveQueries.h"
#include "ui/Paint.h"
#include "ui/SpokenResults.h"
#include "ui/SpringAnimator.h"
#include "ui/TabOrder.h"
#include "ui/ThemedLabel.h"
#include "ui/ThemedText.h"
#include "ui/TriggerGrid.h"
#include "ui/WellBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Fixed width of the card's body column; with the outer layout's SetFixedSize, the whole view's
// width follows from this plus the margins.
constexpr int kCardWidth = 320;
// Fixed height of the middle area, so swapping the quip box for the taller or shorter picker never
// changes the panel's height.
constexpr int kMiddleHeight = 132;
// Period of the timer that recomputes only the last-incident line from the newest incident and the
// model's current time.
constexpr int kLastIncidentRefreshMs = 30 * 1000;

// The red status chip of the picker.
class StatusChip : public QWidget
{
public:
    explicit StatusChip(QWidget *parent = nullptr) : QWidget(parent)
    {
        // The chip is only a label: mouse events pass through to the picker beneath it, and
        // accessibility sees static text.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        KitAccessible::setRole(this, QAccessible::StaticText);
    }
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        // The size hint depends on the text, so the layout must be told to ask again or the chip
        // keeps its old width.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        // Text width plus 12 (6 on each side) by text height plus 6, rounded up; text 60.4 wide
        // and 13 high gives 73 × 19.
        return QSize(qCeil(fm.horizontalAdvance(m_text) + 12), qCeil(fm.height() + 6));
    }
    // Never smaller than its text, so a crowded status row cannot squeeze the chip.
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Hides QWidget::font(); sizeHint() and paintEvent() both call this one, so what is measured
    // is what is drawn.
    QFont font() const { return Fonts::mono(10, QFont::ExtraBold); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(Theme::red));
        p.drawPath(Paint::roundedRect(rect(), 4));
        p.setFont(font());
        p.setPen(QColor(Theme::white));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// The application's name in the status row: as wide as it needs while there is room, elided at the
// end where there is not, so it never runs under "What happened?".
QFont appNameFont()
{
    // Used both when the label is built and, in shownAppText(), to measure its elision, so the two
    // agree.
    return Fonts::rounded(12, QFont::DemiBold);
}

// The footer's strip: a translucent well with a hairline on top, its bottom corners rounded to
// match the card.
class FooterStrip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const qreal radius = 20;
        QPainterPath shape;
        shape.moveTo(r.topLeft());
        shape.lineTo(r.topRight());
        shape.lineTo(r.right(), r.bottom() - radius);
        // Qt angles run counterclockwise from three o'clock: 0 sweeping −90 draws the bottom-right
        // corner, and −90 sweeping −90 below draws the bottom-left; the top corners stay square.
        shape.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
        shape.lineTo(r.left() + radius, r.bottom());
        shape.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), -90, -90);
        shape.closeSubpath();
        // Both fills below are clipped to the shape, so the well colour and the one-pixel top
        // hairline follow the rounded corners.
        p.setClipPath(shape);
        p.fillRect(r, QColor(Theme::well.opacity(0.6)));
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), QColor(Theme::ink.opacity(0.12)));
    }
};

// A 1-point hairline between the counters.
class Hairline : public QWidget
{
public:
    // 44 high to span a counter and its caption.
    explicit Hairline(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(1, 44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(Theme::ink.opacity(0.15)));
    }
};

// Wraps `content` in a box with the given margins; a non-empty `alignment` keeps the content at
// its own size instead of stretching it across the box.
QWidget *padded(QWidget *content, int left, int top, int right, int bottom, Qt::Alignment alignment = {})
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(content, 0, alignment);
    return box;
}

// Today, this calendar week, every incident.
QList<int> counterValues(const Analytics &stats)
{
    // Order matches the labels in buildStats(): today, the current week (week 0), and every stored
    // incident.
    return {stats.todayCount(), stats.countIn(stats.week(0)), int(stats.events.size())};
}

} // namespace

MenuPanelView::MenuPanelView(AppModel &model, std::function<void()> close, std::optional<int> seed,
                             QWidget *parent)
    : QWidget(parent), m_model(model), m_close(std::move(close)),
      m_seed(seed.value_or(int(QRandomGenerator::system()->bounded(1000))))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    // Room around the card: its hard shadow needs 4 of the right and bottom margins.
    outer->setContentsMargins(8, 6, 12 - 4, 12 - 4);
    outer->setSpacing(0);
    // The view always takes its layout's size hint, so it resizes itself whenever its content
    // changes.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // The card's column holds one fixed-width body; all rows go into the body's `stack`.
    m_card = new BrutalCard(0, Theme::card, 20, 4);
    outer->addWidget(m_card);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *body = new QWidget;
    body->setFixedWidth(kCardWidth);
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    column->addWidget(body);

    stack->addWidget(buildHeader());

    m_button = new EStopButton(230, ButtonSkin::classic, [this] { press(); });
    followChosenSkin(m_model.prefs(), m_button,
                     [button = m_button](ButtonSkin skin) { button->setSkin(skin); });
    m_button->addShortcut(QKeySequence(Qt::Key_Return));
    // Straight in the card's column, not in a box of its own: the ground shadow falls past the
    // button's box and only the parent has room for it.
    stack->addSpacing(2);
    stack->addWidget(m_button, 0, Qt::AlignHCenter);

    m_line = new ThemedText(QString(), Fonts::rounded(13, QFont::DemiBold), Theme::ink);
    m_line->setCrossFade(true);
    stack->addWidget(padded(m_line, 0, 6, 0, 0, Qt::AlignHCenter));

    stack->addWidget(buildStats());

    m_middle = new QWidget;
    m_middle->setFixedHeight(kMiddleHeight);
    m_middleStack = new QStackedLayout(m_middle);
    // Normally one page is shown; press() switches to StackAll for the duration of a cross-fade.
    m_middleStack->setStackingMode(QStackedLayout::StackOne);
    m_quote = buildQuote();
    m_middleStack->addWidget(m_quote);
    stack->addWidget(padded(m_middle, 16, 12, 16, 0));

    stack->addWidget(padded(buildFooter(), 0, 12, 0, 0));

    // The switch to the after-press look runs inside one spring: the quip box and the picker
    // stand on top of each other, one fading out as the other fades in.
    m_fade = new SpringAnimator(0.5, 0.85, this);
    // Starting settled at 1 means nothing fades until the first press sets the spring back to 0.
    m_fade->jumpTo(1.0);
    connect(m_fade, &SpringAnimator::valueChanged, this, [this](qreal v) {
        // The fade effects exist only during a cross-fade; outside one both casts yield null and
        // each value change does nothing.
        if (auto *out = qobject_cast<FadeEffect *>(m_quote->graphicsEffect()))
            out->setOpacity(1 - v);
        if (m_picker) {
            if (auto *in = qobject_cast<FadeEffect *>(m_picker->graphicsEffect()))
                in->setOpacity(v);
        }
    });
    // When the spring comes to rest, the effects are removed and the stack returns to showing one
    // page.
    connect(m_fade, &SpringAnimator::settled, this, &MenuPanelView::finishCrossFade);

    auto *tick = new QTimer(this);
    tick->setInterval(kLastIncidentRefreshMs);
    connect(tick, &QTimer::timeout, this, &MenuPanelView::refreshLastIncident);
    tick->start();

    // Any of these may change the counts or the line, so each one reruns the full refresh().
    connect(&m_model.store(), &Store::changed, this, &MenuPanelView::refresh);
    connect(&m_model, &AppModel::logTickChanged, this, &MenuPanelView::refresh);
    connect(&m_model, &AppModel::dayChanged, this, &MenuPanelView::refresh);
    connect(&m_model, &AppModel::shortcutChanged, this, &MenuPanelView::refreshShortcut);
    connect(&m_model, &AppModel::freshAchievementChanged, this, &MenuPanelView::refreshBanner);
    // Called once here so the panel opens already showing the current line, figures, key caps and
    // banner.
    refresh();
    refreshShortcut();
    refreshBanner();
}

MenuPanelView::~MenuPanelView() = default;

QWidget *MenuPanelView::buildHeader()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 14, 14, 0);
    // The `-2.0` and colour are passed straight to TapeLabel; the gear opens the dashboard on its
    // settings tab.
    layout->addWidget(new TapeLabel(QStringLiteral("Grumblix"), -2.0, Theme::tape));
    layout->addStretch(1);
    auto *settings = new GhostButton(QString());
    settings->setSymbol(QStringLiteral("gearshape.fill"));
    settings->setToolTip(QStringLiteral("Settings"));
    settings->setAccessibleName(QStringLiteral("Settings"));
    connect(settings, &QAbstractButton::clicked, this,
            [this] { openDashboard(int(DashboardTab::settings)); });
    layout->addWidget(settings);
    return row;
}

QWidget *MenuPanelView::buildStats()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 14, 16, 0);
    layout->setSpacing(0);
    const QStringList labels{QStringLiteral("today"), QStringLiteral("this week"), QStringLiteral("total")};
    const QList<int> values =
        m_model.isLoading() ? QList<int>{0, 0, 0} : counterValues(LiveQueries::analytics(m_model));
    // Start at the current figures: only later changes roll. While the store's incidents are
    // still being read they are not known: refresh() hides the counters until they are.
    for (int i = 0; i < labels.size(); ++i) {
        // A hairline before every counter except the first: two hairlines between three counters.
        if (i > 0)
            layout->addWidget(new Hairline, 0, Qt::AlignVCenter);
        auto *stat = new QWidget;
        auto *column = new QVBoxLayout(stat);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(5);
        // m_counters keeps label order, so index 0 is today's counter, which press() reads for its
        // announcement.
        auto *counter = new FlapCounter(values[i], 17, 1, Theme::white);
        m_counters.append(counter);
        column->addWidget(counter, 0, Qt::AlignHCenter);
        column->addWidget(new ThemedText(labels[i], Fonts::rounded(11, QFont::DemiBold), Theme::dim), 0,
                          Qt::AlignHCenter);
        // Stretch 1 for each stat gives the three columns equal widths.
        layout->addWidget(stat, 1, Qt::AlignVCenter);
    }
    return row;
}

QWidget *MenuPanelView::buildQuote()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The stretches above and below centre the quip box and last-incident line inside the
    // fixed-height middle area.
    layout->addStretch(1);
    auto *well = new WellBox(14);
    auto *wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(0, 14, 0, 14);
    // Same modulo as the slogan: seed 537 with 12 taglines gives tagline 9.
    const QString tagline = Copy::taglines().at(m_seed % Copy::taglines().size());
    m_quip = new ThemedText(QChar(0x201C) + tagline + QChar(0x201D), Fonts::rounded(14, QFont::DemiBold),
                            Theme::ink);
    wellLayout->addWidget(m_quip);
    layout->addWidget(well);
    // Empty until refresh() calls refreshLastIncident() at the end of the constructor.
    m_lastIncident = new ThemedText(QString(), Fonts::rounded(11, QFont::Medium), Theme::dim);
    layout->addWidget(m_lastIncident, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

QWidget *MenuPanelView::buildPicker(const VorpEvent &event)
{
    auto *picker = new QWidget;
    // Hover handling plus this view as event filter is what turns the pointer entering and leaving
    // the picker into pickerHovered() calls.
    picker->setAttribute(Qt::WA_Hover);
    picker->installEventFilter(this);
    auto *layout = new QVBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    auto *chip = new StatusChip;
    chip->setText(QStringLiteral("LOGGED ✓"));
    m_chip = chip;
    status->addWidget(chip, 0, Qt::AlignVCenter);
    // Reset before building, so appText() and shownAppText() never read the label of the picker
    // being replaced; it stays null when the incident has no app name.
    m_appName = nullptr;
    if (event.appName) {
        status->addWidget(new AppIconView(event.bundleIdentifier, 14), 0, Qt::AlignVCenter);
        auto *name = new ThemedLabel(*event.appName, appNameFont(), Theme::ink);
        // Preferred width lets the name shrink below its hint, so it is the part of the row that
        // gives way, while the Fixed question keeps its full width.
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_appName = name;
        status->addWidget(name, 0, Qt::AlignVCenter);
    }
    status->addStretch(1);
    m_question =
        new ThemedText(QStringLiteral("What happened?"), Fonts::rounded(11, QFont::Medium), Theme::dim);
    m_question->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    status->addWidget(m_question, 0, Qt::AlignVCenter);
    layout->addLayout(status);

    // Starts with no selection; a click on a trigger calls choose() with that trigger's key.
    m_grid = new TriggerGrid(LiveQueries::visibleTriggers(m_model), std::nullopt, 5, true,
                             [this](const Trigger &t) { choose(t.key); });
    layout->addWidget(m_grid);
    layout->addStretch(1);
    return picker;
}

QWidget *MenuPanelView::buildFooter()
{
    auto *strip = new FooterStrip;
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(2);
    auto *dashboard = new GhostButton(QStringLiteral("Dashboard"));
    auto *report = new GhostButton(QStringLiteral("Report"));
    connect(dashboard, &QAbstractButton::clicked, this,
            [this] { openDashboard(int(DashboardTab::overview)); });
    connect(report, &QAbstractButton::clicked, this, [this] { openDashboard(int(DashboardTab::report)); });
    layout->addWidget(dashboard, 0, Qt::AlignVCenter);
    layout->addWidget(report, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // Starts with no keys; refreshShortcut() fills them from the model.
    m_keys = new KeyCaps({}, 10);
    layout->addWidget(m_keys, 0, Qt::AlignVCenter);
    return strip;
}

void MenuPanelView::press()
{
    // The model records the incident; the view keeps a copy so choose() can file it and
    // buildPicker() can show its app.
    const VorpEvent event = m_model.log(EventSource::menuBar);
    m_logged = event;
    // A new incident has no trigger yet: the chip reads "LOGGED ✓" and leaving the picker can
    // re-arm the close.
    m_chosen.reset();

    QWidget *old = m_picker;
    // The quip box is only left once, on the first press; later presses replace one picker with
    // another.
    const bool fromQuote = !old;
    if (old)
        finishCrossFade();
    m_picker = buildPicker(event);
    m_middleStack->addWidget(m_picker);
    // The picker is read after the button, whatever was built before it.
    TabOrder::follow(m_button, m_picker);
    // Picker-to-picker swaps, and every swap with animations off, happen at once in the else
    // branch.
    if (fromQuote && SpringAnimator::animationsEnabled()) {
        // Quip box to picker: both shown, cross-fading on the panel's spring.
        auto *out = new FadeEffect(m_quote);
        m_quote->setGraphicsEffect(out);
        auto *in = new FadeEffect(m_picker);
        in->setOpacity(0);
        m_picker->setGraphicsEffect(in);
        m_middleStack->setStackingMode(QStackedLayout::StackAll);
        m_middleStack->setCurrentWidget(m_picker);
        // In StackAll mode the quote must be visible under the picker for the two to blend.
        m_quote->show();
        // From 0 (quote opaque, picker transparent) the spring carries the value to 1, driving
        // both opacities through the handler set up in the constructor.
        m_fade->jumpTo(0.0);
        m_fade->setTarget(1.0);
    } else {
        m_middleStack->setCurrentWidget(m_picker);
    }
    if (old) {
        m_middleStack->removeWidget(old);
        // Deletion waits for the event loop, after this call and the layout have let go of the old
        // picker.
        old->deleteLater();
    }
    // Brings the counters, line and chip up to date with the incident just logged.
    refresh();
    // The keyboard stays on the button, which says nothing new: the count is read out (once known).
    KitAccessible::announce(m_button, m_model.isLoading() ? SpokenResults::logged()
                                                          : SpokenResults::logged(m_counters[0]->value()));
    // The longest delay: time enough to pick a trigger.
    scheduleClose(3.5);
}

void MenuPanelView::finishCrossFade()
{
    // Called both by the spring's settled signal and by press(); outside a cross-fade there is
    // nothing to undo.
    if (m_middleStack->stackingMode() != QStackedLayout::StackAll)
        return;
    // Setting a null effect deletes the widget's current effect, leaving the quote and picker
    // drawn normally.
    m_quote->setGraphicsEffect(nullptr);
    if (m_picker)
        m_picker->setGraphicsEffect(nullptr);
    m_middleStack->setStackingMode(QStackedLayout::StackOne);
    // Back in StackOne, making the picker current again is what hides the quote beneath it.
    if (m_picker)
        m_middleStack->setCurrentWidget(m_picker);
}

void MenuPanelView::choose(const QString &key)
{
    // A trigger can only be chosen for an incident this panel logged.
    if (!m_logged)
        return;
    m_model.setTrigger(key, *m_logged);
    m_logged->triggerKey = key;
    // With a choice made, the chip reads "FILED ✓" and leaving the picker no longer re-arms the
    // close.
    m_chosen = key;
    if (m_grid)
        m_grid->setSelected(key);
    refresh();
    KitAccessible::announce(this, SpokenResults::filedUnder(info(m_model.allTriggers(), key).name));
    // A short delay: once the incident is filed the panel has nothing left to ask.
    scheduleClose(0.7);
}

void MenuPanelView::scheduleClose(double seconds)
{
    // With auto-close off in preferences, no timer is ever armed and any pending one is kept as
    // is.
    if (!m_model.prefs().autoClosePanel())
        return;
    // Only one close is ever pending: a new delay replaces the old one, e.g. choose()'s 0.7 s
    // replaces press()'s 3.5 s.
    cancelClose();
    m_closeWork = new QTimer(this);
    m_closeWork->setSingleShot(true);
    // Seconds to whole milliseconds: 3.5 gives 3500.
    m_closeWork->setInterval(qRound(seconds * 1000));
    connect(m_closeWork, &QTimer::timeout, this, [this] {
        if (m_close)
            m_close();
    });
    m_closeWork->start();
}

void MenuPanelView::cancelClose()
{
    if (m_closeWork) {
        m_closeWork->stop();
        // Deleted later rather than at once: if m_close hides the panel, hideEvent() reaches this
        // while the same timer is still emitting timeout.
        m_closeWork->deleteLater();
        m_closeWork = nullptr;
    }
}

bool MenuPanelView::isClosePending() const
{
    // A fired single-shot timer is kept until the next cancel but is no longer active, so this
    // turns false once the close has run.
    return m_closeWork && m_closeWork->isActive();
}

int MenuPanelView::pendingCloseMs() const
{
    // The armed delay, not the time left: 3500 right after a press, however long ago it was.
    return isClosePending() ? m_closeWork->interval() : -1;
}

void MenuPanelView::pickerHovered(bool inside)
{
    // Hovering the picker holds the panel open; leaving an unfiled picker gives 2 s before
    // closing.
    if (inside) {
        cancelClose();
    } else if (!m_chosen) {
        scheduleClose(2.0);
    }
}

bool MenuPanelView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the picker has this filter installed; its events are observed, never consumed.
    if (watched == m_picker) {
        if (event->type() == QEvent::Enter)
            pickerHovered(true);
        else if (event->type() == QEvent::Leave)
            pickerHovered(false);
    }
    return QWidget::eventFilter(watched, event);
}

void MenuPanelView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keyboard starts on the big button, so Return and Space press it; Tab goes on from there.
    if (!window()->focusWidget())
        m_button->setFocus(Qt::OtherFocusReason);
}

void MenuPanelView::hideEvent(QHideEvent *event)
{
    // Closed by any route: a close armed by this panel must not close the next one.
    cancelClose();
    QWidget::hideEvent(event);
}

void MenuPanelView::openDashboard(int tab)
{
    // The dashboard takes over, so a close armed earlier is dropped before it is shown.
    cancelClose();
    m_model.setDashboardTab(DashboardTab(tab));
    m_model.showDashboard();
}

void MenuPanelView::refresh()
{
    // Figures only once every incident is in: before, the counters wait and the line after a
    // press is the slogan, which counts nothing.
    const bool known = !m_model.isLoading();
    // Computed even while loading, since the counters still need their values list below.
    const Analytics stats = LiveQueries::analytics(m_model);
    if (m_logged && known) {
        // The after-press text may span lines; joining them with spaces keeps the line under the
        // button to one row.
        m_line->setText(Copy::afterPress(stats.todayCount()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    } else {
        // Same seed and modulo on every call, so this line does not change from refresh to
        // refresh.
        m_line->setText(Copy::slogans().at(m_seed % Copy::slogans().size()));
    }
    const QList<int> values = counterValues(stats);
    for (int i = 0; i < m_counters.size(); ++i)
        m_counters[i]->setKnownValue(known ? std::optional(values[i]) : std::nullopt);
    if (m_picker) {
        // m_chip is only ever set to the StatusChip built in buildPicker(), and is set whenever a
        // picker exists.
        static_cast<StatusChip *>(m_chip)->setText(m_chosen ? QStringLiteral("FILED ✓")
                                                            : QStringLiteral("LOGGED ✓"));
        if (m_grid) {
            const QList<Trigger> visible = LiveQueries::visibleTriggers(m_model);
            // The grid is handed a new list only when the visible triggers actually differ from
            // what it shows.
            if (LiveQueries::triggersDiffer(m_grid->triggers(), visible))
                m_grid->setTriggers(visible);
        }
    }
    refreshLastIncident();
}

void MenuPanelView::refreshLastIncident()
{
    // The store keeps incidents oldest first: the newest is the last.
    const EventSnapshot events = m_model.store().events();
    std::optional<QDateTime> newest;
    // An empty store leaves `newest` unset.
    if (!events.isEmpty())
        newest = events.last().timestamp;
    // While the incidents are read, the newest is known only once one was logged meanwhile.
    if (!newest && m_model.isLoading()) {
        m_lastIncident->setText(QString());
        return;
    }
    // Once loading is over, an empty store still gets a line: an unset `newest` is passed on as
    // is.
    m_lastIncident->setText(Copy::relative(newest, m_model.now()));
}

void MenuPanelView::refreshShortcut()
{
    const QStringList caps = m_model.shortcutKeyCaps();
    m_keys->setKeys(caps);
    // Keys {"Ctrl", "Shift", "G"} give "Log from anywhere with Ctrl+Shift+G".
    m_keys->setToolTip(QStringLiteral("Log from anywhere with ") + caps.join(QLatin1Char('+')));
}

void MenuPanelView::refreshBanner()
{
    const Achievement *fresh = m_model.freshAchievement();
    if (fresh) {
        // Built and animated in once; a later fresh achievement only updates the banner already
        // shown.
        if (!m_banner) {
            m_banner = new AchievementBanner(*fresh, this);
            m_banner->show();
            m_banner->raise();
            m_banner->enter();
        } else {
            m_banner->setAchievement(fresh->emoji, fresh->title);
        }
        // Placed on every change, since a new banner has no geometry yet and an updated one may
        // need a new height.
        placeBanner();
    } else if (m_banner) {
        AchievementBanner *banner = m_banner;
        // The banner is deleted only after its leave animation ends; clearing m_banner now lets a
        // new achievement build a new banner while the old one is still leaving.
        connect(banner, &AchievementBanner::left, banner, &QObject::deleteLater);
        banner->leave();
        m_banner = nullptr;
    }
}

void MenuPanelView::placeBanner()
{
    if (!m_banner)
        return;
    // The banner is a child of this view outside any layout, so it is placed by hand over the
    // card.
    const QRect card = m_card->geometry();
    // A card 324 wide gives a banner 300 wide.
    const int width = card.width() - 4 - 20; // inside the card, 10 from each side
    const int height = m_banner->sizeHint().height();
    m_banner->setGeometry(card.left() + 10, card.top() + 10, width, height);
}

void MenuPanelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The card moves or resizes with the view, so the banner is placed again.
    placeBanner();
}

QString MenuPanelView::line() const
{
    return m_line->text();
}

QList<int> MenuPanelView::counts() const
{
    QList<int> values;
    for (const FlapCounter *c : m_counters)
        values.append(c->value());
    return values;
}

QString MenuPanelView::quip() const
{
    return m_quip->text();
}

QString MenuPanelView::lastIncidentLine() const
{
    return m_lastIncident->text();
}

QString MenuPanelView::chipText() const
{
    // Empty before the first press, when no picker or chip exists yet.
    return m_chip ? static_cast<StatusChip *>(m_chip)->text() : QString();
}

QString MenuPanelView::appText() const
{
    // Empty before a press and for an incident with no app name.
    return m_appName ? static_cast<ThemedLabel *>(m_appName)->text() : QString();
}

QWidget *MenuPanelView::questionLabel() const
{
    return m_question;
}

QString MenuPanelView::shownAppText() const
{
    if (!m_appName)
        return QString();
    // What the label draws: its text elided to its width.
    return QFontMetricsF(appNameFont())
        .elidedText(static_cast<ThemedLabel *>(m_appName)->text(), Qt::ElideRight, m_appName->width());
}

bool MenuPanelView::showsPicker() const
{
    // True from the moment of a press, including while the picker is still fading in.
    return m_picker && m_middleStack->currentWidget() == m_picker;
}

bool MenuPanelView::isCrossFading() const
{
    // True from the start of a cross-fade until finishCrossFade() runs.
    return m_middleStack->stackingMode() == QStackedLayout::StackAll;
}
