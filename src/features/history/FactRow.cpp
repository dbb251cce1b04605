/*
 * Lays out a set of captioned facts in rounded wells and shrinks long values so they fit.
 * FactValue draws one string in a bold value font, scaled down as far as kLeastScale to stay on
 * one line, else wrapped; its size hints and heightForWidth tell the row how much room it wants
 * and how little it can live with. FactRow keeps the caption and content pairs given to addFact,
 * and place() picks by width among boxes side by side, a two-column table in one well, and boxes
 * stacked. place() serves both measuring, for heightForWidth, and placing the children, for
 * resizeEvent, which keeps the well rectangles that paintEvent fills. Side-by-side widths come
 * from shares().
 */
#include "features/history/FactRow.h"

#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Labels.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QtMath>

namespace {

constexpr int kPadding = 12;   // inside a well
constexpr int kBoxGap = 12;    // between two wells, and between a caption and its value in a table
constexpr int kCaptionGap = 7; // between a caption and the content under it, and between table lines
// Corner radius of each painted well.
constexpr qreal kRadius = 11;
// One set of flags for measuring and drawing a value, so the line breaks heightForWidth counts are
// the ones painted.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

// The one font behind every value measurement and every value drawn.
QFont valueFont()
{
    return Fonts::rounded(14, QFont::Bold);
}

// Asks for the height at this width where the content supports that, its hinted height otherwise,
// and never less than its least height.
int contentHeight(const QWidget *content, int width)
{
    const int least = content->minimumSizeHint().height();
    return qMax(least,
                content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height());
}

} // namespace

// Height-for-width tells layouts to ask heightForWidth, since a narrower value can wrap to more
// lines; the Minimum vertical policy lets it grow taller than its hint.
FactValue::FactValue(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Read as the text it draws.
    KitAccessible::setRole(this, QAccessible::StaticText);
}

// The same text does nothing; new text asks the row to measure again, since the value's needs
// change with it.
void FactValue::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Splits on spaces only, skipping empty parts, so runs of spaces don't count and an empty text
// gives 0.
qreal FactValue::widestWord() const
{
    const QFontMetricsF fm(valueFont());
    qreal widest = 0;
    for (const QString &word : m_text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = qMax(widest, fm.horizontalAdvance(word));
    return widest;
}

// Say the text is 200 wide at full size and the width is 150: if 200 × kLeastScale is at most 150
// the scale is 0.75 and the text keeps to one line; otherwise it wraps, at full size if its widest
// word fits in 150, else shrunk just enough for that word but never below kLeastScale. Text that
// fits, and empty text, keep scale 1.
qreal FactValue::scaleAt(int width) const
{
    const qreal natural = QFontMetricsF(valueFont()).horizontalAdvance(m_text);
    if (natural <= width || natural <= 0)
        return 1.0;
    // Smaller, to keep to one line; else wrapped at its size, each word smaller only where it must.
    if (natural * kLeastScale <= width)
        return width / natural;
    const qreal widest = widestWord();
    return widest <= width ? 1.0 : qMax(kLeastScale, width / widest);
}

// The whole text on one line at full size, rounded up to whole pixels.
QSize FactValue::sizeHint() const
{
    const QFontMetricsF fm(valueFont());
    return QSize(qCeil(fm.horizontalAdvance(m_text)), qCeil(fm.height()));
}

// The widest word and one line, both at the least scale; anything narrower would have to break
// inside a word.
QSize FactValue::minimumSizeHint() const
{
    return QSize(qCeil(widestWord() * kLeastScale), qCeil(QFontMetricsF(valueFont()).height() * kLeastScale));
}

// Lays the text out at full size in the width the painter will see after scaling, width / scale,
// then scales the height back; the 1e6 height keeps the measure from cutting lines off, at least
// one line is counted, and qMax(1.0, …) keeps a zero width from dividing to nothing.
int FactValue::heightForWidth(int width) const
{
    const qreal scale = scaleAt(width);
    const QFontMetricsF fm(valueFont());
    const QRectF lines = fm.boundingRect(QRectF(0, 0, qMax(1.0, width / scale), 1e6), kTextFlags, m_text);
    return qCeil(qMax(lines.height(), fm.height()) * scale);
}

// Same scale and the same unscaled rectangle as heightForWidth, so the drawn lines fall where they
// were measured.
void FactValue::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Fonts come in whole pixels: a shrunk value is drawn at its size and scaled.
    const qreal scale = scaleAt(width());
    p.scale(scale, scale);
    p.setFont(valueFont());
    p.setPen(QColor(Theme::ink));
    p.drawText(QRectF(0, 0, width() / scale, height() / scale), kTextFlags, m_text);
}

