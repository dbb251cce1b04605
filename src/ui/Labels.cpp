/*
 * Sizes and paints the kit's small labels: a tilted strip of tape with upper-case text, a row of
 * key caps, and an upper-case caption. Free functions measure and paint into any painter. The
 * TapeLabel, KeyCaps and Caption widgets call them from sizeHint() and paintEvent(), so what they
 * ask for and what they paint come from the same numbers. Each widget registers the accessibility
 * factory when built. When its text or keys change, it lays out again, repaints and reports that
 * its name changed.
 */
#include "ui/Labels.h"

#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

namespace {

QFont tapeFont()
{
    return Fonts::tracked(Fonts::mono(11, QFont::ExtraBold), 1.8);
}

// A cap is at least 1.7 times the font size each way, wider for a longer label, and a label of two
// or more characters gets 4 more on each side: at size 10 "A" is at least 17 wide, while "Ctrl" is
// the larger of 17 and its text width, plus 8.
QSizeF capSize(const QString &key, qreal size)
{
    const QFontMetricsF fm(Fonts::rounded(size, QFont::Bold));
    const qreal side = size * 1.7;
    const qreal pad = key.size() > 1 ? 4 : 0;
    return {qMax(side, fm.horizontalAdvance(key)) + 2 * pad, qMax(side, fm.height())};
}

} // namespace

// The box around a rectangle turned by the angle: 100 by 20 turned 90° gives 20 by 100, and at 45°
// about 85 by 85.
QSizeF rotatedSize(const QSizeF &size, qreal degrees)
{
    const qreal r = qDegreesToRadians(degrees);
    const qreal c = qAbs(qCos(r)), s = qAbs(qSin(r));
    return {size.width() * c + size.height() * s, size.width() * s + size.height() * c};
}

QSizeF tapeLabelSize(const QString &text)
{
    const QFontMetricsF fm(tapeFont());
    // Even an empty text leaves an 18-wide strip; the text is measured upper-cased, as it is
    // painted.
    const qreal textWidth = text.isEmpty() ? 0 : fm.horizontalAdvance(text.toUpper());
    return {textWidth + 18, fm.height() + 8};
}

void paintTapeLabel(QPainter &p, const QPointF &center, const QString &text, qreal tilt, const QColor &color)
{
    const QFont font = tapeFont();
    const QSizeF size = tapeLabelSize(text);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The strip is drawn centred on the origin after the translate and rotate, so it turns about
    // its own centre.
    p.translate(center);
    p.rotate(tilt);
    const QRectF strip(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    const QPainterPath shape = Paint::roundedRect(strip, 3);
    p.fillPath(shape, color);
    // A gradient over the base colour lightens the top and darkens the bottom.
    QLinearGradient sheen(strip.topLeft(), strip.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, 31));
    sheen.setColorAt(0.5, QColor(0, 0, 0, 0));
    sheen.setColorAt(1, QColor(0, 0, 0, 51));
    p.fillPath(shape, sheen);
    p.setFont(font);
    const QString upper = text.toUpper();
    // The text starts 9 in from the left, half of the 18 that tapeLabelSize() adds to its width.
    const QRectF textRect = strip.adjusted(9, 0, 0, 0);
    // A faint copy half a pixel higher goes under the main text.
    p.setPen(QColor(255, 255, 255, 64));
    p.drawText(textRect.translated(0, -0.5), Qt::AlignLeft | Qt::AlignVCenter, upper);
    p.setPen(QColor(255, 255, 255, 240));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, upper);
    p.restore();
}

QSizeF keyCapsSize(const QStringList &keys, qreal size)
{
    qreal w = 0, h = size * 1.7;
    for (const QString &k : keys) {
        const QSizeF s = capSize(k, size);
        w += s.width();
        h = qMax(h, s.height());
    }
    // Caps stand 3 apart, so three caps 17 wide make 57.
    if (keys.size() > 1)
        w += 3 * (keys.size() - 1);
    return {w, h + 2}; // + the slab below
}

void paintKeyCaps(QPainter &p, const QPointF &topLeft, const QStringList &keys, qreal size)
{
    const QFont font = Fonts::rounded(size, QFont::Bold);
    // The 2 of the slab comes off to leave the caps' row height; each cap is centred in it, and x
    // steps by width plus gap exactly as keyCapsSize() counts.
    const qreal height = keyCapsSize(keys, size).height() - 2;
    qreal x = topLeft.x();
    p.save();
    p.setFont(font);
    for (const QString &k : keys) {
        const QSizeF s = capSize(k, size);
        const QRectF cap(x, topLeft.y() + (height - s.height()) / 2, s.width(), s.height());
        Paint::slab(p, cap, 5, QPointF(0, 2), Theme::shadow);
        Paint::roundedBox(p, cap, 5, Theme::well, Theme::stroke, 1);
        p.setPen(QColor(Theme::ink));
        p.drawText(cap, Qt::AlignCenter, k);
        x += s.width() + 3;
    }
    p.restore();
}

QFont captionFont()
{
    return Fonts::tracked(Fonts::mono(10, QFont::ExtraBold), 1.4);
}

TapeLabel::TapeLabel(const QString &text, qreal tilt, ThemeColor color, QWidget *parent)
    : SnugWidget(parent), m_text(text), m_tilt(tilt), m_color(color)
{
    KitAccessible::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Mouse events pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TapeLabel::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
    KitAccessible::nameChanged(this);
}

void TapeLabel::setTilt(qreal tilt)
{
    m_tilt = tilt;
    updateGeometry();
    update();
}

void TapeLabel::setColor(ThemeColor color)
{
    m_color = color;
    update();
}

QSize TapeLabel::sizeHint() const
{
    const QSizeF turned = rotatedSize(tapeLabelSize(m_text), m_tilt);
    // The bounding box of the turned strip is rounded up, with 2 more pixels each way.
    return QSize(qCeil(turned.width()) + 2, qCeil(turned.height()) + 2);
}

void TapeLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintTapeLabel(p, QRectF(rect()).center(), m_text, m_tilt, m_color);
}

KeyCaps::KeyCaps(const QStringList &keys, qreal size, QWidget *parent)
    : SnugWidget(parent), m_keys(keys), m_size(size)
{
    KitAccessible::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCaps::setKeys(const QStringList &keys)
{
    m_keys = keys;
    updateGeometry();
    update();
    KitAccessible::nameChanged(this);
}

QSize KeyCaps::sizeHint() const
{
    const QSizeF s = keyCapsSize(m_keys, m_size);
    return QSize(qCeil(s.width()), qCeil(s.height()));
}

void KeyCaps::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintKeyCaps(p, QPointF(0, 0), m_keys, m_size);
}

Caption::Caption(const QString &text, QWidget *parent) : SnugWidget(parent), m_text(text)
{
    KitAccessible::install();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Caption::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
    KitAccessible::nameChanged(this);
}

QSize Caption::sizeHint() const
{
    const QFontMetricsF fm(captionFont());
    return QSize(qCeil(fm.horizontalAdvance(m_text.toUpper())), qCeil(fm.height()));
}

void Caption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(captionFont());
    p.setPen(QColor(Theme::dim));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text.toUpper());
}
