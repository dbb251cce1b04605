/*
 * Paints two button looks. ChunkyButton draws a rounded face over a hard shadow slab offset by
 * kLift. A SpringAnimator moves toward kLift on press and back to 0 on release, and paintEvent
 * shifts the face by its value. Labels are a symbol and text centred together. A symbol-less text
 * given less room than it needs wraps onto centred lines. wraps() makes that call for both
 * heightForWidth and painting, so the measured and the painted heights agree. GhostButton has no
 * slab: only a tint that depends on hover and press.
 */
#include "ui/ChunkyButton.h"

#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Paint.h"
#include "ui/SpringAnimator.h"
#include "ui/TextMeasure.h"

#include <QPainter>
#include <QtMath>

namespace {

// These flags are shared by TextMeasure::boundingRect in heightForWidth and by drawText here, so
// the wrapped lines measure as they paint.
constexpr int kWrapFlags = Qt::AlignCenter | Qt::TextWordWrap;

// A text without a symbol that is wider than `width`: it goes onto further lines.
bool wraps(const QString &symbol, const QString &text, const QFont &font, qreal width)
{
    // Half a pixel for the rounding of the size hint.
    return symbol.isEmpty() && !text.isEmpty() && TextMeasure::advance(font, text) > width + 0.5;
}

// Symbol (if any) and text side by side, centred in `rect`; a text too wide for `textRoom` (when
// given) wrapped onto centred lines.
void paintLabel(QPainter &p, const QRectF &rect, const QString &symbol, const QString &text,
                const QFont &font, const QColor &color, const QRectF &textRoom = {})
{
    // Only a symbol-less label ever wraps, so the wrapped path draws no icon.
    if (textRoom.isValid() && wraps(symbol, text, font, textRoom.width())) {
        p.setFont(font);
        p.setPen(color);
        p.drawText(textRoom, kWrapFlags, text);
        return;
    }
    const QFontMetricsF fm(font);
    // The icon is a square as tall as the font's pixel size. The 6-pixel gap appears only when
    // there is both a symbol and text.
    const qreal iconSide = symbol.isEmpty() ? 0 : font.pixelSize();
    const qreal gap = (symbol.isEmpty() || text.isEmpty()) ? 0 : 6;
    const qreal textWidth = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    const qreal total = iconSide + gap + textWidth;
    // Starts the group at half its total width left of centre. Example: icon 13, gap 6, text 50
    // gives a total of 69; with a centre of 50, the icon spans 15.5 to 28.5 and the text starts at
    // 34.5.
    qreal x = rect.center().x() - total / 2;
    if (!symbol.isEmpty()) {
        Icons::paint(p, QRectF(x, rect.center().y() - iconSide / 2, iconSide, iconSide), symbol, color);
        x += iconSide + gap;
    }
    if (!text.isEmpty()) {
        p.setFont(font);
        p.setPen(color);
        // The extra pixel of width keeps a fractional advance from clipping the last glyph.
        p.drawText(QRectF(x, rect.top(), textWidth + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text);
    }
}

// Same arithmetic as paintLabel, but it measures with TextMeasure::advance, the function wraps()
// uses. The height is the larger of the line height and the icon side.
QSizeF labelSize(const QString &symbol, const QString &text, const QFont &font)
{
    const qreal iconSide = symbol.isEmpty() ? 0 : font.pixelSize();
    const qreal gap = (symbol.isEmpty() || text.isEmpty()) ? 0 : 6;
    const qreal textWidth = text.isEmpty() ? 0 : TextMeasure::advance(font, text);
    return {iconSide + gap + textWidth, qMax<qreal>(QFontMetricsF(font).height(), iconSide)};
}

} // namespace

ChunkyButton::ChunkyButton(const QString &text, ThemeColor fill, ThemeColor foreground, bool compact,
                           QWidget *parent)
    : HoverButton(parent), m_fill(fill), m_foreground(foreground), m_compact(compact),
      m_press(new SpringAnimator(0.15, 0.6, this))
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each spring step repaints. Pressing aims the face at kLift, so it fully covers the slab;
    // releasing returns it to 0.
    connect(m_press, &SpringAnimator::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, [this] { m_press->setTarget(kLift); });
    connect(this, &QAbstractButton::released, this, [this] { m_press->setTarget(0); });
}

void ChunkyButton::setFill(ThemeColor fill)
{
    m_fill = fill;
    update();
}

void ChunkyButton::setForeground(ThemeColor foreground)
{
    m_foreground = foreground;
    update();
}

// Compact changes the font and padding, and so the size; updateGeometry lets layouts ask again.
void ChunkyButton::setCompact(bool compact)
{
    m_compact = compact;
    updateGeometry();
    update();
}

void ChunkyButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

qreal ChunkyButton::sink() const
{
    return m_press->value();
}

QFont ChunkyButton::labelFont() const
{
    return Fonts::rounded(m_compact ? 12 : 13, QFont::Bold);
}

QSizeF ChunkyButton::padding() const
{
    return m_compact ? QSizeF(10, 6) : QSizeF(14, 8);
}

QSize ChunkyButton::sizeHint() const
{
    const QSizeF label = labelSize(m_symbol, text(), labelFont());
    const QSizeF pad = padding();
    // Label plus padding on both sides plus kLift for the slab. Example, not compact: a 60 x 17
    // label gives 60 + 28 + 2.5 = 90.5, so 91, and 17 + 16 + 2.5 = 35.5, so 36.
    return QSize(qCeil(label.width() + 2 * pad.width() + kLift),
                 qCeil(label.height() + 2 * pad.height() + kLift));
}

int ChunkyButton::heightForWidth(int width) const
{
    return heightForWidth(width, text());
}

int ChunkyButton::heightForWidth(int width, const QString &label) const
{
    const QSizeF pad = padding();
    // The text room inside the face, the same box that paintEvent hands to paintLabel as textRoom.
    const qreal room = width - kLift - 2 * pad.width();
    const QFont font = labelFont();
    // A label that fits, or one with a symbol, keeps its one-line height whatever the width.
    if (!wraps(m_symbol, label, font, room))
        return qCeil(labelSize(m_symbol, label, font).height() + 2 * pad.height() + kLift);
    const QRectF lines = TextMeasure::boundingRect(font, room, kWrapFlags, label);
    return qCeil(lines.height() + 2 * pad.height() + kLift);
}

int ChunkyButton::narrowestWidth() const
{
    return narrowestWidth(text());
}

// Without a symbol, this is the widest single word, split at spaces with empty parts skipped. With
// a symbol the label never wraps, so its full width is needed.
int ChunkyButton::narrowestWidth(const QString &label) const
{
    const QFont font = labelFont();
    qreal widest = 0;
    if (m_symbol.isEmpty()) {
        for (const QString &word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = qMax(widest, TextMeasure::advance(font, word));
    } else {
        widest = labelSize(m_symbol, label, font).width();
    }
    return qCeil(widest + 2 * padding().width() + kLift);
}

void ChunkyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    // base is the face's resting box. The slab is drawn one kLift down and right of it, and the
    // face moves from base toward the slab by sink.
    const QRectF base = QRectF(rect()).adjusted(0, 0, -kLift, -kLift);
    const qreal s = sink();
    // The slab stays put on screen while the face sinks onto it.
    Paint::slab(p, base, 10, QPointF(kLift, kLift), Theme::shadow);
    // At rest s is 0 and the face sits up-left; fully pressed, s is 2.5 and the face lies exactly
    // on the slab.
    const QRectF face = base.translated(s, s);
    Paint::roundedBox(p, face, 10, m_fill, Theme::stroke, 1.5);
    const QSizeF pad = padding();
    paintLabel(p, face, m_symbol, text(), labelFont(), m_foreground,
               face.adjusted(pad.width(), pad.height(), -pad.width(), -pad.height()));
    // The focus ring follows the moving face, half a pixel outside it.
    FocusRing::paintFor(p, this, face.adjusted(-0.5, -0.5, 0.5, 0.5), 10);
}

// Press and release only repaint, since the tint depends on isDown, with no animation.
GhostButton::GhostButton(const QString &text, QWidget *parent) : HoverButton(parent)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void GhostButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

QSize GhostButton::sizeHint() const
{
    const QSizeF label = labelSize(m_symbol, text(), Fonts::rounded(12, QFont::DemiBold));
    // 8 pixels each side horizontally and 5 vertically.
    return QSize(qCeil(label.width() + 16), qCeil(label.height() + 10));
}

void GhostButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.3);
    const bool hover = isEnabled() && isHovering();
    // Pressed outranks hover: 0.14 while down, 0.07 on hover, and no box at rest.
    const qreal tint = isDown() ? 0.14 : (hover ? 0.07 : 0.0);
    if (tint > 0)
        Paint::roundedBox(p, rect(), 7, Theme::ink.opacity(tint), Qt::transparent, 0);
    paintLabel(p, rect(), m_symbol, text(), Fonts::rounded(12, QFont::DemiBold),
               Theme::ink.opacity(hover ? 1.0 : 0.75));
    FocusRing::paintFor(p, this, rect(), 7);
}
