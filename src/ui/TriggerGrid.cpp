/*
 * Lays out up to ten trigger tiles in a grid of equal columns and reports the one picked, whether
 * by a click, by Space or Return on a tile, or by its digit key. rebuild() deletes and remakes
 * every tile and digit shortcut whenever the triggers or the numbering change. It puts the new
 * tiles into the Tab order just after whatever comes before the grid, then hands them to
 * RovingFocus so the arrow keys move among them. Each tile animates its hover lift and its press
 * with two springs, and shrinks or cuts its name to fit the tile's width.
 */
#include "ui/TriggerGrid.h"

#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/RovingFocus.h"
#include "ui/SpringAnimator.h"
#include "ui/TabOrder.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QShortcut>
#include <QtMath>

namespace {

constexpr int kSpacing = 6;
constexpr int kMaxTiles = 10;
constexpr qreal kNameSize = 9.5;
// The name shrinks no smaller than 70 % of kNameSize, that is 6.65, before it is cut.
constexpr qreal kLeastNameScale = 0.7;
// Names are measured and drawn at 100 pixels and then scaled, because fonts come only in whole
// pixel sizes.
constexpr qreal kReferencePixels = 100;

QFont referenceNameFont()
{
    return Fonts::rounded(kReferencePixels, QFont::Bold);
}

} // namespace

TriggerTile::TriggerTile(const Trigger &trigger, QWidget *parent)
    : HoverButton(parent), m_trigger(trigger), m_hover(new SpringAnimator(0.18, 0.6, this)),
      m_press(new SpringAnimator(0.12, 0.825, this))
{
    // Each spring repaints the tile on every step, since paintEvent reads the springs' values
    // directly.
    connect(m_hover, &SpringAnimator::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_press, &SpringAnimator::valueChanged, this, qOverload<>(&QWidget::update));
    auto sync = [this] {
        // The hover look stays while pressed; the press sinks the lifted tile.
        m_hover->setTarget(isHovering() ? 1.0 : 0.0);
        m_press->setTarget(isDown() ? 1.0 : 0.0);
    };
    connect(this, &HoverButton::hoveringChanged, this, sync);
    connect(this, &QAbstractButton::pressed, this, sync);
    connect(this, &QAbstractButton::released, this, sync);
    // One of the set an incident is filed under: a radio button, checked while it is the chosen one,
    // named by the trigger (its tool tip may add the digit that picks it).
    KitAccessible::setRole(this, QAccessible::RadioButton);
    KitAccessible::setSelected(this, false);
    setAccessibleName(trigger.name);
}

void TriggerTile::setTrigger(const Trigger &trigger)
{
    m_trigger = trigger;
    setAccessibleName(trigger.name);
    update();
}

void TriggerTile::setSelected(bool selected)
{
    // Setting the same state again skips the repaint and the accessibility notice.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    KitAccessible::setSelected(this, selected);
}

qreal TriggerTile::lift() const
{
    // Maps the hover spring onto the slab offset: at 1, fully hovered, the tile stands 2 pixels
    // off its slab.
    return 2.0 * m_hover->value();
}

qreal TriggerTile::press() const
{
    return m_press->value();
}

TriggerTile::NameFit TriggerTile::fitName() const
{
    // The name has the tile's whole width, as wide as its column.
    const qreal room = width() - kSlabRoom;
    const QString &name = m_trigger.name;
    const QFontMetricsF reference(referenceNameFont());
    // Width per pixel of font size, measured at the reference size: a name 480 wide at 100 gives
    // 4.8, so 45.6 at 9.5.
    const qreal perPixel = reference.horizontalAdvance(name) / kReferencePixels;
    const qreal natural = perPixel * kNameSize;
    // With that name and a room of 40, the size becomes max(6.65, 9.5*40/45.6) = 8.33. With a room
    // of 25, 5.21 falls below the floor, so the size stays at 6.65.
    const qreal size =
        natural > room ? qMax(kNameSize * kLeastNameScale, kNameSize * room / natural) : kNameSize;
    // The advance follows the size in proportion; a rounding hair over the room is no reason to cut.
    if (perPixel * size <= room + 0.01)
        return {size, name};
    // The elision width is the room converted to reference pixels: a room of 25 at a size of 6.65
    // cuts the name to 25*100/6.65 ≈ 376 there.
    return {size, reference.elidedText(name, Qt::ElideRight, room * kReferencePixels / size)};
}

qreal TriggerTile::nameSize() const
{
    return fitName().size;
}

QString TriggerTile::shownName() const
{
    return fitName().text;
}

void TriggerTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The cell leaves kSlabRoom free on the right and at the bottom for the slab's offset.
    const QRectF cell = QRectF(rect()).adjusted(0, 0, -kSlabRoom, -kSlabRoom);
    const qreal pressed = m_press->value();
    // Press: sink 1 down-right and shrink to 97 % about the centre.
    p.translate(pressed, pressed);
    // Scaling about the cell's centre, not the widget's corner, keeps the shrinking tile in place.
    p.translate(cell.center());
    const qreal scale = 1.0 - 0.03 * pressed;
    p.scale(scale, scale);
    p.translate(-cell.center());

    // Hover is clamped to 0..1.2 for the slab offset, so a spring overshoot shows a little, and to
    // 0..1 for the colour and border mix.
    const qreal hover = qBound<qreal>(0.0, m_hover->value(), 1.2);
    const qreal h = qBound<qreal>(0.0, hover, 1.0);
    Paint::slab(p, cell, 9, QPointF(2 * hover, 2 * hover), Theme::shadow);
    QColor fill, border, label;
    qreal width;
    // A selected tile keeps the same red look whatever its hover; only its slab and press still
    // move.
    if (m_selected) {
        fill = Theme::red;
        border = Theme::redDark;
        label = Qt::white;
        width = 1.5;
    } else {
        fill = Paint::mix(Theme::well, Theme::card, h);
        border = Paint::mix(Theme::stroke.opacity(0.45), Theme::stroke, h);
        label = Theme::ink;
        width = 1.0 + 0.5 * h;
    }
    Paint::roundedBox(p, cell, 9, fill, border, width);

    // Emoji above the name; the name shrinks to 70 % before it is cut.
    const QFont emojiFont = Fonts::font(17);
    const QFontMetricsF em(emojiFont);
    const NameFit name = fitName();
    // Fonts come in whole pixels: the name is set at a large size and scaled down to its own.
    const QFont nameFont = referenceNameFont();
    // A size of 8.33 gives a scale of 0.0833 on the 100-pixel font.
    const qreal nameScale = name.size / kReferencePixels;
    const qreal nameHeight = QFontMetricsF(nameFont).height() * nameScale;
    const qreal block = em.height() + 1 + nameHeight;
    // Emoji, a 1-pixel gap and the name form one block that is centred vertically in the cell.
    const qreal top = cell.center().y() - block / 2;
    p.setPen(label);
    const QRectF emojiRect(cell.left(), top, cell.width(), em.height());
    p.drawPixmap(emojiRect.topLeft(), Paint::emoji(m_trigger.emoji, emojiFont, emojiRect.size(),
                                                   Qt::AlignCenter, label, devicePixelRatioF()));
    p.save();
    p.setFont(nameFont);
    p.translate(cell.left(), top + em.height() + 1);
    p.scale(nameScale, nameScale);
    // The box is given in the scaled frame, so its size is divided by the scale to span the cell's
    // width and the name's scaled height.
    p.drawText(QRectF(0, 0, cell.width() / nameScale, nameHeight / nameScale), Qt::AlignCenter, name.text);
    p.restore();
    FocusRing::paintFor(p, this, cell, 9);
}

// Columns are held at 1 or more, so rows() and placeTiles() never divide by zero.
TriggerGrid::TriggerGrid(const QList<Trigger> &triggers, const std::optional<QString> &selected, int columns,
                         bool numbered, PickHandler onPick, QWidget *parent)
    : QWidget(parent), m_triggers(triggers), m_selected(selected), m_columns(qMax(1, columns)),
      m_numbered(numbered), m_onPick(std::move(onPick)), m_keys(new RovingFocus(this, m_columns))
{
    KitAccessible::setRole(this, QAccessible::Grouping);
    setAccessibleName(QStringLiteral("Triggers"));
    // Expands across the width it is given, while its height is fixed by heightForWidth.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

QString TriggerGrid::digitFor(int index)
{
    // Index 9 gives (9+1)%10 = 0, so the tenth tile answers to 0; index 0 gives 1.
    return QString::number((index + 1) % 10);
}

void TriggerGrid::setTriggers(const QList<Trigger> &triggers)
{
    m_triggers = triggers;
    rebuild();
}

void TriggerGrid::setSelected(const std::optional<QString> &key)
{
    m_selected = key;
    for (TriggerTile *tile : std::as_const(m_tiles)) {
        // At most one tile is selected, the one whose key equals the chosen key; std::nullopt
        // deselects them all.
        tile->setSelected(m_selected && *m_selected == tile->trigger().key);
        // Tab comes back to the chosen tile, unless the keyboard is among the tiles already.
        if (tile->isSelected() && !isAncestorOf(QApplication::focusWidget()))
            m_keys->setCurrent(tile);
    }
}

void TriggerGrid::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    m_keys->setColumns(m_columns);
    updateGeometry();
    placeTiles();
}

