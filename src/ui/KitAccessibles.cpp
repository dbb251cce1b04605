/*
 * Answers assistive technology for the kit's painted widgets through QAccessibleWidget subclasses.
 * Plain widgets and buttons take their role from the gxAccessibleRole property when it is set.
 * They take their name from the accessible name, or else from a reader function handed to the
 * constructor. A button's state comes from the button, then from an optional hook. The segmented
 * picker and the drop-down also give their painted items as children, one SegmentAccessible or
 * OptionAccessible per index. These items read their owner's labels, options and selection on each
 * call, not from copies. The drop-down adds a read-only text interface whose text is its value.
 */
#include "ui/KitAccessibles.h"

#include "ui/ChunkySegmented.h"
#include "ui/EStopButton.h"
#include "ui/GXDropdown.h"
#include "ui/PaintedItemAccessible.h"

#include <QAbstractButton>

namespace {

// A widget's own role is kept under this dynamic property as an int. KitWidgetAccessible and
// KitButtonAccessible both read it before falling back to the role they were built with.
const char *const roleProperty = "gxAccessibleRole";

// Names must read as one line: each newline becomes a space, then simplified() trims both ends and
// folds every run of whitespace into one space, so "Week\n  3 " reads "Week 3".
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// One segment of the picker: a radio button, checked while it is the chosen one.
class SegmentAccessible : public PaintedItemAccessible
{
public:
    // Holds only the picker and an index, so name, place and state are looked up again on each
    // call and follow the picker as its labels change; with two labels left, segment 2 no longer
    // exists.
    SegmentAccessible(ChunkySegmented *picker, int index) : PaintedItemAccessible(picker), m_index(index) {}

    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && isValid())
            return picker()->labels().at(m_index);
        return QString();
    }

protected:
    bool exists() const override { return m_index < picker()->labels().size(); }
    QRect itemRect() const override { return picker()->segmentRects().at(m_index).toAlignedRect(); }
    bool isChosen() const override { return picker()->selection() == m_index; }
    void press() override { picker()->activate(m_index); }
    // Checked, as a radio button is, rather than selected.
    void addState(QAccessible::State &s) const override
    {
        s.checkable = true;
        // This copies the selected flag into checked before the next line clears it, so the two
        // lines cannot swap.
        s.checked = s.selected;
        s.selectable = s.selected = false;
    }

private:
    ChunkySegmented *picker() const { return static_cast<ChunkySegmented *>(owner()); }
    int m_index;
};

// One option of a drop-down: an item of the combo box, selected (and shown in the field) while it
// is the chosen one; the others are in the closed menu, out of sight.
class OptionAccessible : public PaintedItemAccessible
{
public:
    OptionAccessible(GXDropdown *dropdown, int index) : PaintedItemAccessible(dropdown), m_index(index) {}

    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && isValid())
            return dropdown()->options().at(m_index).label;
        return QString();
    }

protected:
    bool exists() const override { return m_index < dropdown()->options().size(); }
    // Only the chosen option has a place on screen, the whole field that shows it; the others lie
    // in the closed menu, get an empty rectangle and are marked off screen below.
    QRect itemRect() const override { return isChosen() ? dropdown()->rect() : QRect(); }
    bool isChosen() const override { return dropdown()->currentIndex() == m_index; }
    void press() override { dropdown()->choose(m_index); }
    void addState(QAccessible::State &s) const override { s.offscreen = !isChosen(); }

private:
    GXDropdown *dropdown() const { return static_cast<GXDropdown *>(owner()); }
    int m_index;
};

} // namespace

KitWidgetAccessible::KitWidgetAccessible(QWidget *widget, QAccessible::Role role, TextOf text)
    : QAccessibleWidget(widget, role), m_text(std::move(text))
{
}

QAccessible::Role KitWidgetAccessible::role() const
{
    // property() returns an invalid QVariant for a property never set, so the role given to the
    // constructor stands; a set one is cast back from its int.
    const QVariant own = widget()->property(roleProperty);
    return own.isValid() ? QAccessible::Role(own.toInt()) : QAccessibleWidget::role();
}

