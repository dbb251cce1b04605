/*
 * A label that paints its text in a theme colour, either on one line, cut with an ellipsis when
 * narrow, or wrapped, with its height following its width. Sizes come from TextMeasure's cached
 * measurements. With fixed digits, a one-line label measures and draws through FixedDigits, which
 * only widens the text; otherwise HeavyText draws it.
 */
#include "ui/ThemedLabel.h"

#include "ui/FixedDigits.h"
#include "ui/HeavyText.h"
#include "ui/KitAccessible.h"
#include "ui/TextMeasure.h"

#include <QPainter>
#include <QRegularExpression>
#include <QtMath>

ThemedLabel::ThemedLabel(const QString &text, const QFont &font, ThemeColor color, bool wrap, QWidget *parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color), m_wrap(wrap)
{
    KitAccessible::install();
    // A wrapping label takes whatever height heightForWidth() returns for the width it is given; a
    // single-line label stays at its text's height.
    QSizePolicy policy(QSizePolicy::Preferred, wrap ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    setFont(font);
}

void ThemedLabel::setText(const QString &text)
{
    // An unchanged text skips the relayout, the repaint and the accessibility notice.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
    KitAccessible::nameChanged(this);
}

void ThemedLabel::setColor(ThemeColor color)
{
    m_color = color;
    update();
}

void ThemedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ThemedLabel::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

void ThemedLabel::setFixedDigits(bool on)
{
    m_fixedDigits = on;
    updateGeometry();
    update();
}

qreal ThemedLabel::textWidth(const QFont &font, const QString &text) const
{
    if (m_fixedDigits && !m_wrap)
        return FixedDigits::layout(font, text).width;
    return TextMeasure::advance(font, text);
}

void ThemedLabel::drawLine(QPainter &p, const QRectF &rect, Qt::Alignment alignment,
                           const QString &text) const
{
    if (m_fixedDigits)
        FixedDigits::draw(p, rect, alignment, text);
    else
        HeavyText::draw(p, rect, int(alignment), text);
}

QSize ThemedLabel::textSize() const
{
    const QFontMetricsF fm(m_font);
    // Measured in a box a million pixels wide, so nothing wraps: the width is the longest line's,
    // and the height counts only explicit line breaks.
    const QRectF r = TextMeasure::boundingRect(m_font, 1e6, Qt::AlignLeft, m_text);
    const qreal width = (m_fixedDigits && !m_wrap) ? textWidth(m_font, m_text) : r.width();
    // Never shorter than one line of the font, so an empty text still keeps a line's height.
    return QSize(qCeil(width), qCeil(qMax(r.height(), fm.height())));
}

QSize ThemedLabel::sizeHint() const
{
    const QSize text = textSize();
    return QSize(qMax(text.width(), m_preferredWidth), text.height());
}

QSize ThemedLabel::minimumSizeHint() const
{
    if (m_wrap) {
        // As narrow as its widest word, so no word is ever cut; one line tall, as the layout
        // asks heightForWidth() for the height at the width it really gives.
        const QFontMetricsF fm(m_font);
        qreal widest = 0;
        for (const QString &word :
             m_text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widest = qMax(widest, TextMeasure::advance(m_font, word));
        return QSize(qMax(1, qCeil(widest)), qCeil(fm.height()));
    }
    // With a preferred width set, a one-line label will not shrink below its whole text.
    if (m_preferredWidth > 0)
        return textSize();
    // Otherwise the label may narrow to 24 pixels, and paintEvent elides whatever no longer fits.
    return QSize(qMin(sizeHint().width(), 24), sizeHint().height());
}

int ThemedLabel::heightForWidth(int width) const
{
    const QFontMetricsF fm(m_font);
    // The width is at least 1, so a zero or negative width from the layout still measures the text
    // instead of failing.
    const QRectF r =
        TextMeasure::boundingRect(m_font, qMax(1, width), Qt::AlignLeft | Qt::TextWordWrap, m_text);
    return qCeil(qMax(r.height(), fm.height()));
}

void ThemedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(m_font);
    p.setPen(m_color.resolve());
    if (m_wrap) {
        HeavyText::draw(p, rect(), int(m_alignment) | Qt::TextWordWrap, m_text);
    } else {
        const QFontMetricsF fm(m_font);
        if (!m_fixedDigits) {
            // The text is cut with an ellipsis at the label's width; a text that fits is left as
            // it is.
            HeavyText::draw(p, rect(), int(m_alignment), fm.elidedText(m_text, Qt::ElideRight, width()));
            return;
        }
        // Fixed digits only widen a text, and a shorter text by no more than the whole one.
        const qreal extra = textWidth(m_font, m_text) - fm.horizontalAdvance(m_text);
        // The elision width is reduced by what fixed digits add to the whole text, so the cut text
        // with its widened digits still fits. For example, 10 pixels extra in a 100-wide label
        // elides to 90.
        const QString shown = textWidth(m_font, m_text) <= width()
                                  ? m_text
                                  : fm.elidedText(m_text, Qt::ElideRight, qMax<qreal>(0, width() - extra));
        drawLine(p, rect(), m_alignment, shown);
    }
}
