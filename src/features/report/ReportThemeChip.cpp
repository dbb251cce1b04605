/*
 * One theme in the report's theme picker: a rounded box with the theme's title, filled with ink
 * when selected and with the well colour while hovered. To assistive technology it is a radio
 * button whose selected state follows setSelected. On narrow widths the title shrinks, down to
 * kMinimumScale of kFontSize, and only then is cut with an ellipsis.
 */
#include "features/report/ReportThemeChip.h"

#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QtMath>

namespace {

constexpr qreal inset = 6; // between the title and the chip's sides

} // namespace

ReportThemeChip::ReportThemeChip(ReportTheme theme, QWidget *parent) : HoverButton(parent), m_theme(theme)
{
    setText(ReportThemes::title(theme));
    // One of the picker's radio buttons, named by its title.
    KitAccessible::setRole(this, QAccessible::RadioButton);
    KitAccessible::setSelected(this, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Hover only changes the paint, so a repaint is all it needs.
    connect(this, &HoverButton::hoveringChanged, this, qOverload<>(&QWidget::update));
}

void ReportThemeChip::setSelected(bool selected)
{
    // Repeating the same state returns early, with no repaint and no new accessibility update.
    if (m_selected == selected)
        return;
    m_selected = selected;
    KitAccessible::setSelected(this, selected);
    update();
}

qreal ReportThemeChip::titleSize(qreal width) const
{
    const qreal natural = QFontMetricsF(Fonts::rounded(kFontSize, QFont::Bold)).horizontalAdvance(text());
    const qreal room = width - 2 * inset;
    // The title's natural width at kFontSize decides. If it fits, or measures zero, the full size
    // is kept; otherwise the size is scaled by room over natural, floored at kMinimumScale. For
    // example, natural 100 and width 62 leave room 50, so the scale is 0.5 unless kMinimumScale is
    // larger.
    if (natural <= room || natural <= 0)
        return kFontSize;
    return kFontSize * qMax(kMinimumScale, room / natural);
}

QSize ReportThemeChip::sizeHint() const
{
    const qreal natural = QFontMetricsF(Fonts::rounded(kFontSize, QFont::Bold)).horizontalAdvance(text());
    // The +1 makes up for int() dropping the fraction, so the natural title still fits.
    return {int(natural + 2 * inset + 1), kHeight};
}

QSize ReportThemeChip::minimumSizeHint() const
{
    // Only the insets: below the natural width the title shrinks and then elides instead of asking
    // for room.
    return {int(2 * inset), kHeight};
}

void ReportThemeChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const bool hover = isHovering() && isEnabled();
    const QColor fill = m_selected ? Theme::ink : hover ? Theme::well : Theme::card;
    const QColor border = Theme::stroke.opacity(m_selected || hover ? 1.0 : 0.5);
    Paint::roundedBox(p, box, 8, fill, border, 1.2);

    // Whole pixel sizes only, rounded down so the shrunk title fits.
    const QFont font = Fonts::rounded(qFloor(titleSize(box.width())), QFont::Bold);
    p.setFont(font);
    p.setPen(m_selected ? QColor(Theme::card) : QColor(Theme::ink));
    const QRectF textBox = box.adjusted(inset, 0, -inset, 0);
    // Elided after shrinking: a title still too wide at the smallest size ends in an ellipsis.
    p.drawText(textBox, Qt::AlignCenter,
               QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width()));
    FocusRing::paintFor(p, this, box, 8);
}
