/*
 * Draws a skin tile as a plate, a button drawing in that skin's palette, the skin's name and a
 * two-line tagline, and lays tiles out in a grid. The height is fixed and comes from one sum,
 * skinTileHeight(). The tile's size hint, the grid's heightForWidth() and place() all use it, so
 * every tile is the same height. SkinTile caches its finished face in QPixmapCache, keyed on
 * everything that changes its pixels, and draws the focus ring on top each time. SkinGrid owns a
 * RovingFocus and hands it the tile list and column count whenever tiles are added or the grid is
 * resized.
 */
#include "features/settings/SkinTile.h"

#include "features/achievements/AchievementGrid.h"
#include "ui/EStopDrawing.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/HeavyText.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/RovingFocus.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QtMath>

namespace {

// Vertical room above the button and below the tagline; also the horizontal inset of the name and
// tagline.
constexpr qreal kPadding = 8;
constexpr qreal kButtonWidth = 104;
constexpr qreal kButtonTop = 6;
constexpr qreal kGap = 6;
// Corner radius of the plate; the focus ring and the selected border derive their radii from it.
constexpr qreal kRadius = 14;

QFont nameFont()
{
    return Fonts::rounded(12, QFont::ExtraBold);
}

QFont taglineFont()
{
    return Fonts::rounded(10, QFont::Medium);
}

qreal nameHeight()
{
    return QFontMetricsF(nameFont()).height();
}

qreal taglineHeight()
{
    // Two full lines are reserved whatever the tagline's length, so tiles with short and long
    // taglines match in height; anything past two lines is clipped in paintSkinTile().
    return 2 * QFontMetricsF(taglineFont()).lineSpacing();
}

} // namespace

qreal skinTileHeight()
{
    // Must follow the same stack as paintSkinTile(): padding, button top, button, gap, name, gap,
    // tagline, padding. If one side changes and the other doesn't, the content overruns the plate
    // or leaves a gap under it.
    return kPadding + kButtonTop + eStopHeight(kButtonWidth) + kGap + nameHeight() + kGap + taglineHeight() +
           kPadding;
}

