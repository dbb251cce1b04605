/*
 * Builds the achievements page: a header with the count unlocked, and a grid of tiles with one
 * tile per achievement. AchievementsView::refresh asks the model for the list. When the list
 * equals what is shown, nothing changes; otherwise it makes every card anew and hands them to
 * AchievementGridView::setCards, which deletes the old cards, adopts the new ones and keeps the
 * keyboard on the tile at the same index. The grid places the tiles itself: place() sets each
 * card's geometry from the column count and the row heights that rowHeights works out, and
 * heightForWidth adds up those rows so the enclosing layout gives the grid the height it needs.
 */
#include "features/achievements/AchievementsView.h"

#include "app/AppModel.h"
#include "features/achievements/AchievementGrid.h"
#include "services/AchievementService.h"
#include "ui/DashboardFonts.h"
#include "ui/FocusRing.h"
#include "ui/KitAccessible.h"
#include "ui/Labels.h"
#include "ui/PageHeader.h"
#include "ui/PageRefresh.h"
#include "ui/PageScroll.h"
#include "ui/Paint.h"
#include "ui/RovingFocus.h"
#include "ui/SymbolView.h"
#include "ui/TabOrder.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The floor for each tile's height, and also the grid's minimum height; rows grow past it when
// their text needs more.
constexpr int minTileHeight = 170;
constexpr qreal emojiSize = 34;

// The emoji in colour, or greyed and faded while the achievement is locked.
class EmojiBadge : public QWidget
{
public:
    EmojiBadge(const QString &emoji, bool colour) : m_emoji(emoji), m_colour(colour)
    {
        // The box is 1.3 times the font size, int(44.2) = 44 for 34, so the centred glyph has room
        // around it.
        setFixedSize(int(emojiSize * 1.3), int(emojiSize * 1.3));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal dpr = devicePixelRatioF();
        // The emoji is drawn into an image at the device pixel ratio first, because greying needs
        // its pixels; at a ratio of 2 the 44 box is 88 pixels.
        QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            ip.setFont(Fonts::font(emojiSize));
            ip.drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter, m_emoji);
        }
        if (!m_colour) {
            // Each pixel becomes the weighted grey of its three channels under its unchanged
            // alpha. Grey never exceeds the largest channel, so the premultiplied pixel stays
            // valid.
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int g = qGray(line[x]);
                    line[x] = qRgba(g, g, g, qAlpha(line[x]));
                }
            }
        }
        QPainter p(this);
        p.setOpacity(m_colour ? 1.0 : 0.35);
        p.drawImage(QPointF(0, 0), image);
    }

private:
    QString m_emoji;
    bool m_colour;
};

// The progress track with its fill, at least 4 wide.
class ProgressBar : public QWidget
{
public:
    explicit ProgressBar(double fraction) : m_fraction(fraction)
    {
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track(0, 0, width(), height());
        p.setBrush(QColor(Theme::grid));
        p.drawRoundedRect(track, 2.5, 2.5);
        p.setBrush(QColor(Theme::ink.opacity(0.7)));
        // The fill is never narrower than 4, so little progress still shows: on a 200-wide track,
        // 0.01 gives 2, which is raised to 4.
        p.drawRoundedRect(QRectF(0, 0, std::max(4.0, track.width() * m_fraction), track.height()), 2.5, 2.5);
    }

private:
    double m_fraction;
};

} // namespace

AchievementCard::AchievementCard(const Achievement &achievement, QWidget *parent)
    : BrutalCard(18, Theme::card, 16, 4, parent), m_achievement(achievement)
{
    const bool unlocked = isUnlocked();
    // Locked tiles sit on the well colour with a lift of 2 instead of 4.
    setFill(unlocked ? Theme::card : Theme::well);
    setLift(unlocked ? 4 : 2);
    setMinimumHeight(minTileHeight);
    // One item of the page's list: its title, then its line and what the tile shows by colour, lock
    // and bar.
    KitAccessible::setRole(this, QAccessible::ListItem);
    setAccessibleName(achievement.title);
    setAccessibleDescription(achievement.detail + QLatin1Char(' ') +
                             (unlocked ? QStringLiteral("Unlocked.")
                                       : QStringLiteral("Locked, %1 of %2.")
                                             .arg(qMin(achievement.progress, achievement.target))
                                             .arg(achievement.target)));
    FocusRing::install();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->addWidget(new EmojiBadge(achievement.emoji, unlocked), 0, Qt::AlignTop);
    top->addStretch(1);
    if (unlocked)
        top->addWidget(new TapeLabel(QStringLiteral("Unlocked"), 3.0, Theme::red), 0, Qt::AlignTop);
    else
        top->addWidget(new SymbolView(QStringLiteral("lock.fill"), 12, Theme::faint), 0, Qt::AlignTop);
    column->addLayout(top);

    column->addWidget(new ThemedLabel(achievement.title.toUpper(), DashboardFonts::display(19),
                                      unlocked ? Theme::ink : Theme::dim, true));
    column->addWidget(
        new ThemedLabel(achievement.detail, Fonts::rounded(12, QFont::Medium), Theme::dim, true));
    column->addStretch(1);
    // Only locked tiles get the bar and its count; unlocked ones end at the stretch.
    if (!unlocked) {
        auto *progress = new QVBoxLayout;
        progress->setSpacing(4);
        progress->addWidget(
            new ProgressBar(AchievementGrid::progressFraction(achievement.progress, achievement.target)));
        progress->addWidget(
            new ThemedLabel(AchievementGrid::progressText(achievement.progress, achievement.target),
                            Fonts::mono(10, QFont::Bold), Theme::dim));
        column->addLayout(progress);
    }
}

