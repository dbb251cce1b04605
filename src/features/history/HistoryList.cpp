/*
 * Paints the history list by hand inside a scroll area: day groups laid out by a
 * `HistoryListLayout` whose items are headers (event < 0) or incident rows. `setContent` replaces
 * records, groups and layout together. `setRecords` swaps the records and repaints only the
 * changed rows in view, and `addNewest` puts one incident on top. Painting walks the items from
 * the one at the scroll offset down to the viewport's bottom, then draws the pinned header and the
 * focus ring over them. The selection is kept as an incident id, resolved to an index on demand by
 * `eventOf` with a cached index.
 */
#include "features/history/HistoryList.h"

#include "features/history/EventRow.h"
#include "features/history/HistoryListAccessible.h"
#include "features/history/IncidentText.h"
#include "ui/FocusRing.h"
#include "ui/KitAccessible.h"
#include "ui/Theme.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVariantAnimation>

namespace {

// Used by `itemRect`, `rowItemAt` and the pinned header, so hit-testing and painting share the
// same horizontal inset.
constexpr qreal kSide = 8; // the stack's padding at the left and the right
// Quotes kept beyond those of the rows in view (a screenful or two) before they are dropped.
constexpr qsizetype kKeptQuotes = 256;

} // namespace

HistoryList::HistoryList(QWidget *parent) : QAbstractScrollArea(parent), m_scroll(new QVariantAnimation(this))
{
    setFrameShape(QFrame::NoFrame);
    // Reached with Tab only: a click selects a row and leaves the keyboard where the page puts it.
    setFocusPolicy(Qt::TabFocus);
    // Both installs run on every construction.
    FocusRing::install();
    HistoryListAccessible::install();
    setAccessibleName(QStringLiteral("Incidents"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // Tracking lets `mouseMoveEvent` update the hovered row without any button held.
    viewport()->setMouseTracking(true);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(20);
    // A slim bar on the card, drawn in the faint ink: the list sits on a card, not in a frame.
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 10px 2px 10px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(Theme::faint.resolve().name()));
    // The animation moves the scroll bar's value, and `scrollContentsBy` then repaints, so an
    // animated scroll repaints on every frame.
    m_scroll->setDuration(120);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { verticalScrollBar()->setValue(qRound(v.toReal())); });
}

HistoryRowHeights HistoryList::rowHeights()
{
    // The header height and the row height for both values of `EventRow::height`'s flag, all read
    // from `EventRow`.
    return {EventRow::headerHeight(), EventRow::height(false), EventRow::height(true)};
}

void HistoryList::setContent(const EventSnapshot &events, const QList<Trigger> &triggers,
                             QList<DayGroup> groups, HistoryListLayout layout, const Calendar &calendar,
                             const QDateTime &now)
{
    // Called before the new groups are installed, so a changed day clears the cached titles before
    // the repaint below.
    setClock(calendar, now);
    m_events = events;
    m_triggers = triggers;
    m_groups = std::move(groups);
    m_layout = std::move(layout);
    // Item positions may have changed, so an old hovered index could point at another row.
    m_hovered = -1;
    // Bumped wherever item positions change (here and in `addNewest`), but not in `setRecords`,
    // which keeps every row in place.
    ++m_generation;
    updateScrollRange();
    viewport()->update();
}

void HistoryList::setRecords(const EventSnapshot &events, const QList<qsizetype> &changed)
{
    m_events = events;
    // Every row in place: only the rows in view whose records changed are painted again.
    QRegion dirty;
    const QRect shown = viewport()->rect();
    for (const qsizetype event : changed) {
        // A changed incident that is not listed gives -1 and is skipped.
        const qsizetype item = m_layout.itemOfEvent(event);
        if (item < 0)
            continue;
        // Only rows that meet the viewport join the region; an empty `changed` list repaints
        // nothing.
        const QRect r = itemRect(m_layout.item(item)).toAlignedRect();
        if (r.intersects(shown))
            dirty += r;
    }
    viewport()->update(dirty);
}