void paintSkinTile(QPainter &p, const QRectF &tile, ButtonSkin skin, bool selected, bool hovering)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath plate = Paint::roundedRect(tile, kRadius);
    if (selected) {
        p.fillPath(plate, QColor(Theme::well));
        // The pen is centred on the path, so moving the path in by half the 2.5 px width keeps the
        // whole border inside the tile. The radius shrinks by the same amount, so the corners stay
        // concentric with the filled plate.
        const qreal inset = 2.5 / 2;
        p.setPen(QPen(QColor(Theme::red), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(Paint::roundedRect(tile.adjusted(inset, inset, -inset, -inset), kRadius - inset));
    } else {
        // An unselected tile has no fill, only a 1 px outline, and hovering raises its opacity
        // from 0.1 to 0.3. The 0.5 inset puts the 1 px line on whole pixels inside the tile.
        p.setPen(QPen(QColor(Theme::ink.opacity(hovering ? 0.3 : 0.1)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(Paint::roundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
    }

    qreal y = tile.top() + kPadding + kButtonTop;
    // The button keeps its fixed 104 width at every tile width and is centred horizontally.
    const qreal left = tile.center().x() - kButtonWidth / 2;
    paintEStopBody(p, QPointF(left, y), kButtonWidth, EStopLook::of(false, hovering), skin.palette());
    y += eStopHeight(kButtonWidth) + kGap;

    const QRectF text(tile.left() + kPadding, y, tile.width() - 2 * kPadding, nameHeight());
    p.setPen(QColor(Theme::ink));
    p.setFont(nameFont());
    HeavyText::draw(p, text, Qt::AlignHCenter | Qt::AlignTop,
                    QFontMetricsF(nameFont()).elidedText(skin.name(), Qt::ElideRight, text.width()));
    y += nameHeight() + kGap;

    p.setPen(QColor(Theme::dim));
    p.setFont(taglineFont());
    const QRectF tagline(text.left(), y, text.width(), taglineHeight());
    // The clip keeps a tagline that wraps past its two reserved lines from drawing into the bottom
    // padding. The p.restore() below removes the clip.
    p.setClipRect(tagline);
    p.drawText(tagline, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, skin.tagline());
    p.restore();
}

SkinTile::SkinTile(ButtonSkin skin, bool selected, QWidget *parent)
    : HoverButton(parent), m_skin(skin), m_selected(selected)
{
    KitAccessible::setRole(this, QAccessible::RadioButton);
    KitAccessible::setSelected(this, selected);
    setAccessibleName(skin.name());
    setToolTip(skin.tagline());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // Hover state is part of the face's cache key, so a hover change only needs a repaint to pick
    // the other cached face.
    connect(this, &HoverButton::hoveringChanged, this, qOverload<>(&QWidget::update));
}

void SkinTile::setSelected(bool selected)
{
    // Returning on an unchanged value skips a needless accessibility update and repaint.
    if (selected == m_selected)
        return;
    m_selected = selected;
    KitAccessible::setSelected(this, selected);
    update();
}

QSize SkinTile::sizeHint() const
{
    // Width is the grid's minimum column width (128); height is rounded up to whole pixels.
    return {int(SkinGrid::minColumnWidth), qCeil(skinTileHeight())};
}

QSize SkinTile::minimumSizeHint() const
{
    return sizeHint();
}

void SkinTile::paintEvent(QPaintEvent *)
{
    // Drawn once per look, state, size, pixel ratio and appearance: eleven buttons with their
    // hazard rings were half of every repaint of the settings page.
    const qreal ratio = devicePixelRatioF();
    // Every input that changes the painted pixels goes into the key: skin, selection, hover,
    // width, height, pixel ratio and colour scheme. Identical tiles in the same state therefore
    // share one cached pixmap. Focus is not in the key, which is why the ring is painted after the
    // cached face.
    const QString key = QStringLiteral("gx-skin-tile:%1:%2:%3:%4x%5:%6:%7")
                            .arg(m_skin.rawValue())
                            .arg(int(m_selected))
                            .arg(int(isHovering()))
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(int(Theme::scheme()));
    QPixmap face;
    if (!QPixmapCache::find(key, &face)) {
        // The pixmap is sized in device pixels. Setting its ratio lets the painter below work in
        // the widget's logical coordinates, so it stays sharp on high-density screens.
        face = QPixmap(size() * ratio);
        face.setDevicePixelRatio(ratio);
        // Transparent fill keeps the area outside the rounded plate clear.
        face.fill(Qt::transparent);
        QPainter painter(&face);
        paintSkinTile(painter, QRectF(rect()), m_skin, m_selected, isHovering());
        // Painting is ended before the pixmap is stored, so the cache holds the finished image.
        painter.end();
        QPixmapCache::insert(key, face);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, face);
    // Inside the plate's edge, so it stands apart from the red border of the chosen tile.
    FocusRing::paintFor(p, this, QRectF(rect()).adjusted(4, 4, -4, -4), kRadius - 4);
}

SkinGrid::SkinGrid(QWidget *parent) : QWidget(parent), m_keys(new RovingFocus(this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height for width is needed because the number of rows, and so the height, depends on how
    // many columns fit.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SkinGrid::addTile(SkinTile *tile)
{
    tile->setParent(this);
    m_tiles << tile;
    // The keyboard navigator is given the whole current list, in insertion order, after every add.
    m_keys->setItems(QList<QWidget *>(m_tiles.begin(), m_tiles.end()));
    // The tile count changes heightForWidth(), so the layout is told to ask again; place() puts
    // the new tile at its cell right away.
    updateGeometry();
    place();
}

void SkinGrid::setChosen(ButtonSkin skin)
{
    for (SkinTile *tile : std::as_const(m_tiles)) {
        tile->setSelected(tile->skin() == skin);
        // Only when focus is outside the grid does the roving current move to the chosen tile, so
        // Tab lands there. If the keyboard is already among the tiles, its position is left alone.
        if (tile->isSelected() && !isAncestorOf(QApplication::focusWidget()))
            m_keys->setCurrent(tile);
    }
}

int SkinGrid::columnCount() const
{
    return AchievementGrid::columns(width(), minColumnWidth, spacing);
}

int SkinGrid::heightForWidth(int width) const
{
    const int columns = AchievementGrid::columns(width, minColumnWidth, spacing);
    // Ceiling division: 11 tiles in 3 columns gives (11 + 2) / 3 = 4 rows.
    const int rows = int((m_tiles.size() + columns - 1) / columns);
    // Rows times tile height, plus one spacing between each pair of rows; no tiles gives 0.
    return rows == 0 ? 0 : qCeil(rows * skinTileHeight() + (rows - 1) * spacing);
}

QSize SkinGrid::sizeHint() const
{
    // The preferred width fits three columns: 3 × 128 + 2 × 10 = 404.
    const int width = int(3 * minColumnWidth + 2 * spacing);
    return {width, heightForWidth(width)};
}

QSize SkinGrid::minimumSizeHint() const
{
    // The real height comes from heightForWidth(); a minimum of all tiles in one column would keep
    // the page that tall at every width.
    return {int(minColumnWidth), qCeil(skinTileHeight())};
}

void SkinGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void SkinGrid::place()
{
    const int columns = AchievementGrid::columns(width(), minColumnWidth, spacing);
    // Up and Down go to the tile above and below as the grid is laid out now.
    m_keys->setColumns(columns);
    // Each cell is the width given to one column of the current count, so the columns fill the
    // grid's width.
    const double cell = AchievementGrid::columnWidth(width(), columns, spacing);
    const double height = skinTileHeight();
    for (int i = 0; i < m_tiles.size(); ++i) {
        // Tiles fill row by row: index 4 in 3 columns goes to column 1, row 1, at x = cell + 10
        // and y = tile height + 10.
        const double x = (i % columns) * (cell + spacing);
        const double y = (i / columns) * (height + spacing);
        // toAlignedRect() snaps the fractional cell to whole pixels for the child's geometry.
        m_tiles[i]->setGeometry(QRectF(x, y, cell, height).toAlignedRect());
    }
}