void AchievementCard::paintEvent(QPaintEvent *event)
{
    // The focus ring is painted after the card, so it lies over it, along the card's own rect and
    // corner radius.
    BrutalCard::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    FocusRing::paintFor(p, this, cardRect(), radius());
}

AchievementGridView::AchievementGridView(QWidget *parent) : QWidget(parent), m_keys(new RovingFocus(this))
{
    KitAccessible::setRole(this, QAccessible::List);
    setAccessibleName(QStringLiteral("Achievements"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height for width lets the enclosing layout ask heightForWidth, since the row count changes
    // with the column count.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AchievementGridView::setCards(const QList<AchievementCard *> &cards)
{
    // The keyboard stays on the tile at the same place when the tiles are made anew.
    const QList<QWidget *> before = m_keys->items();
    const qsizetype current = before.indexOf(m_keys->current());
    const bool focused = current >= 0 && before.at(current)->hasFocus();
    // The roving focus is emptied before the old cards are deleted, so it holds no pointer to a
    // deleted tile; only the index of the current tile is kept across.
    m_keys->setItems({});
    qDeleteAll(m_cards);
    m_cards = cards;
    for (AchievementCard *card : cards) {
        card->setParent(this);
        card->show();
    }
    m_keys->setItems(QList<QWidget *>(m_cards.begin(), m_cards.end()));
    // Tiles made after the page join the Tab order where the grid stands, not at the end of the window's.
    if (!m_cards.isEmpty())
        TabOrder::follow(TabOrder::before(this), this);
    // If the new list is shorter than the remembered index, no tile is made current.
    if (current >= 0 && current < m_cards.size()) {
        m_keys->setCurrent(m_cards.at(current));
        if (focused)
            m_cards.at(current)->setFocus(Qt::OtherFocusReason);
    }
    updateGeometry();
    place();
}

int AchievementGridView::columnCount() const
{
    return AchievementGrid::columns(width());
}

QList<int> AchievementGridView::rowHeights(int width) const
{
    const int columns = AchievementGrid::columns(width);
    const int cellWidth = int(AchievementGrid::columnWidth(width, columns));
    QList<int> heights;
    for (int i = 0; i < m_cards.size(); ++i) {
        const AchievementCard *card = m_cards[i];
        // A tile's height is the largest of the floor, its height at the cell width and its
        // minimum hint.
        const int h =
            std::max({minTileHeight, card->heightForWidth(cellWidth), card->minimumSizeHint().height()});
        // The first tile of each row opens a height that the rest of the row can only raise: with
        // 3 columns and tiles 170, 200, 180 and 190 tall, the rows are 200 and 190.
        if (i % columns == 0)
            heights << h;
        else
            heights.last() = std::max(heights.last(), h);
    }
    return heights;
}

int AchievementGridView::heightForWidth(int width) const
{
    const QList<int> rows = rowHeights(width);
    int total = 0;
    for (int h : rows)
        total += h;
    // Spacing counts only between rows: rows of 200 and 190 give 390 plus one spacing, and no
    // cards give 0.
    return total + int(AchievementGrid::spacing) * std::max<int>(0, int(rows.size()) - 1);
}

QSize AchievementGridView::sizeHint() const
{
    return {720, heightForWidth(720)};
}

// A width of 230 fits one column.
QSize AchievementGridView::minimumSizeHint() const
{
    // The height follows the width through heightForWidth; a minimum taken at one column would
    // keep the page as tall as a single column at every width.
    return {230, minTileHeight};
}

void AchievementGridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AchievementGridView::place()
{
    const int columns = AchievementGrid::columns(width());
    m_keys->setColumns(columns);
    const double cellWidth = AchievementGrid::columnWidth(width(), columns);
    const QList<int> rows = rowHeights(width());
    double y = 0;
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / columns;
        const int col = i % columns;
        // At each row's first tile, y moves down by the row above plus the spacing.
        if (col == 0 && row > 0)
            y += rows[row - 1] + AchievementGrid::spacing;
        // x steps by the cell width plus the spacing in doubles, and each rectangle is rounded
        // only at the end, so fractions do not add up across a row.
        const double x = col * (cellWidth + AchievementGrid::spacing);
        m_cards[i]->setGeometry(QRectF(x, y, cellWidth, rows[row]).toRect());
    }
}

AchievementsView::AchievementsView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    QVBoxLayout *column = nullptr;
    makePageScroll(this, &column, 26);
    m_header = new PageHeader(QString(), QStringLiteral("Easter eggs of pain."));
    m_grid = new AchievementGridView;
    column->addWidget(m_header);
    column->addWidget(m_grid);
    column->addStretch(1);

    m_refreshTimer = watchForRefresh(m_model, this, [this] { refresh(); });
    refresh();
}

void AchievementsView::refresh()
{
    // A direct call stops the timer that watchForRefresh returned, so it does not run this refresh
    // again right after.
    m_refreshTimer->stop();
    const QList<Achievement> list = m_model.achievements();
    // An equal list keeps the cards as they are, and with them the keyboard's tile.
    if (list == m_shown)
        return;
    m_shown = list;
    const auto unlocked =
        std::count_if(list.begin(), list.end(), [](const Achievement &a) { return a.progress >= a.target; });
    m_header->setEyebrow(QStringLiteral("%1 of %2 unlocked").arg(unlocked).arg(list.size()));
    QList<AchievementCard *> cards;
    for (const Achievement &a : list)
        cards << new AchievementCard(a);
    m_grid->setCards(cards);
}
