/*
 * A 28-square icon button that draws its symbol in a theme tint. Under the pointer it gets a faint
 * rounded backdrop and a fully opaque symbol, and a disabled button shows the symbol dimmed. The
 * optional action runs on each click.
 */
#include "ui/IconButton.h"

#include "ui/FocusRing.h"
#include "ui/Icons.h"
#include "ui/Paint.h"

#include <QPainter>

IconButton::IconButton(const QString &symbol, ThemeColor tint, const std::optional<QString> &help,
                       std::function<void()> action, QWidget *parent)
    : HoverButton(parent), m_symbol(symbol), m_tint(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The tool tip names the button to screen readers too (an owner without one names it itself).
    setToolTip(help.value_or(QString()));
    // With an empty action no connection is made; clicked can still be connected to from outside.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

void IconButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void IconButton::setTint(ThemeColor tint)
{
    m_tint = tint;
    update();
}

qreal IconButton::symbolOpacity() const
{
    // Opacity is 0.25 when disabled, 0.7 at rest and 1.0 under the pointer.
    if (!isEnabled())
        return 0.25;
    return isHovering() ? 1.0 : 0.7;
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && isHovering())
        Paint::roundedBox(p, QRectF(0, 0, 28, 28), 8, Theme::ink.opacity(0.08), Qt::transparent, 0);
    Icons::paint(p, QRectF(8, 8, 12, 12), m_symbol, m_tint.opacity(symbolOpacity()));
    FocusRing::paintFor(p, this, QRectF(0, 0, 28, 28), 8);
}
