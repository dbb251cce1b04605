#pragma once

#include <QList>

class QWidget;

// Keeping the keyboard inside one part of a window while it stands in front of the rest (a dialog, a
// pop-over, a full-window modal, the first-run card): its owner overrides focusNextPrevChild() with
// cycle(), so Tab and Shift+Tab go round its own controls and never reach what lies behind.
namespace FocusTrap {

// The controls Tab reaches inside `scope`, in Tab order: shown, enabled, taking Tab focus.
QList<QWidget *> tabStops(const QWidget *scope);

// Moves the keyboard to the next (or previous) stop inside `scope`, round the ends; true when the
// key is handled, which it always is: with no stop inside, the keyboard stays where it is.
bool cycle(QWidget *scope, bool next);

// Puts the keyboard inside `scope` unless it is there already: on `preferred` when it can take it,
// else on the first stop, else on `scope` itself.
void enter(QWidget *scope, QWidget *preferred = nullptr);

} // namespace FocusTrap
