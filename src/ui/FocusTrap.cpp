/*
 * Finds the Tab stops inside a widget by walking its window's focus chain, and moves the focus
 * among them or into the widget. When focus lands on a stop, each scroll area between that stop
 * and the widget scrolls so the stop can be seen.
 */
#include "ui/FocusTrap.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

namespace {

bool takesTab(const QWidget *w, const QWidget *scope)
{
    // The stop must lie inside scope and be visible relative to it, so a control on a hidden page
    // inside the scope is left out.
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled() && !w->isWindow() &&
           w->isVisibleTo(scope) && scope->isAncestorOf(w);
}

// A stop inside a scrolling area is scrolled into view when the keyboard lands on it.
void bringIntoView(QWidget *target, const QWidget *scope)
{
    // Every scroll area on the way up is asked, so nested scroll areas each scroll toward the
    // target.
    for (QWidget *w = target->parentWidget(); w && w != scope; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w))
            scroll->ensureWidgetVisible(target);
    }
}

} // namespace

namespace FocusTrap {

QList<QWidget *> tabStops(const QWidget *scope)
{
    QList<QWidget *> stops;
    if (!scope || !scope->isVisible())
        return stops;
    // The window's Tab chain, in its order, narrowed to the scope.
    QWidget *start = const_cast<QWidget *>(scope);
    // The chain is circular: the walk starts after scope and stops when it comes back to it, so
    // each widget is visited once.
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (takesTab(w, scope))
            stops << w;
    }
    return stops;
}

bool cycle(QWidget *scope, bool next)
{
    const QList<QWidget *> stops = tabStops(scope);
    if (stops.isEmpty())
        return true;
    QWidget *focus = scope->window()->focusWidget();
    // at is -1 when the focus lies outside the stops; Tab then goes to the first stop and
    // Shift+Tab to the last.
    const int at = int(stops.indexOf(focus));
    int target;
    if (at < 0)
        target = next ? 0 : int(stops.size()) - 1;
    else
        target = int((at + (next ? 1 : stops.size() - 1)) % stops.size());
    QWidget *to = stops.at(target);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    bringIntoView(to, scope);
    return true;
}

void enter(QWidget *scope, QWidget *preferred)
{
    if (!scope)
        return;
    QWidget *focus = scope->window()->focusWidget();
    if (focus && scope->isAncestorOf(focus) && focus->isVisible())
        return;
    QWidget *target = nullptr;
    // preferred's focus policy is not checked, only that it is enabled, visible within the scope
    // and inside it.
    if (preferred && preferred->isEnabled() && preferred->isVisibleTo(scope) &&
        scope->isAncestorOf(preferred))
        target = preferred;
    if (!target) {
        const QList<QWidget *> stops = tabStops(scope);
        target = stops.isEmpty() ? scope : stops.first();
    }
    target->setFocus(Qt::OtherFocusReason);
    if (target != scope)
        bringIntoView(target, scope);
}

} // namespace FocusTrap
