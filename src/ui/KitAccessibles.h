#pragma once

#include "ui/PaintedItemAccessible.h"

#include <QAccessibleWidget>
#include <functional>

class QAbstractButton;
class ChunkySegmented;
class EStopButton;
class GXDropdown;

// The interfaces behind KitAccessible's factory.

// A painted widget with a role and a text: a label, a heading, a counter, a chart, a dialog, a
// notification. Its name is the widget's accessible name, or else what `text` reads from it.
class KitWidgetAccessible : public QAccessibleWidget
{
public:
    using TextOf = std::function<QString(const QWidget *)>;
    KitWidgetAccessible(QWidget *widget, QAccessible::Role role, TextOf text = {});

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;

private:
    TextOf m_text;
};

// One of the kit's buttons: a push button, one of a set (a chip, a skin, a page tab), a check box, a
// row of a drop-down list, the drop-down itself. Its name is the accessible name, else the button's
// text, else its tool tip; a click is its press action.
class KitButtonAccessible : public QAccessibleWidget
{
public:
    using StateOf = std::function<void(const QAbstractButton *, QAccessible::State &)>;
    using TextOf = std::function<QString(const QAbstractButton *)>;
    KitButtonAccessible(QAbstractButton *button, QAccessible::Role role, StateOf state = {}, TextOf name = {},
                        TextOf value = {});

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &action) const override;

private:
    QAbstractButton *button() const;
    StateOf m_state;
    TextOf m_name;
    TextOf m_value;
};

// The big emergency-stop button: a push button named by its owner ("Grumblix").
class EStopAccessible : public QAccessibleWidget
{
public:
    explicit EStopAccessible(EStopButton *button);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &action) const override;
};

// The segmented picker: a group of radio buttons, one per segment, the chosen one checked.
class SegmentedAccessible : public QAccessibleWidget
{
public:
    explicit SegmentedAccessible(ChunkySegmented *picker);
    ~SegmentedAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    ChunkySegmented *picker() const;

private:
    mutable PaintedItems m_children;
};

// The drop-down: a combo box named by its owner, whose value is the option shown, which it also
// gives as its text (a screen reader reads a closed combo box's value there); its items are its
// options, the one shown selected.
class DropdownAccessible : public KitButtonAccessible, public QAccessibleTextInterface
{
public:
    explicit DropdownAccessible(GXDropdown *dropdown);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    using KitButtonAccessible::text;

private:
    GXDropdown *dropdown() const;
    QString shown() const;

    mutable PaintedItems m_options;
};
