#pragma once

#include <QAccessible>
#include <functional>

class QWidget;

// What assistive technology learns of the kit's painted widgets: a role, a name and a state for every
// control (the buttons, toggles, chips, drop-downs, the segmented picker, the big button), the text
// of every painted label, and dialogs and notices by their titles. Widgets of the views that paint a
// piece of their own give it a role here and name it with setAccessibleName().
namespace KitAccessible {

// Registers the kit's accessibility factory; once per process, cheap to call again. The kit's
// widgets call it when built. From then on, a screen reader that Qt connects to only after a window
// took the keyboard (a panel opened at start-up) still hears where the keyboard is.
void install();

// Gives `widget` a role of its own (a dialog, a notification, a chart, a group …); its accessible
// name and description then name it. Set before anything asks for the widget's interface, i.e. in
// its constructor.
void setRole(QWidget *widget, QAccessible::Role role);
// A button that stands for one of a set (a page, a skin, a theme): selectable, and selected or not; with
// the role of a radio button, checked or not.
void setSelected(QWidget *widget, bool selected);
// A kit label (ThemedLabel and the like) that heads a page or a card: a heading instead of plain text.
void markHeading(QWidget *label);

// Tell assistive technology what changed on `widget`, while one listens.
void nameChanged(QWidget *widget);
void valueChanged(QWidget *widget);
void stateChanged(QWidget *widget, QAccessible::State changed);
// The keyboard moved to `child` (a part of a focused widget that is no widget of its own).
void focusMoved(QAccessibleInterface *child);
// The keyboard came to `owner` and stands on a part of it (a row, a segment): Qt tells of the owner
// itself once its focus-in event is handled, so the part follows on the next turn, while `owner` still
// has the keyboard. `part` is asked then; the owner's focused child when none is given.
void focusPartSoon(QWidget *owner, std::function<QAccessibleInterface *()> part = {});

// Reads `message` out now, wherever the keyboard is: what a press did when no control the keyboard
// is on says it (the count after a log, the week now shown, a shortcut recorded). A notice of the
// window that holds `from` shows with the message as its name; screen readers read a notice that
// shows, whereas a changed name or description reaches them from Qt 6.4 without its new text. The
// notice hides again a little later, so no stale message is left to be found.
void announce(QWidget *from, const QString &message);

} // namespace KitAccessible
