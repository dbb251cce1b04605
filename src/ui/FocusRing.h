#pragma once

#include <QPainterPath>
#include <QRectF>
#include <functional>

class QPainter;
class QWidget;

// The kit's one focus border: a red 1.5 line along the inside of the control's shape (with a line of
// card inside it, so it reads on a red fill too), drawn only while the
// control has the keyboard focus and the user is working with the keyboard. Moving with Tab, Shift+Tab
// or the arrow keys (or any focus given by them) turns the border on; a mouse or touch press turns it
// off again, so a click never leaves a border behind. Keys that only act (Space, Return, Escape,
// typing) change nothing.
namespace FocusRing {

// Starts following the keyboard and the pointer; once per process, cheap to call again. Every kit
// control that can take the focus calls it when built.
void install();

// Whether `widget` should draw its focus border now.
bool shows(const QWidget *widget);
// Whether the keyboard is what the user moves with now (and so a focused control shows it).
bool keyboardMode();
// For tests and for views that move the focus on the user's behalf.
void setKeyboardMode(bool keyboard);

// The border along a rounded rectangle, whatever the focus.
void paint(QPainter &p, const QRectF &rect, qreal radius);
// The border along a shape of the control's own, given as its outline `inset` inside its edge.
void paintOutline(QPainter &p, const std::function<QPainterPath(qreal inset)> &outline);
// The border, only while shows(widget).
void paintFor(QPainter &p, const QWidget *widget, const QRectF &rect, qreal radius);

} // namespace FocusRing