// Expanding sideways; height-for-width because the arrangement, and so the height, depends on the
// width given.
FactRow::FactRow(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The content is reparented into the row; both are shown because children added to a widget
// already on screen stay hidden otherwise. updateGeometry makes the enclosing layout ask for sizes
// again.
void FactRow::addFact(const QString &title, QWidget *content)
{
    auto *caption = new Caption(title, this);
    content->setParent(this);
    caption->show();
    content->show();
    m_facts << Fact{caption, content};
    updateGeometry();
}

// Padding on both sides plus the wider of caption and content: a 60-pixel caption over a 90-pixel
// value needs 114.
int FactRow::boxNeed(const Fact &fact) const
{
    return 2 * kPadding + qMax(fact.caption->sizeHint().width(), fact.content->sizeHint().width());
}

// Width of the widest caption, which is the table's caption column; 0 with no facts.
int FactRow::captionColumn() const
{
    int widest = 0;
    for (const Fact &fact : m_facts)
        widest = qMax(widest, fact.caption->sizeHint().width());
    return widest;
}

// Side by side needs every box at its full need plus the gaps; the table needs padding, the
// caption column, a gap and the widest value at its least. Two boxes needing 114 and 130 take 256
// side by side; at width 250, captions of 60 and values of least width 80 need 24 + 60 + 12 + 80 =
// 176, so the table is chosen.
FactRow::Arrangement FactRow::arrangementAt(int width) const
{
    int sideBySide = kBoxGap * int(qMax<qsizetype>(0, m_facts.size() - 1));
    int tableValue = 0;
    for (const Fact &fact : m_facts) {
        sideBySide += boxNeed(fact);
        tableValue = qMax(tableValue, fact.content->minimumSizeHint().width());
    }
    if (sideBySide <= width)
        return Arrangement::SideBySide;
    if (2 * kPadding + captionColumn() + kBoxGap + tableValue <= width)
        return Arrangement::Table;
    return Arrangement::Stacked;
}

// Width 413 with three boxes leaves 389 after two gaps, a share of 129. A box needing 200 is given
// 200, leaving 189 for two, a share of 94; if the others fit in 94 the loop stops, one gets 94 and
// the last 95. Each pass either fixes a box or ends the loop, so it ends.
QList<int> FactRow::shares(int width) const
{
    QList<int> widths(m_facts.size(), 0);
    QList<bool> fixed(m_facts.size(), false);
    int room = width - kBoxGap * int(qMax<qsizetype>(0, m_facts.size() - 1));
    int open = int(m_facts.size());
    bool changed = true;
    // Another pass is needed because each box taken out shrinks the share left for the rest.
    while (changed && open > 0) {
        changed = false;
        const int share = room / open;
        for (int i = 0; i < m_facts.size(); ++i) {
            const int need = boxNeed(m_facts[i]);
            if (!fixed[i] && need > share) {
                fixed[i] = true;
                widths[i] = need;
                room -= need;
                --open;
                changed = true;
            }
        }
    }
    // The last open box takes the odd pixels, so the row ends exactly at the right edge.
    const int share = open > 0 ? room / open : 0;
    int last = -1;
    for (int i = 0; i < m_facts.size(); ++i)
        if (!fixed[i]) {
            widths[i] = share;
            last = i;
        }
    if (last >= 0)
        widths[last] += room - share * open;
    return widths;
}

// Returns the height the facts take at this width and fills wells with the boxes to paint;
// children are moved only when apply is set. With no facts: height 0 and no wells.
int FactRow::place(int width, bool apply, QList<QRect> *wells) const
{
    wells->clear();
    if (m_facts.isEmpty())
        return 0;
    switch (arrangementAt(width)) {
    case Arrangement::SideBySide: {
        const QList<int> widths = shares(width);
        int inner = 0;
        for (int i = 0; i < m_facts.size(); ++i) {
            const Fact &fact = m_facts[i];
            // The tallest caption, gap and content of any box, so every box is as tall as that.
            inner = qMax(inner, fact.caption->sizeHint().height() + kCaptionGap +
                                    contentHeight(fact.content, widths[i] - 2 * kPadding));
        }
        // The boxes of one row are as tall as each other.
        int x = 0;
        for (int i = 0; i < m_facts.size(); ++i) {
            const Fact &fact = m_facts[i];
            const int captionHeight = fact.caption->sizeHint().height();
            const int w = widths[i] - 2 * kPadding;
            if (apply) {
                fact.caption->setGeometry(x + kPadding, kPadding, w, captionHeight);
                fact.content->setGeometry(x + kPadding, kPadding + captionHeight + kCaptionGap, w,
                                          contentHeight(fact.content, w));
            }
            *wells << QRect(x, 0, widths[i], inner + 2 * kPadding);
            x += widths[i] + kBoxGap;
        }
        return inner + 2 * kPadding;
    }
    case Arrangement::Table: {
        // A single well across the whole width: captions in a column as wide as the widest, values
        // from one gap past it.
        const int column = captionColumn();
        const int valueLeft = kPadding + column + kBoxGap;
        const int valueWidth = qMax(1, width - valueLeft - kPadding);
        int y = kPadding;
        for (int i = 0; i < m_facts.size(); ++i) {
            const Fact &fact = m_facts[i];
            const int captionHeight = fact.caption->sizeHint().height();
            const int h = contentHeight(fact.content, valueWidth);
            // The caption keeps level with the value's first line.
            const int firstLine = qMin(h, fact.content->sizeHint().height());
            // Each line is as tall as the taller of caption and value. With a 14-pixel caption and
            // a 40-pixel value whose single line is 20, the caption sits 3 down and the value at
            // the line's top; a value shorter than its caption is centred on it instead.
            const int lineHeight = qMax(h, captionHeight);
            if (apply) {
                fact.caption->setGeometry(kPadding, y + qMax(0, (firstLine - captionHeight) / 2), column,
                                          captionHeight);
                fact.content->setGeometry(valueLeft, y + qMax(0, (captionHeight - h) / 2), valueWidth, h);
            }
            // The gap goes only between lines, not after the last.
            y += lineHeight + (i + 1 < m_facts.size() ? kCaptionGap : 0);
        }
        *wells << QRect(0, 0, width, y + kPadding);
        return y + kPadding;
    }
    case Arrangement::Stacked: {
        // Each fact gets its own full-width well, one under the other, with a gap between; the gap
        // after the last is taken off the height returned.
        int y = 0;
        for (const Fact &fact : m_facts) {
            const int captionHeight = fact.caption->sizeHint().height();
            const int w = width - 2 * kPadding;
            const int h = contentHeight(fact.content, w);
            if (apply) {
                fact.caption->setGeometry(kPadding, y + kPadding, w, captionHeight);
                fact.content->setGeometry(kPadding, y + kPadding + captionHeight + kCaptionGap, w, h);
            }
            const int box = 2 * kPadding + captionHeight + kCaptionGap + h;
            *wells << QRect(0, y, width, box);
            y += box + kBoxGap;
        }
        return y - kBoxGap;
    }
    }
    return 0;
}

// The wells from the last resize; empty before the first.
QList<QRect> FactRow::wells() const
{
    return m_wells;
}

// Wide enough for every box side by side at its need, and as tall as that arrangement is at that
// width.
QSize FactRow::sizeHint() const
{
    int width = kBoxGap * int(qMax<qsizetype>(0, m_facts.size() - 1));
    for (const Fact &fact : m_facts)
        width += boxNeed(fact);
    return QSize(width, heightForWidth(width));
}

QSize FactRow::minimumSizeHint() const
{
    // One above the other: the widest caption or content at its least.
    int width = 0;
    for (const Fact &fact : m_facts)
        width = qMax(width, qMax(fact.caption->sizeHint().width(), fact.content->minimumSizeHint().width()));
    width += 2 * kPadding;
    return QSize(width, heightForWidth(width));
}

// Measures without moving anything, into a list thrown away, so asking for a height never touches
// m_wells or the children.
int FactRow::heightForWidth(int width) const
{
    QList<QRect> wells;
    return place(width, false, &wells);
}

// The one place that moves the children and keeps the wells; the repaint shows the new wells.
void FactRow::resizeEvent(QResizeEvent *)
{
    place(width(), true, &m_wells);
    update();
}

// Paints only the wells; captions and contents are child widgets and paint themselves over them.
void FactRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRect &well : std::as_const(m_wells))
        p.fillPath(Paint::roundedRect(QRectF(well), kRadius), QColor(Theme::well));
}
