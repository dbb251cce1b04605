/*
 * Records accessibility events through Qt's single global update handler. The constructor puts the
 * static record() in place of whatever handler was installed and keeps the old one, which the
 * destructor puts back. A file-level pointer tells record() which recorder to fill. Each event is
 * captured at delivery, with the object's role, name, value and state, so later queries see the
 * object as it was then. of() filters the record by event type, and lastFocus(), focusTrail() and
 * checkedChanges() read through it in the order the events came.
 */
#include "support/A11yEvents.h"

#include <QMetaEnum>

namespace TestSupport {

namespace {
// record() is a bare function pointer with no context, so it finds its recorder here; while this
// is null, events are dropped.
A11yEvents *g_recording = nullptr;
}

A11yEvents::A11yEvents()
{
    // A second recorder would take over the handler and this pointer, and the first would stop
    // hearing anything.
    Q_ASSERT(!g_recording);
    g_recording = this;
    m_previous = QAccessible::installUpdateHandler(&A11yEvents::record);
}

A11yEvents::~A11yEvents()
{
    QAccessible::installUpdateHandler(m_previous);
    g_recording = nullptr;
}

void A11yEvents::record(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!g_recording || !iface)
        return;
    Event e{event->type(),
            iface->role(),
            iface->text(QAccessible::Name),
            iface->text(QAccessible::Value),
            iface->state(),
            {},
            QAccessible::uniqueId(iface)};
    // Only state-change events carry the mask of what changed; for the rest it stays empty.
    if (event->type() == QAccessible::StateChanged)
        e.changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
    g_recording->m_events << e;
}

QList<A11yEvents::Event> A11yEvents::of(QAccessible::Event type) const
{
    QList<Event> found;
    for (const Event &e : m_events) {
        if (e.type == type)
            found << e;
    }
    return found;
}

A11yEvents::Event A11yEvents::lastFocus() const
{
    const QList<Event> focus = of(QAccessible::Focus);
    return focus.isEmpty() ? Event{QAccessible::InvalidEvent, QAccessible::NoRole, {}, {}, {}, {}, 0}
                           : focus.last();
}

QStringList A11yEvents::focusTrail() const
{
    QStringList trail;
    for (const Event &e : of(QAccessible::Focus)) {
        if (e.role == QAccessible::Client && e.name.isEmpty())
            continue; // a nameless filler (an overlay taking the keyboard on its way in) says nothing
        QString said = e.name;
        if (!e.value.isEmpty())
            said += QStringLiteral(" = ") + e.value;
        said += QStringLiteral(" (") +
                QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(e.role));
        if (e.state.checked)
            said += QStringLiteral(", checked");
        if (e.state.selected)
            said += QStringLiteral(", selected");
        trail << said + QLatin1Char(')');
    }
    return trail;
}

QStringList A11yEvents::checkedChanges() const
{
    QStringList changes;
    for (const Event &e : of(QAccessible::StateChanged)) {
        if (e.changed.checked)
            changes << e.name + (e.state.checked ? QStringLiteral(" checked") : QStringLiteral(" unchecked"));
    }
    return changes;
}

} // namespace TestSupport
