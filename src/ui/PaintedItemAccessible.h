#pragma once

#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

// One item that a widget paints as a part of itself (a segment of a picker, a row of a list, an
// option of a drop-down): no widget of its own, so it answers for a rectangle of its owner. It is
// selectable, selected while it is the owner's chosen one and focused while it is and the owner has
// the keyboard; its press action acts on it as a click does. A kind of item says only its role, its
// name and what more its state holds.
class PaintedItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // `surface` is the widget the item is painted on, whose coordinates itemRect() gives (a list's
    // viewport); the owner itself when null.
    explicit PaintedItemAccessible(QWidget *owner, QWidget *surface = nullptr);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    QWidget *owner() const { return m_owner; }

    // Whether the item is still one of its owner's (a row may have gone with the filter).
    virtual bool exists() const = 0;
    // Its rectangle on the surface.
    virtual QRect itemRect() const = 0;
    // Whether it is the owner's chosen one.
    virtual bool isChosen() const = 0;
    // What a click on it does.
    virtual void press() = 0;
    // What more its state holds (checked for a radio button, offscreen for a row scrolled away).
    virtual void addState(QAccessible::State &) const {}

private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_surface;
};

// The painted items of one owner's interface, each made when first asked for and registered with Qt,
// so that a screen reader that holds one finds the same object again; dropped with the owner's
// interface. Keyed by what names an item for good (its place, an incident's id).
class PaintedItems
{
public:
    PaintedItems() = default;
    PaintedItems(const PaintedItems &) = delete;
    PaintedItems &operator=(const PaintedItems &) = delete;
    ~PaintedItems();

    QAccessibleInterface *item(qint64 key, const std::function<QAccessibleInterface *()> &make);
    // The key of `item`, if it is one of these.
    std::optional<qint64> keyOf(const QAccessibleInterface *item) const;
    // Where the items are keyed by their place among `count`: the one at `index` (null outside), and
    // the place of `item` (-1 when it is none of them).
    QAccessibleInterface *at(int index, int count, const std::function<QAccessibleInterface *()> &make);
    int placeOf(const QAccessibleInterface *item, int count) const;
    // Drops every item but the one of `keep`: a reader that asks by a dropped id finds nothing.
    void dropAllBut(std::optional<qint64> keep);

private:
    QHash<qint64, QAccessible::Id> m_items;
};
