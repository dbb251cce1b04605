#include "ui/KitAccessibles.h"

#include "ui/ChunkySegmented.h"
#include "ui/EStopButton.h"

#include <QAbstractButton>
#include <QPointer>

namespace {

const char *const roleProperty = "gxAccessibleRole";

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// One segment of the picker: no widget of its own, so it answers for a part of the picker's.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SegmentAccessible(ChunkySegmented *picker, int index) : m_picker(picker), m_index(index) {}

    bool isValid() const override { return m_picker && m_index < m_picker->labels().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_picker ? m_picker->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_picker); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && isValid())
            return m_picker->labels().at(m_index);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect local = m_picker->segmentRects().at(m_index).toAlignedRect();
        return QRect(m_picker->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool chosen = m_picker->selection() == m_index;
        s.checkable = true;
        s.checked = chosen;
        s.selectable = true;
        s.selected = chosen;
        s.focusable = true;
        s.focused = chosen && m_picker->hasFocus();
        s.invisible = !m_picker->isVisible();
        s.disabled = !m_picker->isEnabled();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && isValid())
            m_picker->activate(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<ChunkySegmented> m_picker;
    int m_index;
};

} // namespace

KitWidgetAccessible::KitWidgetAccessible(QWidget *widget, QAccessible::Role role, TextOf text)
    : QAccessibleWidget(widget, role), m_text(std::move(text))
{
}

QAccessible::Role KitWidgetAccessible::role() const
{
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
    if (button()->isEnabled())
        names << (button()->isCheckable() ? toggleAction() : pressAction());
    return names + QAccessibleWidget::actionNames();
}

void KitButtonAccessible::doAction(const QString &action)
{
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
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void EStopAccessible::doAction(const QString &action)
{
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

SegmentedAccessible::~SegmentedAccessible()
{
    for (QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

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
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_children.constFind(index); found != m_children.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *segment = new SegmentAccessible(picker(), index);
    m_children.insert(index, QAccessible::registerAccessibleInterface(segment));
    return segment;
}

int SegmentedAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    }
    return -1;
}

QAccessibleInterface *SegmentedAccessible::childAt(int x, int y) const
{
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
    if (!picker()->hasFocus())
        return nullptr;
    return child(picker()->selection());
}
