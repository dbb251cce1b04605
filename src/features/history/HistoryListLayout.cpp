/*
 * Places the history list's headers and rows and answers lookups on them. The constructor stacks
 * each group's header and rows in one pass and records each listed incident's item. Lookups by
 * offset, row or pinned header are binary searches over items sorted by top. addNewest() prepends
 * above the old top and moves m_top, m_itemShift and m_groupShift instead of rewriting stored
 * items, so every lookup reads tops, indices and groups through those offsets.
 */
#include "features/history/HistoryListLayout.h"

#include <algorithm>
#include <numeric>

HistoryListLayout::HistoryListLayout(const QList<DayGroup> &groups, qsizetype eventCount, qreal headerHeight,
                                     const std::function<qreal(qsizetype)> &rowHeight)
    : m_itemOfEvent(eventCount, kNotListed), m_headerHeight(headerHeight)
{
    qsizetype count = groups.size();
    for (const DayGroup &g : groups)
        count += g.events.size();
    m_items.reserve(count);
    m_headerItem.reserve(groups.size());
    qreal y = 0;
    for (qsizetype gi = 0; gi < groups.size(); ++gi) {
        // Spacing precedes every header but the first and every row. With header 24 and rows of
        // 40: header at 0, rows at 26 and 68, height 108 + 8 = 116.
        if (!m_items.isEmpty())
            y += kSpacing;
        m_headerItem.append(m_items.size());
        m_items.append({gi, -1, y, headerHeight});
        y += headerHeight;
        for (const qsizetype event : groups[gi].events) {
            y += kSpacing;
            const qreal h = rowHeight(event);
            m_itemOfEvent[event] = m_items.size();
            m_items.append({gi, event, y, h});
            y += h;
        }
    }
    // An empty layout is 0 high, not kBottom.
    m_height = m_items.isEmpty() ? 0 : y + kBottom;
}

qsizetype HistoryListLayout::itemAt(qreal y) const
{
    // Adding m_top turns the current offset into stored coordinates; bottoms rise item by item, so
    // upper_bound finds the first bottom below it.
    const qreal placed = y + m_top;
    const auto it = std::upper_bound(m_items.begin(), m_items.end(), placed,
                                     [](qreal v, const Item &item) { return v < item.y + item.height; });
    return it == m_items.end() ? -1 : qsizetype(it - m_items.begin());
}

qsizetype HistoryListLayout::itemOfEvent(qsizetype event) const
{
    if (event < 0 || event >= m_itemOfEvent.size() || m_itemOfEvent[event] == kNotListed)
        return -1;
    return m_itemOfEvent[event] + m_itemShift;
}

qsizetype HistoryListLayout::itemOfRow(qsizetype row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    // Group g's rows start at row headerItem(g) - g: the last group starting at or before `row`.
    qsizetype lo = 0, hi = m_headerItem.size() - 1;
    while (lo < hi) {
        // Rounding up keeps lo moving when hi is lo + 1.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (headerItem(mid) - mid <= row)
            lo = mid;
        else
            hi = mid - 1;
    }
    // The row plus the lo + 1 headers up to its own. Groups of 2 and 3 rows: headers at items 0
    // and 3, group 1 starts at row 2, so row 3 is item 5.
    return row + lo + 1;
}

qsizetype HistoryListLayout::rowOfItem(qsizetype item) const
{
    if (item < 0 || item >= m_items.size() || m_items[item].event < 0)
        return -1;
    // Less its own header and those above: item 5 in group 1 is row 3.
    return item - (m_items[item].group + m_groupShift) - 1;
}

std::optional<HistoryListLayout::Pinned> HistoryListLayout::pinned(qreal scroll) const
{
    if (m_headerItem.isEmpty())
        return std::nullopt;
    // The last header at or above the top edge.
    qsizetype lo = 0, hi = m_headerItem.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (scroll < top(headerItem(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    // The first header sits at 0, so only a negative scroll is above it; it then shows at its own
    // top.
    if (lo == 0)
        return Pinned{0, top(headerItem(0))};
    const qsizetype group = lo - 1;
    const qsizetype last = group + 1 < m_headerItem.size() ? headerItem(group + 1) - 1 : m_items.size() - 1;
    const qreal sectionEnd = bottom(last);
    // Follows the scroll, but not below the section's end less a header, nor above its own top.
    // Header 24, section ending at 108, scroll 90: it sits at 84.
    return Pinned{group, std::max(top(headerItem(group)), std::min(scroll, sectionEnd - m_headerHeight))};
}

qreal HistoryListLayout::scrollToShow(qsizetype item, qreal scroll, qreal viewport) const
{
    if (item < 0 || item >= m_items.size())
        return scroll;
    const Item it = this->item(item);
    // Above: the row goes just below the header that will be pinned then, i.e. its own.
    if (it.y < scroll + m_headerHeight) {
        // Header 24, row at 200, scroll 190: 200 < 214, so the offset becomes 176.
        const qreal top = it.event >= 0 ? it.y - m_headerHeight : it.y;
        if (top < scroll)
            return std::max<qreal>(0, top);
    }
    const qreal bottom = it.y + it.height;
    if (bottom > scroll + viewport)
        return std::min(bottom - viewport, std::max<qreal>(0, m_height - viewport));
    return scroll;
}

bool HistoryListLayout::sameItems(const HistoryListLayout &other) const
{
    // Items are compared through item(), so layouts built with different shifts match when they
    // stand the same.
    if (m_headerHeight != other.m_headerHeight || m_items.size() != other.m_items.size())
        return false;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (item(i) != other.item(i))
            return false;
    }
    return true;
}

void HistoryListLayout::addNewest(qsizetype event, qreal rowHeight, bool newDay)
{
    if (event >= m_itemOfEvent.size())
        m_itemOfEvent.resize(event + 1, kNotListed);
    if (newDay || m_items.isEmpty()) {
        // A header and the row above everything, with the spacing between them and the old top.
        const qreal block = m_headerHeight + kSpacing + rowHeight;
        // Header 24 and row 40 make a block of 66; the header lands 68 above the old top, its row
        // ending 2 above it.
        const qreal headerTop = m_items.isEmpty() ? m_top : m_top - kSpacing - block;
        ++m_groupShift;
        // Stored as -m_groupShift so its group reads 0 and older groups one more.
        m_items.prepend({-m_groupShift, event, headerTop + m_headerHeight + kSpacing, rowHeight});
        m_items.prepend({-m_groupShift, -1, headerTop, m_headerHeight});
        m_itemShift += 2;
        m_headerItem.prepend(-m_itemShift);
        // Two items means the layout was empty.
        m_height = m_items.size() == 2 ? block + kBottom : m_height + (m_top - headerTop);
        m_top = headerTop;
    } else {
        // Under the first header: the header moves up by the new row and its spacing.
        const Item header = m_items.takeFirst();
        const qreal rise = rowHeight + kSpacing;
        m_items.prepend({header.group, event, header.y + m_headerHeight - rowHeight, rowHeight});
        m_items.prepend({header.group, -1, header.y - rise, m_headerHeight});
        m_itemShift += 1;
        m_headerItem[0] = -m_itemShift;
        m_top -= rise;
        m_height += rise;
    }
    // Reads back as item 1, under its header.
    m_itemOfEvent[event] = 1 - m_itemShift;
}
