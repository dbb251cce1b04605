/*
 * Makes a group of widgets one Tab stop: only the current item takes Tab focus, and an event
 * filter on each item moves focus with the arrows, Home and End, skipping disabled or hidden
 * items. The current item follows focus, and Tab policies are recomputed whenever the items, the
 * current one, or an item's enabled or shown state change. The column count shapes the arrows:
 * zero or less is one row, one is one column, more is a grid where Up and Down jump a row.
 */
#include "ui/RovingFocus.h"

#include "ui/TabOrder.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

namespace {

const char *const itemProperty = "gxRovingItem";

} // namespace

RovingFocus::RovingFocus(QObject *parent, int columns) : QObject(parent), m_columns(columns)
{
}

void RovingFocus::setItems(const QList<QWidget *> &items)
{
    // Old items lose the filter and the marker first, so a widget dropped from the group no longer
    // answers to the arrows.
    for (const QPointer<QWidget> &item : std::as_const(m_items)) {
        if (item) {
            item->removeEventFilter(this);
            item->setProperty(itemProperty, QVariant());
        }
    }
    m_items.clear();
    for (QWidget *item : items) {
        m_items << item;
        item->installEventFilter(this);
        item->setProperty(itemProperty, true);
        TabOrder::markControl(item);
    }
    // A current item no longer in the list is forgotten; current() then falls back to the first
    // usable item.
    if (indexOf(m_current) < 0)
        m_current = nullptr;
    syncPolicies();
}

QList<QWidget *> RovingFocus::items() const
{
    QList<QWidget *> list;
    for (const QPointer<QWidget> &item : m_items)
        list << item.data();
    return list;
}

QWidget *RovingFocus::current() const
{
    if (indexOf(m_current) >= 0 && usable(indexOf(m_current)))
        return m_current;
    // step(-1, 1) scans upward from index 0, so the fallback is the first enabled, unhidden item,
    // or null when there is none.
    const int first = step(-1, 1);
    return first < 0 ? nullptr : m_items.at(first).data();
}

void RovingFocus::setCurrent(QWidget *item)
{
    if (indexOf(item) < 0)
        return;
    m_current = item;
    syncPolicies();
}

bool RovingFocus::isItem(const QWidget *widget)
{
    return widget && widget->property(itemProperty).toBool();
}

void RovingFocus::focus(QWidget *item)
{
    if (indexOf(item) < 0)
        return;
    setCurrent(item);
    item->setFocus(Qt::OtherFocusReason);
    // As Tab does, the arrows bring the control into view on a page that scrolls (a long list).
    for (QWidget *w = item->parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w))
            scroll->ensureWidgetVisible(item);
    }
}

int RovingFocus::indexOf(const QObject *item) const
{
    if (!item)
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i) == item)
            return i;
    }
    return -1;
}

bool RovingFocus::usable(int index) const
{
    const QWidget *item = m_items.value(index);
    return item && item->isEnabled() && !item->isHidden();
}

int RovingFocus::step(int from, int step) const
{
    // Walks from `from` in strides of `step` and stops at either end: in a 4-column grid, Down
    // from index 1 tries 5, 9 and on, returning the first usable one, or -1.
    for (int i = from + step; i >= 0 && i < m_items.size(); i += step) {
        if (usable(i))
            return i;
    }
    return -1;
}

void RovingFocus::syncPolicies()
{
    // Only the current item is in the Tab chain; the others are reached with the arrows.
    QWidget *tabStop = current();
    for (const QPointer<QWidget> &item : std::as_const(m_items)) {
        if (item)
            item->setFocusPolicy(item == tabStop ? Qt::TabFocus : Qt::NoFocus);
    }
}

bool RovingFocus::eventFilter(QObject *watched, QEvent *event)
{
    const int index = indexOf(watched);
    if (index < 0)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        if (m_current != watched) {
            m_current = m_items.at(index);
            syncPolicies();
        }
    } else if (event->type() == QEvent::EnabledChange || event->type() == QEvent::HideToParent ||
               event->type() == QEvent::ShowToParent) {
        syncPolicies();
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // With any modifier but the keypad's, the key is left to the item itself.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // With no column count the whole list is one row; Up and Down are handled only when
        // m_columns is positive, and Left and Right not at all in a single column.
        const int columns = m_columns <= 0 ? int(m_items.size()) : m_columns;
        // -2 marks a key this layout does not move with, apart from step's -1 for no usable item
        // in that direction.
        int target = -2;
        switch (key->key()) {
        case Qt::Key_Left:
            if (m_columns != 1)
                target = step(index, -1);
            break;
        case Qt::Key_Right:
            if (m_columns != 1)
                target = step(index, 1);
            break;
        case Qt::Key_Up:
            if (m_columns > 0)
                target = step(index, -columns);
            break;
        case Qt::Key_Down:
            if (m_columns > 0)
                target = step(index, columns);
            break;
        case Qt::Key_Home:
            target = step(-1, 1);
            break;
        case Qt::Key_End:
            target = step(int(m_items.size()), -1);
            break;
        default:
            return false;
        }
        if (target == -2)
            return false; // not an arrow this group moves with
        // At the edge the key stays here: a button would take it for Tab otherwise.
        if (target >= 0 && target != index) {
            focus(m_items.at(target));
            Q_EMIT moved(target);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
