#pragma once

#include "features/history/EventRow.h"
#include "features/history/HistoryDays.h"
#include "features/history/HistoryListLayout.h"
#include "features/history/HistoryQuery.h"
#include "models/Calendar.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <optional>

class QVariantAnimation;

// The history page's list: day sections of incident rows under a pinned day header. It lays out
// every row as numbers and paints only those in view, so a list of 100,000 incidents costs no
// more to show or scroll than one of twenty. One Tab stop: the page's keys walk its rows, the
// selected row wears the focus border, and a screen reader hears a list whose items are the rows
// (HistoryListAccessible), the selected one focused as the keys move.
class HistoryList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit HistoryList(QWidget *parent = nullptr);

    // What to show: the incidents (indices in `groups` point into them), the triggers to name them
    // by, the day groups and where their items sit, the calendar and the time the day titles are
    // relative to.
    void setContent(const EventSnapshot &events, const QList<Trigger> &triggers, QList<DayGroup> groups,
                    HistoryListLayout layout, const Calendar &calendar, const QDateTime &now);
    // The same rows in the same places over incidents of which those at `changed` are new records
    // (an edit): the rows of those in view are painted again, nothing else.
    void setRecords(const EventSnapshot &events, const QList<qsizetype> &changed);
    // A new incident, the last of `events`, on top: under the first day's header, or with `newDay`
    // under a header of its own above all others.
    void addNewest(const EventSnapshot &events, qsizetype event, qreal rowHeight,
                   const std::optional<DayGroup> &newDay);
    // The time the day titles are relative to ("TODAY"), which moves on at midnight.
    void setClock(const Calendar &calendar, const QDateTime &now);
    const QList<DayGroup> &groups() const { return m_groups; }
    // The heights of a header and of a row without and with a quote line.
    static HistoryRowHeights rowHeights();
    void setSelection(std::optional<qint64> id);
    std::optional<qint64> selection() const { return m_selection; }

    // The incident ids of the rows from top to bottom.
    QList<qint64> rowIds() const;
    // The rows one by one, counted from the top (headers left out); none of these walks the list.
    qsizetype rowCount() const { return m_layout.rowCount(); }
    std::optional<qint64> idAtRow(qsizetype row) const;
    // The row of a listed incident; none when the filter or the search leaves it out. `hint`, an
    // index into the incidents where it may still be, spares a search.
    std::optional<qsizetype> rowOf(qint64 id, qsizetype *hint = nullptr) const;
    // A row's rectangle in viewport coordinates, and whether any of it shows.
    QRect rowRectAt(qsizetype row) const;
    // The row under a viewport point (the pinned header hides what is below it).
    std::optional<qsizetype> rowAt(const QPoint &pos) const;
    bool rowShows(qsizetype row) const;
    // What a screen reader says of a row: its time, application, trigger and note, and its day.
    QString rowName(qsizetype row) const;
    QString rowDay(qsizetype row) const;
    // Advances whenever the rows are laid out anew (not for a refresh that kept every row in place).
    quint64 generation() const { return m_generation; }
    const HistoryListLayout &listLayout() const { return m_layout; }
    // The index among the incidents of one whose row is in view; -1 when none in view is it.
    qsizetype shownEventOf(qint64 id) const;
    // A row's rectangle in viewport coordinates; empty when the incident is not listed.
    QRect rowRect(qint64 id) const;
    // Scrolls the least that shows the row whole below the pinned header, in 0.12 s ease-out.
    void scrollToRow(qint64 id);
    bool isScrolling() const;
    // The title of a day's header (kept per day: formatting a localized date is not cheap).
    QString dayTitle(const QDate &day) const;

Q_SIGNALS:
    void rowClicked(qint64 id);
    void rowContextMenu(qint64 id, const QPoint &globalPos);
    // Space or Return on the list.
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    qint64 idOf(qsizetype event) const;
    // The index of an incident among those held; -1 when it is not held.
    qsizetype eventOf(qint64 id, qsizetype *hint = nullptr) const;
    qsizetype itemOfId(qint64 id) const;
    // Tells a screen reader that the keyboard is on the selected row (while the list has it).
    void announceSelection();
    qreal scroll() const;
    QRectF itemRect(const HistoryListLayout::Item &item) const;
    // The incident row under a viewport point, or -1 (the pinned header hides what is below it).
    qsizetype rowItemAt(const QPointF &pos) const;
    void updateScrollRange();
    void setHovered(qsizetype item);
    void updateRowOf(std::optional<qint64> id);
    // The quote of a row, laid out once per line and width and kept while rows show it.
    std::shared_ptr<const NoteQuote> quoteFor(qint64 id, const QString &line, qreal width);

    EventSnapshot m_events; // shared with the page and the store
    QList<Trigger> m_triggers;
    QList<DayGroup> m_groups;
    Calendar m_calendar;
    QDateTime m_now;
    HistoryListLayout m_layout;
    std::optional<qint64> m_selection;
    mutable qsizetype m_selectedEvent = -1; // where the selected incident was last found
    quint64 m_generation = 0;
    qsizetype m_hovered = -1;
    mutable QHash<QDate, QString> m_titles;
    struct KeptQuote
    {
        QString line;
        std::shared_ptr<const NoteQuote> quote;
    };
    QHash<qint64, KeptQuote> m_quotes;
    QVariantAnimation *m_scroll;
};
