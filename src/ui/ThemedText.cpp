/*
 * A one-line text in a theme colour that lets mouse events pass through it. When cross-fading is
 * on and the widget is visible, it fades the old text out while the new one fades in over 350 ms.
 * setText keeps the old text and drives m_progress from 0 to 1 through one animation, created on
 * first use and reused after. paintEvent draws the old text at 1 − progress and the new text at
 * progress.
 */
#include "ui/ThemedText.h"

#include "ui/HeavyText.h"
#include "ui/KitAccessible.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

ThemedText::ThemedText(const QString &text, const QFont &font, ThemeColor color, Qt::Alignment alignment,
                       QWidget *parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color), m_alignment(alignment)
{
    KitAccessible::install();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ThemedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    // A hidden widget just switches its text, so no fade is left waiting to play when it is shown.
    if (m_crossFade && isVisible()) {
        m_previous = m_text;
        if (!m_fade) {
            m_fade = new QVariantAnimation(this);
            m_fade->setDuration(350);
            m_fade->setEasingCurve(QEasingCurve::InOutQuad);
            connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_progress = v.toReal();
                update();
            });
        }
        // Stopping first restarts a fade that is already running, so a quick second change fades
        // out of the latest text.
        m_fade->stop();
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_progress = 0.0;
        m_fade->start();
    }
    m_text = text;
    updateGeometry();
    update();
    KitAccessible::nameChanged(this);
}

void ThemedText::setColor(ThemeColor color)
{
    m_color = color;
    update();
}

QSize ThemedText::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    const QRectF box =
        fm.boundingRect(QRectF(0, 0, 10000, 10000), int(m_alignment & Qt::AlignHorizontal_Mask),
                        m_text.isEmpty() ? QStringLiteral(" ") : m_text);
    return QSize(qCeil(box.width()), qCeil(box.height()));
}

QSize ThemedText::minimumSizeHint() const
{
    // The text may shrink to no width at all, but never below one line's height.
    return QSize(0, sizeHint().height());
}

void ThemedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(QColor(m_color));
    // While the fade runs, the old text goes first at the remaining opacity and the new text takes
    // the opacity of progress. Once the fade reaches 1, or with no previous text, only the new
    // text is drawn, at full opacity.
    if (m_progress < 1.0 && !m_previous.isEmpty()) {
        p.setOpacity(1.0 - m_progress);
        HeavyText::draw(p, rect(), int(m_alignment), m_previous);
        p.setOpacity(m_progress);
    }
    HeavyText::draw(p, rect(), int(m_alignment), m_text);
}