QString KitWidgetAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString own = widget()->accessibleName();
        if (!own.isEmpty())
            return own;
        // Without a text of its own a window is named by its title.
        return m_text ? oneLine(m_text(widget())) : QAccessibleWidget::text(t);
    }
    // The description is the accessible description alone, with no fallback; every other text goes
    // to QAccessibleWidget.
    if (t == QAccessible::Description)
        return widget()->accessibleDescription();
    return QAccessibleWidget::text(t);
}

KitButtonAccessible::KitButtonAccessible(QAbstractButton *button, QAccessible::Role role, StateOf state,
                                         TextOf name, TextOf value)
    : QAccessibleWidget(button, role), m_state(std::move(state)), m_name(std::move(name)),
      m_value(std::move(value))
{
}

QAbstractButton *KitButtonAccessible::button() const
{
    return static_cast<QAbstractButton *>(widget());
}

QAccessible::Role KitButtonAccessible::role() const
{
    const QVariant own = widget()->property(roleProperty);
    return own.isValid() ? QAccessible::Role(own.toInt()) : QAccessibleWidget::role();
}

QString KitButtonAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        // The name is the first non-empty one of the accessible name, the name reader, the
        // button's text and its tool tip, flattened to one line whichever it came from.
        QString name = button()->accessibleName();
        if (name.isEmpty() && m_name)
            name = m_name(button());
        if (name.isEmpty())
            name = button()->text();
        // An icon-only button is named by its tool tip.
        if (name.isEmpty())
            name = button()->toolTip();
        return oneLine(name);
    }
    case QAccessible::Description: {
        const QString own = button()->accessibleDescription();
        if (!own.isEmpty())
            return own;
        const QString tip = button()->toolTip();
        // The tool tip serves as description only when it differs from the name, so an icon-only
        // button named by its tip does not read the same words twice.
        return tip == text(QAccessible::Name) ? QString() : tip;
    }
    case QAccessible::Value:
        return m_value ? m_value(button()) : QString();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State KitButtonAccessible::state() const
{
    // The base state comes first, then checkable, checked and pressed from the button; the hook
    // runs last so it can override any of them.
    QAccessible::State s = QAccessibleWidget::state();
    if (button()->isCheckable()) {
        s.checkable = true;
        s.checked = button()->isChecked();
    }
    if (button()->isDown())
        s.pressed = true;
    if (m_state)
        m_state(button(), s);
    return s;
}

QStringList KitButtonAccessible::actionNames() const
{
    QStringList names;
    // A disabled button offers only the base actions; an enabled one puts toggle (when checkable)
    // or press ahead of them.
    if (button()->isEnabled())
        names << (button()->isCheckable() ? toggleAction() : pressAction());
    return names + QAccessibleWidget::actionNames();
}

void KitButtonAccessible::doAction(const QString &action)
{
    // While disabled, every action is refused, the base ones too. Press and toggle both call
    // click(), which flips a checkable button and emits clicked.
    if (!button()->isEnabled())
        return;
    if (action == pressAction() || action == toggleAction())
        button()->click();
    else
        QAccessibleWidget::doAction(action);
}

QStringList KitButtonAccessible::keyBindingsForAction(const QString &action) const
{
    if (action == pressAction() || action == toggleAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(action);
}

EStopAccessible::EStopAccessible(EStopButton *button) : QAccessibleWidget(button, QAccessible::Button)
{
}

QString EStopAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description)
        return widget()->accessibleDescription();
    return QAccessibleWidget::text(t);
}