void HistoryList::addNewest(const EventSnapshot &events, qsizetype event, qreal rowHeight,
                            const std::optional<DayGroup> &newDay)
{
    m_events = events;
    // Without a new day, the incident goes to the top of the first group, so `m_groups` must
    // already hold at least one group.
    if (newDay) {
        m_groups.prepend(*newDay);
        m_groups.first().events = {event};
    } else {
        m_groups.first().events.prepend(event);
    }
    // The layout is told whether a header comes with the row, so it can shift everything below by
    // one or two items.
    m_layout.addNewest(event, rowHeight, newDay.has_value());
    // Every row below moves down by the new one.
    m_hovered = -1;
    ++m_generation;
    updateScrollRange();
    viewport()->update();
}

void HistoryList::setClock(const Calendar &calendar, const QDateTime &now)
{
    // Compares both the date and the zone. Crossing midnight, or moving to a zone where the date
    // differs, drops the cached "TODAY" and "YESTERDAY" titles.
    const bool sameDay =
        calendar.date(now) == m_calendar.date(m_now) && calendar.timeZone() == m_calendar.timeZone();
    m_calendar = calendar;
    m_now = now;
    if (sameDay)
        return;
    // "TODAY" and "YESTERDAY" move on.
    m_titles.clear();
    viewport()->update();
}

void HistoryList::updateRowOf(std::optional<qint64> id)
{
    if (!id)
        return;
    const QRect r = rowRect(*id);
    if (!r.isEmpty())
        viewport()->update(r);
}

void HistoryList::setSelection(std::optional<qint64> id)
{
    if (m_selection == id)
        return;
    // The focus border goes round the whole list while no listed row is chosen.
    const auto bordersAll = [this] { return !m_selection || itemOfId(*m_selection) < 0; };
    const bool before = bordersAll();
    updateRowOf(m_selection);
    m_selection = id;
    // The cached index belonged to the old id; `eventOf` finds the new one the next time it is
    // asked.
    m_selectedEvent = -1;
    // A whole-viewport repaint is needed only when the ring covers the whole list before or after;
    // otherwise the two row repaints suffice.
    if (hasFocus() && (before || bordersAll()))
        viewport()->update();
    updateRowOf(m_selection);
    announceSelection();
}

void HistoryList::announceSelection()
{
    // Announces only while a screen reader is active, the list has focus and a selection is set.
    if (!QAccessible::isActive() || !hasFocus() || !m_selection)
        return;
    KitAccessible::focusMoved(HistoryListAccessible::rowInterface(this, *m_selection));
}

QList<qint64> HistoryList::rowIds() const
{
    QList<qint64> ids;
    // Headers are skipped in the loop, so the result holds one id per row, in list order.
    ids.reserve(m_layout.rowCount());
    for (qsizetype i = 0; i < m_layout.itemCount(); ++i) {
        const qsizetype event = m_layout.item(i).event;
        if (event >= 0)
            ids.append(idOf(event));
    }
    return ids;
}

qint64 HistoryList::idOf(qsizetype event) const
{
    return m_events.at(event).id;
}

qsizetype HistoryList::eventOf(qint64 id, qsizetype *hint) const
{
    // An index is accepted only if it is in range and its record still carries `id`, which makes a
    // stale hint harmless.
    const auto holds = [&](qsizetype i) { return i >= 0 && i < m_events.size() && m_events.at(i).id == id; };
    if (hint && holds(*hint))
        return *hint;
    const bool selected = m_selection && *m_selection == id;
    if (selected && holds(m_selectedEvent))
        return m_selectedEvent;
    // Only after the incidents changed under a row asked for again: the index is kept from then on.
    // A row in view, else from the newest back: the rows asked for are mostly near the top.
    qsizetype found = shownEventOf(id);
    for (auto it = m_events.end(); found < 0 && it != m_events.begin();) {
        --it;
        if (it->id == id)
            found = it.index();
    }
    if (hint)
        *hint = found;
    if (selected)
        m_selectedEvent = found;
    return found;
}

