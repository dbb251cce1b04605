/*
 * Measures and paints a tilted sticky note: paper on a soft shadow, the text wrapped in a marker
 * font, a faint signature in the lower right and a strip of tape across the top edge.
 * stickyNoteSize and paintStickyNote wrap the text through the same noteLines call at the same
 * inner width, so the height measured and the lines drawn agree. A StickyNote widget holds text,
 * width and tilt. It asks for the bounding box of the note turned by its tilt, plus a margin for
 * tape and shadow, and paints the note at its own centre.
 */
#include "ui/StickyNote.h"

#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Labels.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {

const QString kSignature = QStringLiteral("(=ㅇᆽㅇ=)");
// Margin between the paper's edge and the text or signature, on every side.
constexpr qreal kPadding = 14;
// Room around the paper for the tape above it and the soft shadow.
constexpr qreal kRoom = 16;

QFont noteFont()
{
    return Fonts::marker(17, QFont::Bold);
}

QFont signatureFont()
{
    return Fonts::mono(12, QFont::Medium);
}

// The note's lines: paragraphs kept, each wrapped at word boundaries to `width`.
QStringList noteLines(const QString &text, qreal width)
{
    QStringList lines;
    // A blank paragraph is kept as an empty line so that it still takes a line's height.
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        if (para.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(para, noteFont());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Every line gets the whole width. The layout breaks after the last word that fits, or
            // inside a word that is wider than the width.
            line.setLineWidth(width);
            lines << para.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

qreal textHeight(const QString &text, qreal width)
{
    const QFontMetricsF fm(noteFont());
    const qsizetype n = noteLines(text, width).size();
    // Three lines at a lineSpacing of 20 give 3*20 + 2*2 = 64. An empty text still splits into one
    // empty paragraph, so n is at least 1 and the height is never zero.
    return n * fm.lineSpacing() + qMax<qsizetype>(0, n - 1) * 2; // two extra points between lines
}

} // namespace

QSizeF stickyNoteSize(const QString &text, qreal width)
{
    // Text and signature share the inner width: a 200-wide note wraps its lines at 172.
    const qreal inner = width - 2 * kPadding;
    const QFontMetricsF sig(signatureFont());
    // Top padding, the text, a 6-point gap, one signature line and bottom padding. The signature's
    // line is reserved even when the text is empty.
    return {width, kPadding + textHeight(text, inner) + 6 + sig.height() + kPadding};
}

void paintStickyNote(QPainter &p, const QPointF &center, const QString &text, qreal width, qreal tilt)
{
    const QSizeF size = stickyNoteSize(text, width);
    // The paper is centred on the origin so that the rotation below turns it about its own centre.
    const QRectF paper(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(center);
    p.rotate(tilt);
    Paint::softShadow(p, paper, 0, QColor(0, 0, 0, 46), 6, QPointF(2, 5));
    p.fillRect(paper, Theme::sticky.resolve());

    // The text, with two extra points between lines.
    const qreal inner = width - 2 * kPadding;
    p.setPen(Theme::stickyInk.resolve());
    p.setFont(noteFont());
    const QFontMetricsF fm(noteFont());
    qreal y = paper.top() + kPadding;
    for (const QString &line : noteLines(text, inner)) {
        // drawText takes a baseline, so each line is lowered by the ascent from the top of its
        // slot.
        p.drawText(QPointF(paper.left() + kPadding, y + fm.ascent()), line);
        y += fm.lineSpacing() + 2;
    }

    QColor sigColor = Theme::stickyInk.resolve();
    sigColor.setAlphaF(0.65f);
    p.setPen(sigColor);
    p.setFont(signatureFont());
    const QFontMetricsF sfm(signatureFont());
    // The signature sits right-aligned in the band that stickyNoteSize reserved at the bottom,
    // under the 6-point gap.
    p.drawText(QRectF(paper.left() + kPadding, paper.bottom() - kPadding - sfm.height(), inner, sfm.height()),
               Qt::AlignRight | Qt::AlignVCenter, kSignature);

    // A strip of translucent tape straddling the top edge, a little askew.
    p.save();
    // This is still the tilted frame, so the tape follows the paper's edge and leans a further 2
    // degrees of its own.
    p.translate(0, paper.top());
    p.rotate(2);
    p.fillRect(QRectF(-23, -7, 46, 14), QColor(255, 255, 255, 115));
    p.restore();
    p.restore();
}

StickyNote::StickyNote(const QString &text, qreal width, qreal tilt, QWidget *parent)
    : SnugWidget(parent), m_text(text), m_width(width), m_tilt(tilt)
{
    KitAccessible::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StickyNote::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
    KitAccessible::nameChanged(this);
}

void StickyNote::setTilt(qreal tilt)
{
    m_tilt = tilt;
    updateGeometry();
    update();
}

QSize StickyNote::sizeHint() const
{
    // rotatedSize gives the bounding box of the tilted paper. kRoom on each side leaves space for
    // the tape above the paper and the shadow beyond it.
    const QSizeF turned = rotatedSize(stickyNoteSize(m_text, m_width), m_tilt);
    return QSize(qCeil(turned.width() + 2 * kRoom), qCeil(turned.height() + 2 * kRoom));
}

void StickyNote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintStickyNote(p, QRectF(rect()).center(), m_text, m_width, m_tilt);
}
