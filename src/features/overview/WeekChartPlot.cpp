/*
 * Paints the week's bars over a dashed value grid and tracks which bar the pointer is over.
 * setBars stores the bars and builds the text description given to screen readers; plotRect,
 * barRect and paintEvent recompute their geometry on each call from the widget's size, the fonts
 * and the axis marks for the largest count. Hover comes from pointer moves, the pointer leaving,
 * and scrolling of any enclosing scroll area, and each change goes out by bar name through
 * hoveredChanged.
 */
#include "features/overview/WeekChartPlot.h"

#include "features/overview/WeekChartValues.h"
#include "ui/Fonts.h"
#include "ui/HeavyText.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {
// Each bar takes this fraction of its day's band, centred in it, leaving the rest as gap.
constexpr qreal barShare = 0.55;
constexpr qreal barRadius = 6;
constexpr qreal annotationRoom = 20; // above the highest mark, for its count label
// Space between the value labels and the plot's left edge, and between the plot's bottom and the
// day names.
constexpr qreal labelGap = 6;

QFont valueFont()
{
    return Fonts::font(10, QFont::Normal);
}
QFont dayFont()
{
    return Fonts::rounded(11, QFont::DemiBold);
}
QFont countFont()
{
    return Fonts::rounded(11, QFont::Black);
}
} // namespace

WeekChartPlot::WeekChartPlot(QWidget *parent) : QWidget(parent)
{
    // Moves are delivered without a pressed button, so the hover follows the pointer.
    setMouseTracking(true);
    // A chart to screen readers, its bars read out as text.
    KitAccessible::setRole(this, QAccessible::Chart);
    setAccessibleName(QStringLiteral("Incidents per day"));
    setMinimumHeight(210);
    // Width stretches with the card while the height stays at 210.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(210);
}

void WeekChartPlot::setBars(const QList<Bar> &bars)
{
    // Identical bars skip both the repaint and the rebuilt description.
    if (bars == m_bars)
        return;
    m_bars = bars;
    update();
    QStringList days;
    // Future days are left out of the description, which reads for instance "Mon 3, Tue 1
    // (today)".
    for (const Bar &bar : m_bars) {
        if (bar.isFuture)
            continue;
        days << bar.name + QLatin1Char(' ') + QString::number(bar.count) +
                    (bar.isToday ? QStringLiteral(" (today)") : QString());
    }
    setAccessibleDescription(days.join(QStringLiteral(", ")));
}

void WeekChartPlot::setHovered(const QString &name)
{
    // hoveredChanged goes out only on a real change, which ends the echo through the card.
    if (m_hovered == name)
        return;
    m_hovered = name;
    update();
    Q_EMIT hoveredChanged(name);
}

int WeekChartPlot::axisTop() const
{
    int largest = 0;
    for (const Bar &bar : m_bars)
        largest = std::max(largest, bar.count);
    // Bars are scaled against the last axis mark for the largest count, not against the count
    // itself.
    return WeekChartValues::axisMarks(largest).constLast();
}

QRectF WeekChartPlot::plotRect() const
{
    const QFontMetricsF values(valueFont());
    const QFontMetricsF days(dayFont());
    // The widest mark, not the top one: "0" is wider than "1" in most faces.
    qreal labelWidth = 0;
    int largest = 0;
    for (const Bar &bar : m_bars)
        largest = std::max(largest, bar.count);
    for (int mark : WeekChartValues::axisMarks(largest))
        labelWidth = std::max(labelWidth, values.horizontalAdvance(QLocale().toString(mark)));
    // The plot starts right of the widest value label plus the gap, with annotationRoom above and
    // the day-name line below; for a 600-wide widget and labels 14 wide, left is 20 and the plot
    // 580 wide, both sizes clamped at zero in a widget too small.
    const qreal left = labelWidth + labelGap;
    const qreal bottom = height() - days.height() - labelGap;
    return QRectF(left, annotationRoom, std::max<qreal>(0, width() - left),
                  std::max<qreal>(0, bottom - annotationRoom));
}

QRectF WeekChartPlot::barRect(int index) const
{
    const QRectF plot = plotRect();
    if (m_bars.isEmpty() || index < 0 || index >= m_bars.size())
        return {};
    // With seven bars in a 580-wide plot, each band is about 82.9 and each bar 45.6 wide, inset
    // 18.6; in a 160-high plot with an axis top of 10, a count of 4 stands 64 high on the bottom
    // edge, and max(…, 1) keeps an axis top of 0 from dividing by zero.
    const qreal band = plot.width() / m_bars.size();
    const qreal barWidth = band * barShare;
    const qreal height = plot.height() * m_bars[index].count / std::max(axisTop(), 1);
    return QRectF(plot.left() + band * index + (band - barWidth) / 2, plot.bottom() - height, barWidth,
                  height);
}

void WeekChartPlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const QList<int> marks = WeekChartValues::axisMarks([this] {
        int largest = 0;
        for (const Bar &bar : m_bars)
            largest = std::max(largest, bar.count);
        return largest;
    }());
    // At least 1, so an all-zero week still maps every mark to a finite height.
    const int top = std::max(marks.constLast(), 1);
    const QLocale locale;

    // Value grid: dashed lines with their labels on the leading side.
    QPen dash(QColor(Theme::grid), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dash.setDashPattern({3, 4});
    p.setFont(valueFont());
    const QFontMetricsF values(valueFont());
    for (int mark : marks) {
        // Rounded, then offset by half a pixel, so the 1-pixel dashed line falls on a single pixel
        // row.
        const qreal y = std::round(plot.bottom() - plot.height() * mark / top) + 0.5;
        p.setPen(dash);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(QColor(Theme::dim));
        const QString text = locale.toString(mark);
        // Labels are right-aligned in the strip left of the plot and centred on their line.
        p.drawText(QRectF(0, y - values.height() / 2, plot.left() - labelGap, values.height()),
                   Qt::AlignRight | Qt::AlignVCenter, text);
    }

    const bool anyHovered = !m_hovered.isEmpty();
    const qreal band = m_bars.isEmpty() ? 0 : plot.width() / m_bars.size();
    for (int i = 0; i < m_bars.size(); ++i) {
        const Bar &bar = m_bars[i];
        const bool isHovered = anyHovered && bar.name == m_hovered;
        ThemeColor fill = Theme::red;
        // Each tone maps to a fill: future in the grid colour, hovered and today in full red,
        // dimmed at 35% and normal at 78% red.
        switch (WeekChartValues::barTone(bar.isFuture, bar.isToday, isHovered, anyHovered)) {
        case WeekChartValues::BarTone::future:
            fill = Theme::grid;
            break;
        case WeekChartValues::BarTone::hovered:
        case WeekChartValues::BarTone::today:
            fill = Theme::red;
            break;
        case WeekChartValues::BarTone::dimmed:
            fill = Theme::red.opacity(0.35);
            break;
        case WeekChartValues::BarTone::normal:
            fill = Theme::red.opacity(0.78);
            break;
        }
        const QRectF rect = barRect(i);
        // A zero count gives zero height and no bar; the day name below is still drawn.
        if (rect.height() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(fill));
            // A bar lower than its corners is clipped to its height, as a short rounded slab.
            p.drawPath(Paint::roundedRect(rect, std::min({barRadius, rect.height() / 2, rect.width() / 2})));
        }
        // The count sits in a band-wide box whose bottom lies 4 above the bar's top, which
        // annotationRoom makes room for over the tallest bar; zero counts get no label.
        if (bar.count >= 1) {
            p.setFont(countFont());
            p.setPen(QColor(Theme::ink.opacity(WeekChartValues::countLabelOpacity(isHovered, anyHovered))));
            const QFontMetricsF fm(countFont());
            HeavyText::draw(
                p, QRectF(rect.center().x() - band / 2, rect.top() - 4 - fm.height(), band, fm.height()),
                Qt::AlignHCenter | Qt::AlignBottom, locale.toString(bar.count));
        }
        p.setFont(dayFont());
        p.setPen(QColor(Theme::ink));
        p.drawText(QRectF(plot.left() + band * i, plot.bottom() + labelGap, band,
                          height() - plot.bottom() - labelGap),
                   Qt::AlignHCenter | Qt::AlignTop, bar.name);
    }
}

void WeekChartPlot::hoverAt(double x)
{
    const QRectF plot = plotRect();
    // bandAt maps x, taken from the plot's left edge, to a bar index; a negative result clears the
    // hover.
    const int band = WeekChartValues::bandAt(x - plot.left(), plot.width(), int(m_bars.size()));
    setHovered(band < 0 ? QString() : m_bars[band].name);
}

void WeekChartPlot::mouseMoveEvent(QMouseEvent *event)
{
    // Kept in global coordinates so pageScrolled can find the pointer again after the plot has
    // moved under it.
    m_pointer = event->globalPosition();
    hoverAt(event->position().x());
    QWidget::mouseMoveEvent(event);
}

void WeekChartPlot::leaveEvent(QEvent *event)
{
    // Forgetting the pointer keeps later scroll bar changes from bringing the hover back.
    m_pointer.reset();
    setHovered({});
    QWidget::leaveEvent(event);
}

void WeekChartPlot::showEvent(QShowEvent *event)
{
    // A page scrolled by the wheel or the keys moves the plot under a pointer that stays where it
    // is: no move or leave event follows, so the scroll bars tell of it.
    for (QWidget *above = parentWidget(); above; above = above->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(above)) {
            // Every enclosing scroll area is watched; UniqueConnection keeps repeated shows from
            // connecting the same scroll bar twice.
            for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                connect(bar, &QAbstractSlider::valueChanged, this, &WeekChartPlot::pageScrolled,
                        Qt::UniqueConnection);
        }
    }
    QWidget::showEvent(event);
}

void WeekChartPlot::pageScrolled()
{
    if (!m_pointer)
        return;
    // The pointer stayed still while the plot moved: over the plot, the hover follows the bar now
    // under it; elsewhere it is cleared.
    const QPointF local = mapFromGlobal(*m_pointer);
    if (QRectF(rect()).contains(local))
        hoverAt(local.x());
    else
        setHovered({});
}
