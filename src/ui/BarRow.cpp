/*
 * Draws one ranking row: an optional rank number, an optional leading widget, a name, optional
 * detail text and a right-aligned count on one line, with a thin bar below filled to `fraction`.
 * layoutFor derives every rectangle from the width alone. paintEvent, resizeEvent and the rect
 * accessors each call it afresh rather than caching a result. setValues changes only the count,
 * fraction, highlight and detail. The leading widget is reparented into the row, and resizeEvent
 * places it where the layout says.
 */
#include "ui/BarRow.h"

#include "ui/FixedDigits.h"
#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QtMath>

namespace {

constexpr qreal kSpacing = 8;
// Bar thickness and the gap between the text line and the bar; sizeHint adds both to the line
// height.
constexpr qreal kBarHeight = 5;
constexpr qreal kBarGap = 5;

QFont rankFont()
{
    return Fonts::mono(12, QFont::Bold);
}
QFont nameFont()
{
    return Fonts::rounded(13, QFont::DemiBold);
}
QFont detailFont()
{
    return Fonts::rounded(11, QFont::DemiBold);
}
QFont countFont()
{
    return Fonts::rounded(14, QFont::ExtraBold);
}

} // namespace

// Paints the grey track across the whole rect, then the fill from the left edge. The radius is
// half the height, so both ends are round. The fill is at least 4 wide, so a tiny fraction still
// shows: a 200-wide bar at 0.01 gives 2, drawn as 4.
void paintRankBar(QPainter &p, const QRectF &rect, double fraction, bool highlight)
{
    const qreal r = rect.height() / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::grid.resolve());
    p.drawRoundedRect(rect, r, r);
    const qreal width = qMax<qreal>(rect.width() * fraction, 4);
    p.setBrush((highlight ? Theme::red : Theme::ink.opacity(0.75)).resolve());
    p.drawRoundedRect(QRectF(rect.left(), rect.top(), width, rect.height()), r, r);
    p.restore();
}

// A null leading widget is allowed. A non-null one is made a child of the row, so the row owns it
// and resizeEvent positions it.
BarRow::BarRow(std::optional<int> rank, QWidget *leading, const QString &name, int count, double fraction,
               bool highlight, const std::optional<QString> &detail, QWidget *parent)
    : QWidget(parent), m_rank(rank), m_leading(leading), m_name(name), m_count(count), m_fraction(fraction),
      m_highlight(highlight), m_detail(detail)
{
    KitAccessible::install();
    // The row takes any width offered, but its height stays at the hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_leading)
        m_leading->setParent(this);
}

// The tallest of the count font, the name font and the leading widget's hint. The rank and detail
// fonts are not consulted.
qreal BarRow::lineHeight() const
{
    qreal h = QFontMetricsF(countFont()).height();
    h = qMax(h, QFontMetricsF(nameFont()).height());
    if (m_leading)
        h = qMax<qreal>(h, m_leading->sizeHint().height());
    return h;
}

// Goes left to right. The rank gets a fixed 20-wide slot, and the leading widget its hint size,
// centred on the line. The count is pinned to the right edge at its digit width. The name and
// detail share what is left up to textEnd, with the detail's full width reserved first, so the
// name shrinks before the detail does. Example: width 300, rank only, count 30 wide gives x 28,
// count.left 270, textEnd 250; a 300-wide name gets 222.
BarRow::Layout BarRow::layoutFor(qreal width) const
{
    Layout l;
    const qreal line = lineHeight();
    qreal x = 0;
    if (m_rank) {
        l.rank = QRectF(x, 0, 20, line);
        x += 20 + kSpacing;
    }
    if (m_leading) {
        const QSize s = m_leading->sizeHint();
        l.leading = QRectF(x, (line - s.height()) / 2, s.width(), s.height());
        x += s.width() + kSpacing;
    }
    const QString countText = QString::number(m_count);
    const qreal countWidth = FixedDigits::layout(countFont(), countText).width;
    l.count = QRectF(width - countWidth, 0, countWidth, line);
    // Spacing, the 4-point minimum spacer, spacing: never less than 20 between texts and count.
    const qreal textEnd = l.count.left() - kSpacing - 4 - kSpacing;
    const qreal detailWidth =
        m_detail ? qCeil(QFontMetricsF(detailFont()).horizontalAdvance(*m_detail)) : 0.0;
    const qreal nameWanted = qCeil(QFontMetricsF(nameFont()).horizontalAdvance(m_name));
    const qreal room = textEnd - x - (m_detail ? detailWidth + kSpacing : 0.0);
    // On a narrow row, room can go negative, so the width is clamped to 0.
    const qreal nameWidth = qMax<qreal>(0, qMin(nameWanted, room));
    l.name = QRectF(x, 0, nameWidth, line);
    x += nameWidth;
    if (m_detail) {
        x += kSpacing;
        // The detail keeps whatever is left before textEnd, which can be 0.
        l.detail = QRectF(x, 0, qMax<qreal>(0, qMin(detailWidth, textEnd - x)), line);
    }
    // The bar always spans the full width, under the rank and leading slots too.
    l.bar = QRectF(0, line + kBarGap, width, kBarHeight);
    return l;
}

void BarRow::setValues(int count, double fraction, bool highlight, const std::optional<QString> &detail)
{
    // Unchanged values return early, so there is no repaint and no accessibility notification.
    if (count == m_count && fraction == m_fraction && highlight == m_highlight && detail == m_detail)
        return;
    m_count = count;
    m_fraction = fraction;
    m_highlight = highlight;
    m_detail = detail;
    update();
    KitAccessible::nameChanged(this);
}

// These accessors recompute the layout at the current width, so they always match what paintEvent
// draws.
QRectF BarRow::nameRect() const
{
    return layoutFor(width()).name;
}
QRectF BarRow::countRect() const
{
    return layoutFor(width()).count;
}
QRectF BarRow::barRect() const
{
    return layoutFor(width()).bar;
}

QSize BarRow::sizeHint() const
{
    return QSize(280, qCeil(lineHeight() + kBarGap + kBarHeight));
}

QSize BarRow::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

// The leading widget is a real child widget, not painted here, so its geometry has to follow the
// layout on each resize.
void BarRow::resizeEvent(QResizeEvent *)
{
    if (m_leading)
        m_leading->setGeometry(layoutFor(width()).leading.toAlignedRect());
}

void BarRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Layout l = layoutFor(width());
    if (m_rank) {
        p.setFont(rankFont());
        p.setPen(Theme::dim.resolve());
        p.drawText(l.rank, Qt::AlignLeft | Qt::AlignVCenter, QString::number(*m_rank) + QLatin1Char('.'));
    }
    p.setFont(nameFont());
    p.setPen(Theme::ink.resolve());
    p.drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(nameFont()).elidedText(m_name, Qt::ElideRight, l.name.width() + 0.5));
    if (m_detail) {
        p.setFont(detailFont());
        p.setPen(Theme::dim.resolve());
        p.drawText(l.detail, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(detailFont()).elidedText(*m_detail, Qt::ElideRight, l.detail.width() + 0.5));
    }
    p.setFont(countFont());
    p.setPen(Theme::ink.resolve());
    // FixedDigits draws the count with the same layout that measured its width in layoutFor.
    FixedDigits::draw(p, l.count, Qt::AlignRight | Qt::AlignVCenter, QString::number(m_count));
    paintRankBar(p, l.bar, m_fraction, m_highlight);
}
