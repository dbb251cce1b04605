#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

namespace TestSupport {

// What a screen reader is told: every accessibility event Qt sends while one of these lives, each with
// the object it is about as that object was then (a screen reader asks at once); one at a time. Qt
// sends them only while its accessibility is active, as a screen reader makes it (A11yBus.h).
class A11yEvents
{
public:
    struct Event
    {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
        QString value;
        QAccessible::State state;   // the object's state then
        QAccessible::State changed; // which states changed (state-change events)
        QAccessible::Id id;         // the object, as a screen reader holds it
    };

    A11yEvents();
    ~A11yEvents();
    A11yEvents(const A11yEvents &) = delete;
    A11yEvents &operator=(const A11yEvents &) = delete;

    QList<Event> all() const { return m_events; }
    QList<Event> of(QAccessible::Event type) const;
    // The object the last focus event went to; a default Event (NoRole) when none was sent.
    Event lastFocus() const;
    // Each object focus went to, in order, as "Name = value (Role, checked, selected)" (the value and
    // the states only where it has them); nameless fillers, which say nothing, left out.
    QStringList focusTrail() const;
    // "Name checked" or "Name unchecked" for each change of a checked state told, in order.
    QStringList checkedChanges() const;
    void clear() { m_events.clear(); }

private:
    static void record(QAccessibleEvent *event);

    QList<Event> m_events;
    QAccessible::UpdateHandler m_previous;
};

} // namespace TestSupport
