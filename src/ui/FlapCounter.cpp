/*
 * Shows an integer as a row of split-flap tiles, one rounded tile per character. The free
 * functions turn a value into padded text, size that text and paint it, so other painters can draw
 * the same tiles. FlapCounter keeps the value, the text it showed before and a spring that runs
 * from 0 to 1 after each rolled change, and it repaints on every spring step with the spring's
 * value as the roll's progress.
 */
#include "ui/FlapCounter.h"

#include "ui/FixedDigits.h"
#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/SpringAnimator.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

// For example, value -5 with minDigits 3 gives "-05", with the sign counting toward the width, and
// value 1234 with minDigits 2 gives "1234", which is never cut.
QString flapCounterText(int value, int minDigits)
{
    // A negative width would left-justify with spaces; there is no such counter.
    return QString::asprintf("%0*d", qMax(0, minDigits), value);
}

QSizeF flapTileSize(qreal digitSize)
{
    return {digitSize * 0.78, digitSize * 1.3};
}

QSizeF flapCounterSize(const QString &text, qreal digitSize)
{
    const QSizeF tile = flapTileSize(digitSize);
    const qsizetype n = text.size();
    // Tiles sit 0.1 × digitSize apart, with one gap fewer than tiles. At digitSize 24, three
    // characters take 3 × 18.72 + 2 × 2.4 = 60.96 by 31.2, and empty text gives width 0.
    return {n * tile.width() + qMax<qsizetype>(0, n - 1) * digitSize * 0.1, tile.height()};
}

void paintFlapCounter(QPainter &p, const QPointF &topLeft, const QString &text, qreal digitSize,
                      const QColor &tint, const QString &previous, qreal progress)
{
    const QSizeF tileSize = flapTileSize(digitSize);
    const qreal radius = digitSize * 0.14;
    const QFont font = Fonts::rounded(digitSize, QFont::ExtraBold);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each tile's x steps by the tile width plus the same gap flapCounterSize counts, so the
        // painted width and the measured width agree.
        const QRectF tile(topLeft.x() + i * (tileSize.width() + digitSize * 0.1), topLeft.y(),
                          tileSize.width(), tileSize.height());
        const QPainterPath shape = Paint::roundedRect(tile, radius);
        QLinearGradient face(tile.topLeft(), tile.bottomLeft());
        face.setColorAt(0, QColor(0x2C, 0x2A, 0x28));
        face.setColorAt(1, Theme::flap.resolve());
        p.fillPath(shape, face);

        p.save();
        p.setClipPath(shape);
        // Characters are matched from the left. Going from "9" to "10", the first tile rolls from
        // 9 to 1, and the second tile has no old character, so it shows 0 at once.
        const QString now(text.at(i));
        const QString before = i < previous.size() ? QString(previous.at(i)) : QString();
        if (progress < 1.0 && !before.isEmpty() && before != now) {
            // The old character rolls up and out while the new one rises into place.
            const qreal shift = tile.height() * qBound<qreal>(-0.2, progress, 1.2);
            QColor old = tint;
            // The alpha factors are clamped to 0..1 even while shift overshoots, so neither
            // character goes past fully opaque or fully clear.
            old.setAlphaF(old.alphaF() * float(qBound<qreal>(0.0, 1.0 - progress, 1.0)));
            p.setPen(old);
            FixedDigits::draw(p, tile.translated(0, -shift), Qt::AlignCenter, before);
            QColor fresh = tint;
            fresh.setAlphaF(fresh.alphaF() * float(qBound<qreal>(0.0, progress, 1.0)));
            p.setPen(fresh);
            FixedDigits::draw(p, tile.translated(0, tile.height() - shift), Qt::AlignCenter, now);
        } else {
            p.setPen(tint);
            FixedDigits::draw(p, tile, Qt::AlignCenter, now);
        }
        p.restore();

        // The split line across the middle and a faint edge.
        p.fillRect(QRectF(tile.left(), tile.center().y() - 0.6, tile.width(), 1.2), QColor(0, 0, 0, 140));
        p.setPen(QPen(QColor(255, 255, 255, 18), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(Paint::roundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    }
    p.restore();
}

FlapCounter::FlapCounter(int value, qreal digitSize, int minDigits, ThemeColor tint, QWidget *parent)
    : QWidget(parent), m_value(value), m_digitSize(digitSize), m_minDigits(minDigits), m_tint(tint),
      m_roll(new SpringAnimator(0.35, 0.7, this))
{
    KitAccessible::install();
    QSizePolicy fixed(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hidden while its figure is unknown (setKnownValue()), it keeps its room.
    fixed.setRetainSizeWhenHidden(true);
    setSizePolicy(fixed);
    // Starts at rest, so a counter built with a value shows it without rolling in.
    m_roll->jumpTo(1.0);
    // Each spring step repaints, and paintEvent reads the spring's value as the roll's progress.
    connect(m_roll, &SpringAnimator::valueChanged, this, qOverload<>(&QWidget::update));
}

void FlapCounter::setValue(int value, bool roll)
{
    if (m_value == value)
        return;
    // The text is taken before m_value changes. It becomes m_previous, the characters the tiles
    // roll from, and its length decides whether the layout must be asked again.
    const QString before = text();
    m_value = value;
    if (before.size() != text().size())
        updateGeometry();
    m_previous = before;
    if (roll) {
        // A roll restarts from 0 even while one is running; the tiles then roll from the text
        // shown before this call, not from where the last roll stood.
        m_roll->jumpTo(0.0);
        m_roll->setTarget(1.0);
    } else {
        m_roll->jumpTo(1.0);
    }
    update();
    Q_EMIT valueChanged(value);
    KitAccessible::nameChanged(this);
}

void FlapCounter::setKnownValue(std::optional<int> value)
{
    if (!value) {
        hide();
        return;
    }
    // A counter that is still hidden takes the value without rolling; one already shown rolls to
    // it.
    setValue(*value, !isHidden());
    show();
}

void FlapCounter::setDigitSize(qreal digitSize)
{
    m_digitSize = digitSize;
    updateGeometry();
    update();
}

void FlapCounter::setMinDigits(int minDigits)
{
    m_minDigits = minDigits;
    updateGeometry();
    update();
}

void FlapCounter::setTint(ThemeColor tint)
{
    m_tint = tint;
    update();
}

QSize FlapCounter::sizeHint() const
{
    const QSizeF s = flapCounterSize(text(), m_digitSize);
    return QSize(qCeil(s.width()), qCeil(s.height()));
}

void FlapCounter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFlapCounter(p, QPointF(0, 0), text(), m_digitSize, m_tint, m_previous, m_roll->value());
}