void TriggerGrid::setNumbered(bool numbered)
{
    m_numbered = numbered;
    rebuild();
}

void TriggerGrid::rebuild()
{
    // Everything from the previous build is deleted first: tiles and shortcuts are children of the
    // grid and would otherwise remain, with each digit shortcut doubled.
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    qDeleteAll(m_tiles);
    m_tiles.clear();
    // Triggers past the tenth get no tile and no shortcut.
    const int shown = qMin<int>(m_triggers.size(), kMaxTiles);
    for (int i = 0; i < shown; ++i) {
        const Trigger &t = m_triggers.at(i);
        auto *tile = new TriggerTile(t, this);
        tile->setSelected(m_selected && *m_selected == t.key);
        tile->setToolTip(m_numbered ? t.name + QStringLiteral(" — press ") + digitFor(i) : t.name);
        connect(tile, &QAbstractButton::clicked, this, [this, i] { pick(i); });
        if (m_numbered) {
            // The bare digit, no modifiers; a focused text field keeps its digits.
            auto *shortcut = new QShortcut(QKeySequence(Qt::Key_0 + (i + 1) % 10), this);
            // Active anywhere in the grid's window, not only while the grid has focus.
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, i] { pick(i); });
            m_shortcuts << shortcut;
        }
        // Children added to a widget that is already shown stay hidden until they are shown.
        tile->show();
        m_tiles << tile;
    }
    // New tiles join the Tab order where the grid stands, not at the end of the window's.
    if (!m_tiles.isEmpty())
        TabOrder::follow(TabOrder::before(this), this);
    // The tiles reach RovingFocus only after they are in the Tab order; the loop below then makes
    // the selected tile the one Tab reaches.
    m_keys->setItems(QList<QWidget *>(m_tiles.begin(), m_tiles.end()));
    for (TriggerTile *tile : std::as_const(m_tiles)) {
        if (tile->isSelected())
            m_keys->setCurrent(tile);
    }
    updateGeometry();
    placeTiles();
}

void TriggerGrid::pick(int index)
{
    // Indices outside the tiles are ignored.
    if (index < 0 || index >= m_tiles.size())
        return;
    // This is a copy, so the signal still carries the trigger if the handler replaces the triggers
    // and rebuild() deletes this tile.
    const Trigger trigger = m_tiles.at(index)->trigger();
    // The callback runs before the signal.
    if (m_onPick)
        m_onPick(trigger);
    Q_EMIT picked(trigger);
}

int TriggerGrid::rows() const
{
    // Rounds up: 7 tiles in 5 columns make 2 rows, and no tiles make 0.
    return (int(m_tiles.size()) + m_columns - 1) / m_columns;
}

int TriggerGrid::heightForWidth(int) const
{
    const int r = rows();
    // The width does not matter, because rows have a fixed height: 2 rows give 2*44 + 6 + 2 = 96,
    // and no tiles give 0.
    return r == 0 ? 0 : r * TriggerTile::kHeight + (r - 1) * kSpacing + TriggerTile::kSlabRoom;
}

QSize TriggerGrid::sizeHint() const
{
    // 60 pixels per column: 5 columns ask for 300 + 4*6 = 324.
    return QSize(m_columns * 60 + (m_columns - 1) * kSpacing, heightForWidth(0));
}

QSize TriggerGrid::minimumSizeHint() const
{
    // 10 pixels per column at least, the same floor that placeTiles() gives a column.
    return QSize(m_columns * 10 + (m_columns - 1) * kSpacing, heightForWidth(0));
}

void TriggerGrid::resizeEvent(QResizeEvent *)
{
    placeTiles();
}

void TriggerGrid::placeTiles()
{
    const qreal usable = width() - TriggerTile::kSlabRoom;
    // A 326-wide grid has 324 usable pixels; with 5 columns, (324 - 24) / 5 = 60 per column.
    const qreal columnWidth = qMax<qreal>(10, (usable - (m_columns - 1) * kSpacing) / m_columns);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / m_columns, col = i % m_columns;
        const qreal x = col * (columnWidth + kSpacing);
        // Both edges are rounded from the unrounded x, so tile widths may differ by a pixel but no
        // rounding error builds up along the row.
        const int left = qRound(x), right = qRound(x + columnWidth);
        // Each tile widget reaches kSlabRoom beyond its column, into the spacing, so that its slab
        // has room to show.
        m_tiles.at(i)->setGeometry(left, row * (TriggerTile::kHeight + kSpacing),
                                   right - left + TriggerTile::kSlabRoom,
                                   TriggerTile::kHeight + TriggerTile::kSlabRoom);
    }
}
