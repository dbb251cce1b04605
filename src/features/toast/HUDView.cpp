/*
 * Builds the toast's content inside a card: a header (mini button, title, where it was logged with
 * an optional app icon, today's count), a filing area, and an achievement banner when there is
 * one. The filing area is either a TriggerGrid picker or a chip naming the chosen trigger.
 * choose() files through the model, and showFiling() replaces the picker. When the toast is
 * visible and animations are on, that replacement runs through a FilingSwap; otherwise it happens
 * at once. Store and model signals call refresh() and refreshBanner(). announce() rebuilds the
 * accessible name from the texts on show after each change.
 */
#include "features/toast/HUDView.h"

#include "app/AppModel.h"
#include "models/Store.h"
#include "services/Achievement.h"
#include "ui/AchievementBanner.h"
#include "ui/AppIconCache.h"
#include "ui/BrutalCard.h"
#include "ui/ChosenSkin.h"
#include "ui/FadeEffect.h"
#include "ui/FlapCounter.h"
#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/LiveQueries.h"
#include "ui/MiniButton.h"
#include "ui/SpokenResults.h"
#include "ui/SpringAnimator.h"
#include "ui/ThemedText.h"
#include "ui/TriggerGrid.h"
#include "ui/WellBox.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kContentWidth = 340;

QString filedLine(const TriggerInfo &trigger)
{
    // For example an emoji, two spaces, "Filed under " and the name, then a check mark; announce()
    // collapses the double space.
    return trigger.emoji + QStringLiteral("  Filed under ") + trigger.name + QStringLiteral(" ✓");
}

QFont titleFont()
{
    QFont f = Fonts::font(20, QFont::Black);
    f.setStretch(QFont::Condensed);
    return f;
}

// The picker giving way to the filed chip: both drawn at the top of the filing area, the grid
// fading out and the chip in, while the area's height springs from the grid's to the chip's.
class FilingSwap : public QWidget
{
public:
    // Takes ownership of both widgets by reparenting them. The start height is the grid's current
    // height and the end height is the chip's size hint. The chip starts fully transparent. The
    // spring runs from 0 to 1: each value fades one widget against the other and resizes the area,
    // and settling calls finish().
    FilingSwap(QWidget *grid, QWidget *chip, QWidget *parent = nullptr)
        : QWidget(parent), m_grid(grid), m_chip(chip), m_from(grid->height()), m_to(chip->sizeHint().height())
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_grid->setParent(this);
        m_chip->setParent(this);
        m_gridFade = new FadeEffect(m_grid);
        m_grid->setGraphicsEffect(m_gridFade);
        m_chipFade = new FadeEffect(m_chip);
        m_chipFade->setOpacity(0);
        m_chip->setGraphicsEffect(m_chipFade);
        m_grid->show();
        m_chip->show();
        m_spring = new SpringAnimator(0.5, 0.85, this);
        connect(m_spring, &SpringAnimator::valueChanged, this, [this](qreal v) { setProgress(v); });
        connect(m_spring, &SpringAnimator::settled, this, [this] { finish(); });
        m_spring->jumpTo(0);
        m_spring->setTarget(1);
    }
    // Running while the grid still exists; finish() deletes it and clears the pointer.
    bool isRunning() const { return m_grid; }
    // Width follows the chip; height is the animated value, reported as the fixed size too, so the
    // layout follows every step.
    QSize sizeHint() const override { return QSize(m_chip->sizeHint().width(), m_height); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void setProgress(qreal v)
    {
        m_gridFade->setOpacity(1 - v);
        m_chipFade->setOpacity(v);
        // Linear blend of the two heights: from 200 to 40 at v = 0.5 gives 120. The result never
        // goes below 0.
        m_height = qMax(0, qRound(m_from + (m_to - m_from) * v));
        updateGeometry();
        place();
    }
    void finish()
    {
        // A second call after the grid is gone does nothing.
        if (!m_grid)
            return;
        setProgress(1);
        // Removing the chip's effect leaves it drawn as a plain widget at full opacity.
        delete m_grid;
        m_grid = nullptr;
        m_chip->setGraphicsEffect(nullptr);
        m_height = m_to;
        updateGeometry();
    }
    void place()
    {
        // Both sit at the top. The grid keeps its original height and the chip its final one, so
        // the shrinking or growing area reveals or hides them rather than squeezing them.
        if (m_grid)
            m_grid->setGeometry(0, 0, width(), m_from);
        m_chip->setGeometry(0, 0, width(), m_to);
    }

    QWidget *m_grid;
    QWidget *m_chip;
    int m_from;
    int m_to;
    // Initialised from m_from, which is declared before it and so already set.
    int m_height = m_from;
    FadeEffect *m_gridFade;
    FadeEffect *m_chipFade;
    SpringAnimator *m_spring;
};

} // namespace