std::optional<qint64> HistoryList::idAtRow(qsizetype row) const
{
    const qsizetype item = m_layout.itemOfRow(row);
    if (item < 0)
        return std::nullopt;
    return idOf(m_layout.item(item).event);
}

std::optional<qsizetype> HistoryList::rowOf(qint64 id, qsizetype *hint) const
{
    // Chains id to record index, record index to layout item, and item to row.
    const qsizetype row = m_layout.rowOfItem(m_layout.itemOfEvent(eventOf(id, hint)));
    return row < 0 ? std::nullopt : std::optional(row);
}

QRect HistoryList::rowRectAt(qsizetype row) const
{
    const qsizetype item = m_layout.itemOfRow(row);
    return item < 0 ? QRect() : itemRect(m_layout.item(item)).toAlignedRect();
}

std::optional<qsizetype> HistoryList::rowAt(const QPoint &pos) const
{
    const qsizetype row = m_layout.rowOfItem(rowItemAt(pos));
    return row < 0 ? std::nullopt : std::optional(row);
}

bool HistoryList::rowShows(qsizetype row) const
{
    const QRect r = rowRectAt(row);
    return !r.isEmpty() && r.intersects(viewport()->rect());
}

QString HistoryList::rowName(qsizetype row) const
{
    const qsizetype item = m_layout.itemOfRow(row);
    if (item < 0)
        return QString();
    const VorpEvent &incident = m_events.at(m_layout.item(item).event);
    const QLocale locale;
    return IncidentText::spokenRow(
        locale.toString(m_calendar.toLocal(incident.timestamp).time(), IncidentText::shortTimeFormat(locale)),
        incident.appName, info(m_triggers, incident.triggerKey).name,
        IncidentText::shownNoteLine(incident.note));
}

QString HistoryList::rowDay(qsizetype row) const
{
    const qsizetype item = m_layout.itemOfRow(row);
    return item < 0 ? QString() : dayTitle(m_groups[m_layout.item(item).group].date);
}

qreal HistoryList::scroll() const
{
    return verticalScrollBar()->value();
}

QRectF HistoryList::itemRect(const HistoryListLayout::Item &item) const
{
    // Converts the item's content y to viewport coordinates by subtracting the scroll, with a
    // `kSide` inset on both sides.
    return {kSide, item.y - scroll(), viewport()->width() - 2 * kSide, item.height};
}

qsizetype HistoryList::shownEventOf(qint64 id) const
{
    const qreal top = scroll(), bottom = top + viewport()->height();
    // Starts at the item under the top edge (0 if none) and stops at the first item that begins at
    // or below the bottom edge.
    for (qsizetype i = std::max<qsizetype>(0, m_layout.itemAt(top)); i >= 0 && i < m_layout.itemCount();
         ++i) {
        const HistoryListLayout::Item item = m_layout.item(i);
        if (item.y >= bottom)
            break;
        if (item.event >= 0 && m_events.at(item.event).id == id)
            return item.event;
    }
    return -1;
}

qsizetype HistoryList::itemOfId(qint64 id) const
{
    return m_layout.itemOfEvent(eventOf(id));
}

QRect HistoryList::rowRect(qint64 id) const
{
    const qsizetype item = itemOfId(id);
    return item < 0 ? QRect() : itemRect(m_layout.item(item)).toAlignedRect();
}

qsizetype HistoryList::rowItemAt(const QPointF &pos) const
{
    // Points in the side padding hit no row.
    if (pos.x() < kSide || pos.x() >= viewport()->width() - kSide)
        return -1;
    if (const auto pinned = m_layout.pinned(scroll())) {
        // A point under the pinned header hits the header, not the row scrolled beneath it.
        if (pos.y() < pinned->y - scroll() + m_layout.headerHeight())
            return -1;
    }
    const qsizetype i = m_layout.itemAt(pos.y() + scroll());
    if (i < 0)
        return -1;
    const HistoryListLayout::Item item = m_layout.item(i);
    // Header items, and points above an item's top such as the gap before it, give -1.
    if (item.event < 0 || pos.y() + scroll() < item.y)
        return -1;
    return i;
}

