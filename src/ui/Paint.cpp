/*
 * Drawing helpers built on one rounded-rectangle path: filled and bordered boxes, offset hard
 * shadows, colour interpolation, and cached images for soft shadows and emoji text. A soft shadow
 * is drawn at a quarter of its size, blurred, kept in a static cache keyed by its parameters and
 * scaled back up around the rectangle. Emoji pixmaps go into QPixmapCache under a key holding
 * every input that changes their pixels.
 */
#include "ui/Paint.h"

#include "ui/Blur.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

namespace Paint {

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // The radius is clamped to half the shorter side and to zero: a 40 × 20 rect asked for radius
    // 15 gets 10, a full pill, and a negative radius gives square corners.
    const qreal r = qMax<qreal>(0.0, qMin(radius, qMin(rect.width(), rect.height()) / 2.0));
    path.addRoundedRect(rect, r, r);
    return path;
}

void roundedBox(QPainter &p, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border,
                qreal width)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(roundedRect(rect, radius));
    if (width > 0 && border.alpha() > 0) {
        QPen pen(border, width);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the path is inset by half the width and its radius shrunk
        // by the same: a 2-pixel border on a radius-8 box strokes a radius-7 path one pixel in,
        // keeping the whole stroke inside `rect`.
        const qreal h = width / 2.0;
        p.drawPath(roundedRect(rect.adjusted(h, h, -h, -h), radius - h));
    }
    p.restore();
}

void slab(QPainter &p, const QRectF &rect, qreal radius, const QPointF &offset, const QColor &color)
{
    if (offset.isNull())
        return; // it would lie exactly behind the shape
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(roundedRect(rect.translated(offset), radius));
    p.restore();
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    t = qBound<qreal>(0.0, t, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

namespace {

// The blurred shape of a w × h rounded rectangle, drawn at a quarter of its size; `pad` is the
// room around the shape.
QImage blurredShape(const QSizeF &size, qreal radius, const QColor &color, qreal blur, int pad, qreal scale)
{
    // The shape plus `pad` on each side at `scale`, rounded up, plus two pixels: a 100 × 40 shape
    // with pad 16 at 0.25 gives a 35 × 20 image.
    QImage img(qCeil((size.width() + 2 * pad) * scale) + 2, qCeil((size.height() + 2 * pad) * scale) + 2,
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.scale(scale, scale);
        ip.setPen(Qt::NoPen);
        ip.setBrush(color);
        ip.drawPath(roundedRect(QRectF(pad, pad, size.width(), size.height()), radius));
    }
    // A Gaussian with the spread of two box passes of radius r each way.
    const int r = qMax(1, qRound(blur * scale / 2));
    // The box radius is taken in scaled pixels: blur 16 at 0.25 gives r = 2, a width-5 box of
    // variance 2, and two passes give sigma √((25 − 1) / 6) = 2.
    img = Blur::gaussian(img, qSqrt(((2.0 * r + 1) * (2.0 * r + 1) - 1) / 6.0));
    return img;
}

} // namespace

void softShadow(QPainter &p, const QRectF &rect, qreal radius, const QColor &color, qreal blur,
                const QPointF &offset)
{
    if (rect.isEmpty() || color.alpha() == 0)
        return;
    const int pad = qCeil(blur * 2);
    const qreal scale = 0.25;
    // Popovers and notes repaint on every hover; their shadow does not change.
    static QCache<QString, QImage> cache(64);
    // The key holds the size but not the position, so one image serves the same shadow wherever it
    // is drawn; the offset is applied only when drawing.
    const QString key = QStringLiteral("%1x%2r%3c%4b%5")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(radius)
                            .arg(color.rgba())
                            .arg(blur);
    QImage *img = cache.object(key);
    if (!img) {
        img = new QImage(blurredShape(rect.size(), radius, color, blur, pad, scale));
        cache.insert(key, img);
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image starts `pad` outside the rect, moved by `offset`, and dividing by `scale` undoes
    // the quarter-size render, its two extra pixels included.
    p.drawImage(QRectF(rect.x() - pad + offset.x(), rect.y() - pad + offset.y(), img->width() / scale,
                       img->height() / scale),
                *img);
    p.restore();
}

QPixmap emoji(const QString &text, const QFont &font, const QSizeF &size, Qt::Alignment alignment,
              const QColor &color, qreal dpr)
{
    const QString key = QStringLiteral("grumblix-emoji:%1:%2:%3x%4:%5:%6:%7")
                            .arg(text, font.key())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba())
                            .arg(dpr)
                            .arg(int(alignment));
    QPixmap image;
    if (QPixmapCache::find(key, &image))
        return image;
    image = QPixmap((size * dpr).toSize() + QSize(1, 1));
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(color);
        p.setFont(font);
        p.drawText(QRectF(QPointF(0, 0), size), alignment, text);
    }
    QPixmapCache::insert(key, image);
    return image;
}

} // namespace Paint
