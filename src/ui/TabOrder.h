#pragma once

class QWidget;

// Where controls made after their window was built stand in its Tab order: Qt puts a new widget at
// the end of the window's chain, whatever its place on screen, so a view that adds controls later
// (a picker after a press, the tiles of a grid) puts them back in reading order here.
namespace TabOrder {

// Moves the controls inside `subtree` (itself included), in their present order, to just after
// `anchor`. Controls that RovingFocus keeps out of the chain for now are moved too.
void follow(QWidget *anchor, QWidget *subtree);

// The nearest control before `widget` in its window's Tab order that is not inside it; null when
// there is none.
QWidget *before(QWidget *widget);

// Marks `widget` as a control even while it takes no Tab focus (RovingFocus's other items).
void markControl(QWidget *widget);

} // namespace TabOrder
