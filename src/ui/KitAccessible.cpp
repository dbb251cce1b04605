#include "ui/KitAccessible.h"

#include "ui/AchievementBanner.h"
#include "ui/Announcer.h"
#include "ui/BarRow.h"
#include "ui/ChunkySegmented.h"
#include "ui/EStopButton.h"
#include "ui/EmptyHint.h"
#include "ui/FlapCounter.h"
#include "ui/GXDropdown.h"
#include "ui/GXToggles.h"
#include "ui/KitAccessibles.h"
#include "ui/Labels.h"
#include "ui/StickyNote.h"
#include "ui/ThemedLabel.h"
#include "ui/ThemedText.h"

#include <QAccessibleEvent>
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

const char *const roleProperty = "gxAccessibleRole";
const char *const selectedProperty = "gxAccessibleSelected";

template<class W> KitWidgetAccessible::TextOf textOf(QString (W::*getter)() const)
{
    return [getter](const QWidget *w) { return (static_cast<const W *>(w)->*getter)(); };
}

QString barRowText(const QWidget *w)
{
    const auto *row = static_cast<const BarRow *>(w);
    QString text = row->rank() ? QString::number(*row->rank()) + QStringLiteral(". ") : QString();
    text += row->name() + QStringLiteral(": ") + QString::number(row->count());
    if (row->detail())
        text += QStringLiteral(" (") + *row->detail() + QLatin1Char(')');
    return text;
}

bool isRadio(const QWidget *widget)
{
    return widget->property(roleProperty).toInt() == QAccessible::RadioButton;
}

// A button that stands for one of a set (a page, a skin, a theme) and says whether it is the chosen one:
// a radio button is checked, anything else selected.
void selectedState(const QAbstractButton *button, QAccessible::State &s)
{
    const QVariant selected = button->property(selectedProperty);
    if (!selected.isValid())
        return;
    if (isRadio(button)) {
        s.checkable = true;
        s.checked = selected.toBool();
        return;
    }
    s.selectable = true;
    s.selected = selected.toBool();
}

QAccessibleInterface *buttonFor(const QString &className, QAbstractButton *button)
{
    if (className == QLatin1String("GXCheckbox") || className == QLatin1String("GXSwitch"))
        return new KitButtonAccessible(button, QAccessible::CheckBox);
    if (className == QLatin1String("MenuRow")) {
        return new KitButtonAccessible(
            button, QAccessible::ListItem, [](const QAbstractButton *b, QAccessible::State &s) {
                const auto *row = static_cast<const MenuRow *>(b);
                // The keyboard's row is the list's focus and selection; the
                // option in force carries the check mark.
                // A row that takes the keyboard itself (a one-row context menu) is focused as such.
                const bool current = row->isHighlighted() || row->hasFocus();
                s.focusable = true;
                s.selectable = true;
                s.selected = current;
                s.focused = current && row->parentWidget() && row->window()->isActiveWindow();
                s.checkable = true;
                s.checked = row->isSelected();
            });
    }
    if (className == QLatin1String("GXDropdown"))
        return new DropdownAccessible(static_cast<GXDropdown *>(button));
    if (className == QLatin1String("HoverButton"))
        return new KitButtonAccessible(button, QAccessible::Button, selectedState);
    return nullptr;
}

// Shown the moment an achievement unlocks: a notice that is read out without taking the focus. Where
// several windows show it at once, the others are plain text, so it is read out once.
class BannerAccessible : public KitWidgetAccessible
{
public:
    explicit BannerAccessible(AchievementBanner *banner)
        : KitWidgetAccessible(banner, QAccessible::Notification, [](const QWidget *w) {
              return QStringLiteral("Achievement unlocked: ") +
                     static_cast<const AchievementBanner *>(w)->title();
          })
    {
    }

    QAccessible::Role role() const override
    {
        return static_cast<const AchievementBanner *>(widget())->tellsFirst() ? QAccessible::Notification
                                                                              : QAccessible::StaticText;
    }
};

