/*
 * Moves controls within their window's Tab chain and finds the control that comes before a widget.
 * A control is a widget without a focus proxy that either takes focus or carries the marker
 * property. follow() gathers those inside a subtree in chain order and lends Tab focus to any that
 * lack it. It then links them one after another behind the anchor and gives each its own policy
 * back.
 */
#include "ui/TabOrder.h"

#include <QList>
#include <QWidget>

namespace {

const char *const controlProperty = "gxControl";

bool isControl(const QWidget *w)
{
    return !w->focusProxy() && (w->focusPolicy() != Qt::NoFocus || w->property(controlProperty).toBool());
}

bool inside(const QWidget *w, const QWidget *subtree)
{
    return w == subtree || subtree->isAncestorOf(w);
}

} // namespace

namespace TabOrder {

void markControl(QWidget *widget)
{
    widget->setProperty(controlProperty, true);
}

void follow(QWidget *anchor, QWidget *subtree)
{
    // Null widgets, widgets in different windows, or an anchor inside the subtree leave the chain
    // untouched.
    if (!anchor || !subtree || anchor->window() != subtree->window() || inside(anchor, subtree))
        return;
    QWidget *window = subtree->window();
    QList<QWidget *> moving;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (inside(w, subtree) && isControl(w))
            moving << w;
    }
    // setTabOrder() leaves widgets without Tab focus where they are: they take it for the move.
    QList<Qt::FocusPolicy> policies;
    for (QWidget *w : std::as_const(moving)) {
        policies << w->focusPolicy();
        if (w->focusPolicy() == Qt::NoFocus)
            w->setFocusPolicy(Qt::TabFocus);
    }
    const Qt::FocusPolicy anchorPolicy = anchor->focusPolicy();
    if (anchorPolicy == Qt::NoFocus)
        anchor->setFocusPolicy(Qt::TabFocus);
    QWidget *previous = anchor;
    for (QWidget *w : std::as_const(moving)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
    // Policies are restored only after every link is made, so the widgets that were lent focus end
    // up with none again.
    anchor->setFocusPolicy(anchorPolicy);
    for (int i = 0; i < moving.size(); ++i)
        moving.at(i)->setFocusPolicy(policies.at(i));
}

QWidget *before(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    // The walk runs backwards and stops when it wraps round to the window or to the widget itself,
    // so a chain with no other control returns null.
    for (QWidget *w = widget->previousInFocusChain(); w && w != window && w != widget;
         w = w->previousInFocusChain()) {
        if (!inside(w, widget) && isControl(w))
            return w;
    }
    return nullptr;
}

} // namespace TabOrder
