#pragma once

#include "features/history/HistoryDays.h"

#include <QList>
#include <functional>
#include <limits>

// Where every header and row of the history list sits: a vertical stack with 2 between items,
// 8 below the last one, one header per day group followed by its rows. Pure numbers, so the list
// paints only what is in view and tests check the pinned header and the scrolling without a display.
//
// A new incident goes on top without moving what is already laid out: the items keep their tops
// and groups counted from an origin of their own, which the new ones extend upward, so adding one
// costs the same whatever the list holds.
class HistoryListLayout
{
public:
    struct Item
    {
        qsizetype group;
        qsizetype event; // index into the incidents; -1 for the group's header
        qreal y;
        qreal height;
        bool operator==(const Item &) const = default;
    };

    static constexpr qreal kSpacing = 2;
    static constexpr qreal kBottom = 8;

    HistoryListLayout() = default;
    // rowHeight gives the height of the row of one incident (by index below eventCount).
    HistoryListLayout(const QList<DayGroup> &groups, qsizetype eventCount, qreal headerHeight,
                      const std::function<qreal(qsizetype event)> &rowHeight);

    // The items as laid out when built; once addNewest() has put items on top, item() gives
    // their places in the list.
    const QList<Item> &items() const { return m_items; }
    qsizetype itemCount() const { return m_items.size(); }
    // The item-th item from the top: its group and its top as the list stands now.
    Item item(qsizetype item) const
    {
        const Item &at = m_items[item];
        return {at.group + m_groupShift, at.event, at.y - m_top, at.height};
    }
    qreal height() const { return m_height; }
    qreal headerHeight() const { return m_headerHeight; }

    // The first item whose bottom lies below y (the topmost visible at scroll offset y); -1 if none.
    qsizetype itemAt(qreal y) const;
    // The item of an incident's row; -1 when it is not listed.
    qsizetype itemOfEvent(qsizetype event) const;

    // The rows alone, headers left out, counted from the top (what a screen reader lists).
    qsizetype rowCount() const { return m_items.size() - m_headerItem.size(); }
    // The item of the row-th row; -1 outside the rows.
    qsizetype itemOfRow(qsizetype row) const;
    // The row an item is; -1 for a header and outside the items.
    qsizetype rowOfItem(qsizetype item) const;

    // The header pinned at the top for scroll offset `scroll`: its group and its top in content
    // coordinates (it stays at the top until its section's last row pushes it up). None above the
    // first header.
    struct Pinned
    {
        qsizetype group;
        qreal y;
    };
    std::optional<Pinned> pinned(qreal scroll) const;

    // The least scroll offset change that shows the whole of `item` in a viewport of `viewport`
    // height below the pinned header.
    qreal scrollToShow(qsizetype item, qreal scroll, qreal viewport) const;

    // Every item in the same place (then only the rows whose contents changed need painting).
    bool sameItems(const HistoryListLayout &other) const;

    // The row of a new incident on top of the list: first in the first group, under its header,
    // or, with `newDay`, in a new group of its own above every other (the group that is now
    // the first one; the caller puts it first among its groups).
    void addNewest(qsizetype event, qreal rowHeight, bool newDay);

private:
    static constexpr qsizetype kNotListed = std::numeric_limits<qsizetype>::min();

    // Items, groups and tops are kept as placed: an item's place is its index plus m_itemShift,
    // its group its group plus m_groupShift, its top its y less m_top.
    qsizetype headerItem(qsizetype group) const { return m_headerItem[group] + m_itemShift; }
    qreal top(qsizetype item) const { return m_items[item].y - m_top; }
    qreal bottom(qsizetype item) const { return top(item) + m_items[item].height; }

    QList<Item> m_items;
    QList<qsizetype> m_headerItem;  // per group
    QList<qsizetype> m_itemOfEvent; // per incident index, kNotListed when not listed
    qreal m_headerHeight = 0;
    qreal m_height = 0;
    qreal m_top = 0;
    qsizetype m_itemShift = 0;
    qsizetype m_groupShift = 0;
};