QAccessibleInterface *textFor(const QString &className, QWidget *w)
{
    const QAccessible::Role text = QAccessible::StaticText;
    if (className == QLatin1String("ThemedLabel"))
        return new KitWidgetAccessible(w, text, textOf(&ThemedLabel::text));
    if (className == QLatin1String("ThemedText"))
        return new KitWidgetAccessible(w, text, textOf(&ThemedText::text));
    if (className == QLatin1String("TapeLabel"))
        return new KitWidgetAccessible(w, text, textOf(&TapeLabel::text));
    if (className == QLatin1String("Caption"))
        return new KitWidgetAccessible(w, text, textOf(&Caption::text));
    if (className == QLatin1String("EmptyHint"))
        return new KitWidgetAccessible(w, text, textOf(&EmptyHint::text));
    if (className == QLatin1String("StickyNote"))
        return new KitWidgetAccessible(w, text, textOf(&StickyNote::text));
    if (className == QLatin1String("KeyCaps")) {
        return new KitWidgetAccessible(w, text, [](const QWidget *caps) {
            return static_cast<const KeyCaps *>(caps)->keys().join(QLatin1Char('+'));
        });
    }
    if (className == QLatin1String("FlapCounter")) {
        return new KitWidgetAccessible(w, text, [](const QWidget *counter) {
            return QString::number(static_cast<const FlapCounter *>(counter)->value());
        });
    }
    if (className == QLatin1String("BarRow"))
        return new KitWidgetAccessible(w, text, barRowText);
    if (className == QLatin1String("AchievementBanner"))
        return new BannerAccessible(static_cast<AchievementBanner *>(w));
    return nullptr;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    const QVariant role = widget->property(roleProperty);
    const bool mostDerived = className == QLatin1String(widget->metaObject()->className());
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (role.isValid() && mostDerived)
            return new KitButtonAccessible(button, QAccessible::Role(role.toInt()), selectedState);
        if (QAccessibleInterface *iface = buttonFor(className, button))
            return iface;
    }
    if (className == QLatin1String("EStopButton"))
        return new EStopAccessible(static_cast<EStopButton *>(widget));
    if (className == QLatin1String("ChunkySegmented"))
        return new SegmentedAccessible(static_cast<ChunkySegmented *>(widget));
    if (QAccessibleInterface *iface = textFor(className, widget))
        return iface;
    // A view's own painted piece that was given a role; asked for its most derived class first.
    if (role.isValid() && mostDerived)
        return new KitWidgetAccessible(widget, QAccessible::Role(role.toInt()));
    // A window of its own (the tray panel, the toast) that no class above claims is a window, named by
    // its title, not a filler.
    if (widget->isWindow() && className == QLatin1String("QWidget"))
        return new KitWidgetAccessible(widget, QAccessible::Window);
    return nullptr;
}

// Qt connects to the accessibility bus a moment after start-up. A window that took the keyboard
// before that (the tray panel opened by --panel) told nobody, and a screen reader would stay silent
// until the next key: once the bridge is up, the keyboard's place is told again.
class FocusRetold : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        // The bridge says it is active before it is ready to send anything: told on the next turn.
        QTimer::singleShot(0, qApp, [] {
            QWidget *focus = QApplication::focusWidget();
            if (!focus || !focus->window()->isActiveWindow())
                return;
            // The window first (a screen reader names it as it comes to it), then the control in it.
            QAccessible::State active;
            active.active = true;
            KitAccessible::stateChanged(focus->window(), active);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focus);
            if (iface && iface->focusChild())
                iface = iface->focusChild();
            KitAccessible::focusMoved(iface);
        });
    }
};

} // namespace

namespace KitAccessible {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        // Kept for the whole run: Qt may tell it of the bridge going down as the application ends.
        QAccessible::installActivationObserver(new FocusRetold);
        return true;
    }();
    Q_UNUSED(installed);
}

void setRole(QWidget *widget, QAccessible::Role role)
{
    install();
    widget->setProperty(roleProperty, int(role));
}

void markHeading(QWidget *label)
{
    setRole(label, QAccessible::Heading);
}

void setSelected(QWidget *widget, bool selected)
{
    const QVariant before = widget->property(selectedProperty);
    widget->setProperty(selectedProperty, selected);
    if (before.isValid() && before.toBool() != selected) {
        QAccessible::State changed;
        if (isRadio(widget))
            changed.checked = true;
        else
            changed.selected = true;
        stateChanged(widget, changed);
    }
}

void nameChanged(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void valueChanged(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(widget, QVariant());
    QAccessible::updateAccessibility(&event);
}

void stateChanged(QWidget *widget, QAccessible::State changed)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void focusMoved(QAccessibleInterface *child)
{
    if (!QAccessible::isActive() || !child)
        return;
    QAccessibleEvent event(child, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void announce(QWidget *from, const QString &message)
{
    if (!from || message.isEmpty())
        return;
    Announcer::of(from)->say(message);
}

void focusPartSoon(QWidget *owner, std::function<QAccessibleInterface *()> part)
{
    if (!QAccessible::isActive())
        return;
    QMetaObject::invokeMethod(
        owner,
        [owner, part = std::move(part)] {
            if (!owner->hasFocus())
                return;
            if (part) {
                focusMoved(part());
            } else if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(owner)) {
                QAccessibleInterface *child = iface->focusChild();
                if (child != iface)
                    focusMoved(child);
            }
        },
        Qt::QueuedConnection);
}

} // namespace KitAccessible
