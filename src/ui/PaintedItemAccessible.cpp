/*
 * Accessibility for items a widget paints itself: each item reports its owner's window and
 * interface as its own, a global rectangle mapped from its surface, selection and focus from the
 * subclass's hooks, and one press action. PaintedItems keeps the Qt-registered id of each item by
 * key, so repeated queries find the same interface, and deletes them on demand or when it is
 * destroyed.
 */
#include "ui/PaintedItemAccessible.h"

#include <QWidget>
#include <QWindow>

PaintedItemAccessible::PaintedItemAccessible(QWidget *owner, QWidget *surface)
    : m_owner(owner), m_surface(surface ? surface : owner)
{
}

bool PaintedItemAccessible::isValid() const
{
    // Both widgets are guarded pointers, so a destroyed owner or surface makes the item invalid
    // before the subclass is asked whether it still exists.
    return m_owner && m_surface && exists();
}

QWindow *PaintedItemAccessible::window() const
{
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface *PaintedItemAccessible::parent() const
{
    return m_owner ? QAccessible::queryAccessibleInterface(m_owner) : nullptr;
}

QRect PaintedItemAccessible::rect() const
{
    if (!isValid())
        return QRect();
    const QRect local = itemRect();
    return QRect(m_surface->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State PaintedItemAccessible::state() const
{
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    const bool chosen = isChosen();
    s.selectable = true;
    s.selected = chosen;
    s.focusable = true;
    // A chosen item in a list that does not have the keyboard is selected but not focused.
    s.focused = chosen && m_owner->hasFocus();
    s.invisible = !m_owner->isVisible();
    s.disabled = !m_owner->isEnabled();
    addState(s);
    return s;
}

void *PaintedItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList PaintedItemAccessible::actionNames() const
{
    return {pressAction()};
}

void PaintedItemAccessible::doAction(const QString &action)
{
    if (action == pressAction() && isValid() && m_owner->isEnabled())
        press();
}

PaintedItems::~PaintedItems()
{
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *PaintedItems::item(qint64 key, const std::function<QAccessibleInterface *()> &make)
{
    if (const auto found = m_items.constFind(key); found != m_items.constEnd()) {
        // An id whose interface Qt has since deleted falls through: a fresh interface is made and
        // its id replaces the stale one under the same key.
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(*found))
            return iface;
    }
    QAccessibleInterface *iface = make();
    m_items.insert(key, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

std::optional<qint64> PaintedItems::keyOf(const QAccessibleInterface *item) const
{
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == item)
            return it.key();
    }
    return std::nullopt;
}

QAccessibleInterface *PaintedItems::at(int index, int count,
                                       const std::function<QAccessibleInterface *()> &make)
{
    return index >= 0 && index < count ? item(index, make) : nullptr;
}

int PaintedItems::placeOf(const QAccessibleInterface *item, int count) const
{
    const std::optional<qint64> key = keyOf(item);
    // A key at or beyond `count` is an item left from a longer list and counts as none.
    return key && *key < count ? int(*key) : -1;
}

void PaintedItems::dropAllBut(std::optional<qint64> keep)
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (keep && it.key() == *keep) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        it = m_items.erase(it);
    }
}