HUDView::HUDView(AppModel &model, const VorpEvent &event, std::function<void()> onChosen,
                 std::function<void(bool)> onHover, QWidget *parent)
    : QWidget(parent), m_model(model), m_event(event), m_onChosen(std::move(onChosen)),
      m_onHover(std::move(onHover))
{
    // Translucency lets the space around the card stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Read out when it shows, without taking the keyboard from the application in front.
    KitAccessible::setRole(this, QAccessible::Notification);
    auto *outer = new QVBoxLayout(this);
    // Room around the card; its slab takes 4 of the trailing and bottom margins.
    outer->setContentsMargins(6, 4, 10 - 4, 10 - 4);
    // A fixed-size constraint makes the toast take exactly its content's size as that content
    // changes.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto *card = new BrutalCard(14, Theme::card, 18, 4);
    outer->addWidget(card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    content->setFixedWidth(kContentWidth);
    cardLayout->addWidget(content);
    m_stack = new QVBoxLayout(content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(12);

    // Header
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new MiniButton(34, chosenSkin(m_model.prefs())), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(new ThemedText(QStringLiteral("GRUMBLIX"), titleFont(), Theme::ink, Qt::AlignLeft));
    auto *where = new QHBoxLayout;
    where->setSpacing(5);
    // The app icon appears only when the event names an app; m_showsIcon records that for
    // showsAppIcon().
    if (m_event.appName) {
        m_showsIcon = true;
        where->addWidget(new AppIconView(m_event.bundleIdentifier, 13), 0, Qt::AlignVCenter);
    }
    const QString logged =
        m_event.appName ? QStringLiteral("Logged in ") + *m_event.appName : QStringLiteral("Logged");
    m_logged = new ThemedText(logged, Fonts::rounded(11, QFont::Medium), Theme::dim, Qt::AlignLeft);
    where->addWidget(m_logged, 0, Qt::AlignVCenter);
    where->addStretch(1);
    titles->addLayout(where);
    header->addLayout(titles, 0);
    header->addStretch(1);
    auto *count = new QVBoxLayout;
    count->setSpacing(3);
    // While the model is loading the counter starts at 0; refresh() then gives it the known value
    // or none.
    m_today =
        new FlapCounter(m_model.isLoading() ? 0 : LiveQueries::todayCount(m_model), 18, 1, Theme::white);
    count->addWidget(m_today, 0, Qt::AlignRight);
    m_todayLabel = new ThemedText(QStringLiteral("today"), Fonts::rounded(10, QFont::DemiBold), Theme::dim,
                                  Qt::AlignRight);
    // Retaining its size when hidden keeps the header from shifting when the "today" label hides
    // while the count is unknown.
    QSizePolicy kept = m_todayLabel->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    m_todayLabel->setSizePolicy(kept);
    count->addWidget(m_todayLabel, 0, Qt::AlignRight);
    header->addLayout(count);
    m_stack->addLayout(header);

    // An incident that already carries a trigger shows as filed from the start.
    m_chosen = m_event.triggerKey;
    // m_grid is still null here, so showFiling() never animates at construction; it builds the
    // chip or the picker directly.
    showFiling();

    connect(&m_model.store(), &Store::changed, this, &HUDView::refresh);
    connect(&m_model, &AppModel::logTickChanged, this, &HUDView::refresh);
    connect(&m_model, &AppModel::dayChanged, this, &HUDView::refresh);
    connect(&m_model, &AppModel::freshAchievementChanged, this, &HUDView::refreshBanner);
    refresh();
    refreshBanner();
}

QWidget *HUDView::makeChip()
{
    // The trigger is looked up among the visible triggers for the chip's emoji and name.
    const TriggerInfo trigger = info(LiveQueries::visibleTriggers(m_model), m_chosen);
    // One centred line on a rounded well.
    auto *chip = new WellBox(9);
    auto *layout = new QVBoxLayout(chip);
    layout->setContentsMargins(0, 8, 0, 8);
    m_filed = new ThemedText(filedLine(trigger), Fonts::rounded(13, QFont::Bold), Theme::ink);
    layout->addWidget(m_filed);
    return chip;
}

void HUDView::showFiling()
{
    QWidget *grid = m_grid;
    // The animated swap needs a picker on screen, a chosen trigger, a visible toast and animations
    // turned on.
    if (grid && m_chosen && isVisible() && SpringAnimator::animationsEnabled()) {
        // Picked: the grid gives way to the chip inside one spring.
        m_stack->removeWidget(grid);
        m_grid = nullptr;
        m_filing = new FilingSwap(grid, makeChip());
        m_stack->insertWidget(1, m_filing);
        return;
    }
    // On the direct path, whatever filled the area before (picker, chip or swap) is removed and
    // deleted later. Deleting later keeps a widget alive if this runs from inside its own click
    // handler.
    if (m_filing) {
        m_stack->removeWidget(m_filing);
        m_filing->deleteLater();
    }
    m_grid = nullptr;
    // Both pointers are cleared before building: makeChip() sets m_filed again, and the else
    // branch sets m_grid.
    m_filed = nullptr;
    if (m_chosen) {
        m_filing = makeChip();
    } else {
        m_grid = new TriggerGrid(LiveQueries::visibleTriggers(m_model), std::nullopt, 5, false,
                                 [this](const Trigger &t) { choose(t.key); });
        m_filing = m_grid;
    }
    // Below the header, above a banner.
    m_stack->insertWidget(1, m_filing);
}

void HUDView::choose(const QString &key)
{
    // Filed before anyone is told, so whatever onChosen sets off sees it filed.
    m_model.setTrigger(key, m_event);
    // The event copy keeps the key too, so event() reads as filed afterwards.
    m_event.triggerKey = key;
    m_chosen = key;
    showFiling();
    // The accessible name is rebuilt so it now includes the filed line.
    announce();
    // The toast never has the keyboard, so its new name goes unheard: the filing is read out as a notice.
    KitAccessible::announce(this, SpokenResults::filedUnder(info(m_model.allTriggers(), key).name));
    if (m_onChosen)
        m_onChosen();
}

void HUDView::announce()
{
    // What a screen reader says of the toast: the same facts it shows.
    QString text = QStringLiteral("Grumblix. ") + m_logged->text() + QLatin1Char('.');
    // Today's count once it is known (see refresh()).
    if (!m_today->isHidden())
        text += QLatin1Char(' ') + QString::number(m_today->value()) + QStringLiteral(" today.");
    if (m_filed)
        text += QLatin1Char(' ') + m_filed->text().simplified();
    setAccessibleName(text);
}

void HUDView::refresh()
{
    // While the store's incidents are still being read, today's count waits for them.
    m_today->setKnownValue(m_model.isLoading() ? std::nullopt
                                               : std::optional(LiveQueries::todayCount(m_model)));
    m_todayLabel->setVisible(!m_today->isHidden());
    if (m_grid) {
        const QList<Trigger> visible = LiveQueries::visibleTriggers(m_model);
        // The picker is rebuilt only when the visible triggers actually differ, not on every store
        // change.
        if (LiveQueries::triggersDiffer(m_grid->triggers(), visible))
            m_grid->setTriggers(visible);
    } else if (m_filed && m_chosen) {
        const TriggerInfo trigger = info(LiveQueries::visibleTriggers(m_model), m_chosen);
        m_filed->setText(filedLine(trigger));
    }
    announce();
}

void HUDView::refreshBanner()
{
    const Achievement *fresh = m_model.freshAchievement();
    // Three cases. A new fresh achievement with no banner gets a banner appended at the bottom and
    // entered; a banner already showing takes the new emoji and title; no fresh achievement
    // removes the banner. m_banner is a QPointer, so a banner deleted elsewhere reads as null
    // here.
    if (fresh && !m_banner) {
        m_banner = new AchievementBanner(*fresh);
        m_stack->addWidget(m_banner);
        m_banner->enter();
    } else if (fresh) {
        m_banner->setAchievement(fresh->emoji, fresh->title);
    } else if (m_banner) {
        // The pointer is cleared before the banner leaves, so the deleted banner is never
        // reachable through banner().
        AchievementBanner *banner = m_banner;
        m_banner = nullptr;
        m_stack->removeWidget(banner);
        banner->deleteLater();
    }
}

int HUDView::todayCount() const
{
    return m_today->value();
}

QString HUDView::loggedText() const
{
    return m_logged->text();
}

QString HUDView::filedText() const
{
    // Empty while the picker shows, since m_filed is null then.
    return m_filed ? m_filed->text() : QString();
}

void HUDView::enterEvent(QEnterEvent *event)
{
    // The owner hears when the pointer enters and leaves so it can keep the toast up meanwhile.
    if (m_onHover)
        m_onHover(true);
    QWidget::enterEvent(event);
}

void HUDView::leaveEvent(QEvent *event)
{
    if (m_onHover)
        m_onHover(false);
    QWidget::leaveEvent(event);
}

bool HUDView::isSwapping() const
{
    // The area may be a picker, a chip or a swap. After its spring settles, a swap stays in place
    // holding the chip but no longer counts as running.
    auto *swap = dynamic_cast<FilingSwap *>(m_filing);
    return swap && swap->isRunning();
}