void HistoryList::scrollToRow(qint64 id)
{
    const qsizetype target = itemOfId(id);
    if (target < 0)
        return;
    // From where the list is heading, so that quick steps do not fall behind.
    const qreal from =
        m_scroll->state() == QAbstractAnimation::Running ? m_scroll->endValue().toReal() : scroll();
    const qreal to = m_layout.scrollToShow(target, from, viewport()->height());
    // Adding 1 keeps `qFuzzyCompare` meaningful when both values are 0, where it would otherwise
    // fail.
    if (qFuzzyCompare(to + 1, from + 1))
        return;
    m_scroll->stop();
    // The new animation starts from the current value, so an interrupted scroll continues without
    // a jump.
    m_scroll->setStartValue(scroll());
    m_scroll->setEndValue(to);
    m_scroll->start();
}

bool HistoryList::isScrolling() const
{
    return m_scroll->state() == QAbstractAnimation::Running;
}

QString HistoryList::dayTitle(const QDate &day) const
{
    auto it = m_titles.constFind(day);
    // Titles are cached per date and depend on `m_now`; `setClock` clears the cache when the day
    // changes.
    if (it == m_titles.constEnd())
        it = m_titles.insert(day, HistoryDays::title(day, m_now, m_calendar));
    return *it;
}

void HistoryList::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // The maximum is the layout height rounded up, minus the viewport, and never below 0. For
    // example, a height of 1000.4 and a viewport of 600 give 401.
    bar->setRange(0, qMax(0, qCeil(m_layout.height()) - viewport()->height()));
}

void HistoryList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void HistoryList::scrollContentsBy(int, int)
{
    // Every item's position is derived from `scroll()`, so any scroll repaints the whole viewport.
    viewport()->update();
}

void HistoryList::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const qreal dpr = viewport()->devicePixelRatioF();
    const qreal top = scroll();
    const qreal bottom = top + viewport()->height();
    const qsizetype items = m_layout.itemCount();
    const auto pinned = m_layout.pinned(top);
    const QLocale locale;
    const QString timeFormat = IncidentText::shortTimeFormat(locale);
    // Collects the ids of every item in view, even those outside the dirty region, so quote
    // pruning keeps the quotes of all visible rows.
    QList<qint64> inView;
    for (qsizetype i = std::max<qsizetype>(0, m_layout.itemAt(top)); i >= 0 && i < items; ++i) {
        const HistoryListLayout::Item item = m_layout.item(i);
        if (item.y >= bottom)
            break;
        if (item.event >= 0)
            inView.append(idOf(item.event));
        const QRectF r = itemRect(item);
        if (!event->region().intersects(r.toAlignedRect()))
            continue;
        const DayGroup &group = m_groups[item.group];
        if (item.event < 0) {
            // The pinned group's own header is left out here and drawn last, above the rows.
            if (!pinned || pinned->group != item.group)
                EventRow::paintHeader(p, r, dayTitle(group.date), int(group.events.size()));
            continue;
        }
        const VorpEvent &incident = m_events.at(item.event);
        const TriggerInfo trigger = info(m_triggers, incident.triggerKey);
        EventRowLook look;
        look.time = locale.toString(m_calendar.toLocal(incident.timestamp).time(), timeFormat);
        look.emoji = trigger.emoji;
        look.name = trigger.name;
        look.hasTrigger = trigger.key.has_value();
        look.noteLine = IncidentText::shownNoteLine(incident.note);
        look.hasApp = incident.appName.has_value();
        if (look.noteLine)
            look.quote = quoteFor(incident.id, *look.noteLine, EventRow::textWidth(r, look.hasApp));
        look.bundleID = incident.bundleIdentifier;
        look.selected = m_selection && *m_selection == incident.id;
        look.hovered = i == m_hovered;
        EventRow::paint(p, r, look, dpr);
    }
    if (pinned) {
        const DayGroup &group = m_groups[pinned->group];
        const QRectF r(kSide, pinned->y - top, viewport()->width() - 2 * kSide, m_layout.headerHeight());
        EventRow::paintHeader(p, r, dayTitle(group.date), int(group.events.size()));
    }
    if (FocusRing::shows(this)) {
        // On the selected row where it is listed, else round the whole list.
        const qsizetype selected = m_selection ? itemOfId(*m_selection) : -1;
        if (selected >= 0)
            FocusRing::paint(p, itemRect(m_layout.item(selected)), 10);
        else
            FocusRing::paint(p, QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), 15);
    }
    // Once more than 256 quotes are cached, only those of rows in this paint's view are kept. The
    // pass runs after painting, so the quotes just used stay.
    if (m_quotes.size() > kKeptQuotes) {
        QHash<qint64, KeptQuote> kept;
        for (const qint64 id : inView)
            if (const auto it = m_quotes.constFind(id); it != m_quotes.constEnd())
                kept.insert(id, *it);
        m_quotes.swap(kept);
    }
}

