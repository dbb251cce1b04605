/*
 * Draws a day's incidents as 24 bottom-aligned bars with hour labels beneath, and shows a tooltip
 * and a hover tone for the hour under the pointer. setHours stores the counts and the peak hour,
 * and rebuilds the screen-reader text from the hours that have incidents. cellRect divides the
 * width into equal cells, and both painting and hit-testing go through it. Each bar's tone comes
 * from hourTone, given the count, the peak and the hovered hour.
 */
#include "features/overview/HourStrip.h"

#include "features/overview/OverviewCardValues.h"
#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr qreal cellSpacing = 3;
constexpr qreal labelSpacing = 6;
constexpr int hourCount = 24;
QFont labelFont()
{
    return Fonts::mono(10, QFont::DemiBold);
}
} // namespace

using namespace OverviewCardValues;

HourStrip::HourStrip(QWidget *parent) : QWidget(parent), m_hours(hourCount, 0)
{
    setMouseTracking(true);
    // A chart to screen readers: its busy hours read out as text.
    KitAccessible::setRole(this, QAccessible::Chart);
    setAccessibleName(QStringLiteral("Incidents by hour"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HourStrip::setHours(const QList<int> &hours, std::optional<int> peakHour)
{
    m_hours = hours;
    m_peak = peakHour;
    update();
    QStringList busy;
    for (int h = 0; h < hourCount; ++h) {
        if (countAt(h) > 0)
            busy << hourTooltip(h, countAt(h));
    }
    setAccessibleDescription(busy.isEmpty() ? QStringLiteral("No incidents")
                                            : busy.join(QStringLiteral(", ")));
}

QSize HourStrip::sizeHint() const
{
    // Height is the bar strip, the gap and one line of labels, plus a pixel so the text isn't
    // clipped.
    return {300, int(hourStripHeight + labelSpacing + QFontMetricsF(labelFont()).height() + 1)};
}

QSize HourStrip::minimumSizeHint() const
{
    // About 4 pixels per hour at the narrowest.
    return {24 * 4, sizeHint().height()};
}

int HourStrip::countAt(int hour) const
{
    // A list shorter than 24, or an hour out of range, counts as zero.
    return hour >= 0 && hour < m_hours.size() ? m_hours[hour] : 0;
}

QRectF HourStrip::cellRect(int hour) const
{
    // Shares the width less 23 gaps equally. For example, at width 300 each cell is (300 − 69) /
    // 24 = 9.625, so hour 1 starts at 12.625.
    const qreal cell = (width() - cellSpacing * (hourCount - 1)) / hourCount;
    return QRectF(hour * (cell + cellSpacing), 0, cell, hourStripHeight);
}

QRectF HourStrip::barRect(int hour) const
{
    const QRectF cell = cellRect(hour);
    // The bar's height is scaled against the largest count in the list and stands on the cell's
    // bottom.
    const double h = hourBarHeight(countAt(hour), largest(m_hours));
    return QRectF(cell.left(), cell.bottom() - h, cell.width(), h);
}

int HourStrip::hourAt(const QPointF &pos) const
{
    for (int h = 0; h < hourCount; ++h)
        if (cellRect(h).contains(pos))
            return h;
    // -1 for points in the gaps between cells or in the label row.
    return -1;
}

void HourStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int h = 0; h < hourCount; ++h) {
        ThemeColor colour = Theme::ink.opacity(0.28);
        switch (hourTone(h, countAt(h), m_peak, m_hovered)) {
        case HourTone::peak:
            colour = Theme::red;
            break;
        case HourTone::hovered:
            colour = Theme::ink.opacity(0.5);
            break;
        case HourTone::empty:
            colour = Theme::ink.opacity(0.1);
            break;
        case HourTone::filled:
            break;
        }
        const QRectF bar = barRect(h);
        p.setBrush(QColor(colour));
        // The radius is capped at half the bar's height and width, so short or narrow bars stay
        // within their rectangle.
        p.drawPath(Paint::roundedRect(bar, std::min({2.5, bar.height() / 2, bar.width() / 2})));
    }

    // "00" at the left edge, "24" at the right edge, the others evenly between.
    p.setFont(labelFont());
    p.setPen(QColor(Theme::dim));
    const QFontMetricsF fm(labelFont());
    const QStringList labels{"00", "06", "12", "18", "24"};
    qreal used = 0;
    for (const QString &l : labels)
        used += fm.horizontalAdvance(l);
    // Spreads the leftover width over the four gaps, so "00" starts at 0 and "24" ends at the
    // right edge.
    const qreal gap = (width() - used) / (labels.size() - 1);
    qreal x = 0;
    const qreal y = hourStripHeight + labelSpacing;
    for (const QString &l : labels) {
        p.drawText(QRectF(x, y, fm.horizontalAdvance(l) + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, l);
        x += fm.horizontalAdvance(l) + gap;
    }
}

void HourStrip::setHoveredHour(std::optional<int> hour)
{
    if (m_hovered == hour)
        return;
    m_hovered = hour;
    update();
}

void HourStrip::mouseMoveEvent(QMouseEvent *event)
{
    // Any point outside every cell, in a gap or below the bars, clears the hover.
    const int h = hourAt(event->position());
    if (h >= 0)
        setHoveredHour(h);
    else if (m_hovered && !cellRect(*m_hovered).contains(event->position()))
        setHoveredHour(std::nullopt);
    QWidget::mouseMoveEvent(event);
}

void HourStrip::leaveEvent(QEvent *event)
{
    setHoveredHour(std::nullopt);
    QWidget::leaveEvent(event);
}

bool HourStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int h = hourAt(help->pos());
        // The tooltip is tied to the hovered cell's rectangle, so it goes away once the pointer
        // leaves that cell.
        if (h >= 0)
            QToolTip::showText(help->globalPos(), hourTooltip(h, countAt(h)), this,
                               cellRect(h).toAlignedRect());
        else
            QToolTip::hideText();
        // Tooltip events are consumed here in both cases and never reach QWidget.
        return true;
    }
    return QWidget::event(event);
}
