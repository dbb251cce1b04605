/*
 * Tracks whether the pointer is over a button and lets the keyboard click it. During
 * ShortcutOverride the button claims unmodified Space and, when enabled, Return or Enter, so that
 * these keys reach keyPressEvent before the window's shortcuts. Return clicks the button here;
 * Space is left to QAbstractButton. A change of hover repaints the button and emits
 * hoveringChanged.
 */
#include "ui/HoverButton.h"

#include "ui/FocusRing.h"
#include "ui/KitAccessible.h"

#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>

namespace {

bool isReturn(const QKeyEvent *key)
{
    // Keypad Enter carries KeypadModifier, so that one modifier is ignored; any other modifier
    // stops the key from counting as a click.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

HoverButton::HoverButton(QWidget *parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::install();
    // The install functions are called by each button; KitAccessible::install does its setup only
    // once per run.
    KitAccessible::install();
}

bool HoverButton::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isEnabled()) {
        // The focused button takes its keys before any shortcut of the window does.
        auto *key = static_cast<QKeyEvent *>(event);
        const bool space = key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier;
        if (space || (m_clicksOnReturn && isReturn(key))) {
            event->accept();
            return true;
        }
    }
    return QAbstractButton::event(event);
}

void HoverButton::keyPressEvent(QKeyEvent *event)
{
    if (m_clicksOnReturn && isReturn(event)) {
        // Auto-repeat is ignored, so holding Return down clicks once. The key is accepted even
        // when the button is disabled, so it does not pass on to the parent.
        if (!event->isAutoRepeat() && isEnabled())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void HoverButton::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void HoverButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void HoverButton::setPointerOver(bool over)
{
    setHovering(over);
}

void HoverButton::setHovering(bool hovering)
{
    // Setting the same value again neither repaints nor emits a signal.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    update();
    Q_EMIT hoveringChanged(hovering);
}