QStringList EStopAccessible::actionNames() const
{
    // The press action is offered whether or not the button is enabled, and Space is its key.
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void EStopAccessible::doAction(const QString &action)
{
    // A press goes to the button's own press(), not to a click.
    if (action == pressAction())
        static_cast<EStopButton *>(widget())->press();
    else
        QAccessibleWidget::doAction(action);
}

QStringList EStopAccessible::keyBindingsForAction(const QString &action) const
{
    if (action == pressAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(action);
}

SegmentedAccessible::SegmentedAccessible(ChunkySegmented *picker)
    : QAccessibleWidget(picker, QAccessible::Grouping)
{
}

SegmentedAccessible::~SegmentedAccessible() = default;

ChunkySegmented *SegmentedAccessible::picker() const
{
    return static_cast<ChunkySegmented *>(widget());
}

int SegmentedAccessible::childCount() const
{
    return int(picker()->labels().size());
}

QAccessibleInterface *SegmentedAccessible::child(int index) const
{
    return m_children.at(index, childCount(),
                         [this, index] { return new SegmentAccessible(picker(), index); });
}

int SegmentedAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return m_children.placeOf(child, childCount());
}

QAccessibleInterface *SegmentedAccessible::childAt(int x, int y) const
{
    // Qt passes screen coordinates; they are mapped into the picker and the first segment whose
    // rectangle holds the point is returned, so a point outside every segment gives nullptr.
    const QPointF local = picker()->mapFromGlobal(QPoint(x, y));
    const QList<QRectF> rects = picker()->segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(local))
            return child(i);
    }
    return nullptr;
}

QAccessibleInterface *SegmentedAccessible::focusChild() const
{
    // Without the keyboard the picker has no focused child; with it, the chosen segment is the
    // focused one.
    if (!picker()->hasFocus())
        return nullptr;
    return child(picker()->selection());
}

// The state hook marks the combo box expandable, expanded while its menu is open, and as having a
// popup; the value reader gives the current option's label, or an empty text when there is none.
DropdownAccessible::DropdownAccessible(GXDropdown *dropdown)
    : KitButtonAccessible(
          dropdown, QAccessible::ComboBox,
          [](const QAbstractButton *b, QAccessible::State &s) {
              s.expandable = true;
              s.expanded = static_cast<const GXDropdown *>(b)->isMenuOpen();
              s.hasPopup = true;
          },
          // Named by what it chooses (its owner says), never by its value.
          [](const QAbstractButton *) { return QString(); },
          [](const QAbstractButton *b) {
              const std::optional<GXOption> current = static_cast<const GXDropdown *>(b)->currentOption();
              return current ? current->label : QString();
          })
{
}

GXDropdown *DropdownAccessible::dropdown() const
{
    return static_cast<GXDropdown *>(widget());
}

QString DropdownAccessible::shown() const
{
    // The text interface reads the Value text, so value and text cannot disagree.
    return text(QAccessible::Value);
}

int DropdownAccessible::childCount() const
{
    return int(dropdown()->options().size());
}

QAccessibleInterface *DropdownAccessible::child(int index) const
{
    return m_options.at(index, childCount(),
                        [this, index] { return new OptionAccessible(dropdown(), index); });
}

int DropdownAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return m_options.placeOf(child, childCount());
}

void *DropdownAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The static_cast moves the pointer to the QAccessibleTextInterface base, which under multiple
    // inheritance need not share this object's address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return KitButtonAccessible::interface_cast(type);
}

void DropdownAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

QString DropdownAccessible::text(int startOffset, int endOffset) const
{
    const QString all = shown();
    const int start = qBound(0, startOffset, int(all.size()));
    // Both ends are clamped and a negative end means the end of the text. With "Weekly" shown,
    // text(2, -1) gives "ekly", text(4, 99) gives "ly", text(-3, 2) gives "We", and an end before
    // the start gives "".
    const int end = endOffset < 0 ? int(all.size()) : qBound(start, endOffset, int(all.size()));
    return all.mid(start, end - start);
}

int DropdownAccessible::characterCount() const
{
    return int(shown().size());
}

QString DropdownAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // One run without attributes spans the whole text, whatever offset is asked.
    return QString();
}