std::shared_ptr<const NoteQuote> HistoryList::quoteFor(qint64 id, const QString &line, qreal width)
{
    const auto it = m_quotes.constFind(id);
    // A cached quote is reused only for the same width and the same note line; otherwise a new one
    // replaces it.
    if (it != m_quotes.constEnd() && it->quote->width() == width && it->line == line)
        return it->quote;
    auto quote = std::make_shared<const NoteQuote>(line, width);
    m_quotes.insert(id, {line, quote});
    return quote;
}

void HistoryList::setHovered(qsizetype item)
{
    if (item == m_hovered)
        return;
    // Repaints the old and the new hovered item; indices outside the layout, such as -1, are
    // ignored.
    for (const qsizetype i : {m_hovered, item})
        if (i >= 0 && i < m_layout.itemCount())
            viewport()->update(itemRect(m_layout.item(i)).toAlignedRect());
    m_hovered = item;
}

void HistoryList::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(rowItemAt(event->position()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void HistoryList::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QAbstractScrollArea::leaveEvent(event);
}

void HistoryList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const qsizetype i = rowItemAt(event->position());
        if (i >= 0) {
            // A left click on a row is consumed; all other presses reach the base class.
            Q_EMIT rowClicked(idOf(m_layout.item(i).event));
            return;
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void HistoryList::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu key opens the selected row's menu only when that row is in view, placed 12 pixels
    // in from its bottom-left corner.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key: the selected row's menu, under its time.
        const QRect row = m_selection ? rowRect(*m_selection) : QRect();
        if (!row.isEmpty() && row.intersects(viewport()->rect()))
            Q_EMIT rowContextMenu(*m_selection, viewport()->mapToGlobal(row.bottomLeft() + QPoint(12, 0)));
        return;
    }
    // A mouse-triggered menu opens only over a row, not over headers, padding or the pinned
    // header.
    const qsizetype i = rowItemAt(event->pos());
    if (i < 0)
        return;
    Q_EMIT rowContextMenu(idOf(m_layout.item(i).event), event->globalPos());
}

void HistoryList::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is ignored, so keypad Enter counts as a plain Enter.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT activated();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void HistoryList::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // Qt tells a screen reader of the list after this; the row follows on the next turn.
    QMetaObject::invokeMethod(this, &HistoryList::announceSelection, Qt::QueuedConnection);
}

void HistoryList::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool HistoryList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const qsizetype i = rowItemAt(help->pos());
        if (i >= 0) {
            const HistoryListLayout::Item item = m_layout.item(i);
            const VorpEvent &e = m_events.at(item.event);
            // A tooltip shows only over the icon of a row that has an app name.
            if (e.appName && EventRow::iconRect(itemRect(item)).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), *e.appName, viewport());
                return true;
            }
        }
        // Any other tooltip event hides an open tip and is consumed here, so the base class never
        // shows one.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
