#include "features/history/HistoryView.h"

#include "app/AppModel.h"
#include "features/history/EventDetailView.h"
#include "features/history/HistoryList.h"
#include "features/history/IncidentDelete.h"
#include "features/history/NoteEditor.h"
#include "models/Calendar.h"
#include "ui/BrutalCard.h"
#include "ui/DialogCard.h"
#include "ui/EmptyHint.h"
#include "ui/FocusRing.h"
#include "ui/GXDropdown.h"
#include "ui/GXTextField.h"
#include "ui/IconButton.h"
#include "ui/KitAccessible.h"
#include "ui/OverlayCenter.h"
#include "ui/OverlayHost.h"
#include "ui/PageHeader.h"
#include "ui/PageReadiness.h"
#include "ui/PageRefresh.h"
#include "ui/PageScroll.h"
#include "ui/RovingFocus.h"
#include "ui/StickyNote.h"
#include "ui/TabOrder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

HistoryView::HistoryView(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(22);

    auto *tools = new QWidget;
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(10);
    m_dropdown = new GXDropdown({}, m_filter, 180, 210, false);
    m_dropdown->setAccessibleName(QStringLiteral("Filter by trigger"));
    connect(m_dropdown, &GXDropdown::selectionChanged, this,
            [this](const QVariant &value) { setFilter(value.toString()); });
    toolRow->addWidget(m_dropdown, 0, Qt::AlignVCenter);
    m_searchField =
        new GXTextField(QStringLiteral("Search notes & apps"), QStringLiteral("magnifyingglass"), true);
    m_searchField->setFixedWidth(230);
    connect(m_searchField, &GXTextField::textChanged, this, &HistoryView::setSearch);
    toolRow->addWidget(m_searchField, 0, Qt::AlignVCenter);
    m_header = new PageHeader(QString(), QStringLiteral("The paper trail."), tools);
    column->addWidget(m_header);

    auto *mainRow = new QHBoxLayout;
    auto *card = new BrutalCard(0, Theme::card, 16, 4);
    // The card holds its slab inside its frame; the slab lies in the gap, which counts from the
    // card's own edge.
    const int room = qCeil(card->lift());
    card->setFixedWidth(400 + room);
    mainRow->setSpacing(22 - room);
    m_listStack = new QStackedLayout(card);
    m_empty = new EmptyHint(QString());
    m_list = new HistoryList;
    connect(m_list, &HistoryList::rowClicked, this, &HistoryView::clickRow);
    connect(m_list, &HistoryList::rowContextMenu, this, &HistoryView::openRowMenu);
    // Space or Return on the list picks the top row when none of its rows is chosen yet.
    connect(m_list, &HistoryList::activated, this, [this] {
        if (!m_selection || !m_list->rowOf(*m_selection))
            step(0);
    });
    m_listStack->addWidget(m_empty);
    m_listStack->addWidget(m_list);
    mainRow->addWidget(card);

    auto *detailArea = new QWidget;
    m_detailStack = new QStackedLayout(detailArea);
    auto *noteArea = new QWidget;
    auto *noteCenter = new QVBoxLayout(noteArea);
    m_placeholder = new StickyNote(QStringLiteral("Click an incident\nto add the juicy\ndetails."), 180, 2);
    noteCenter->addWidget(m_placeholder, 0, Qt::AlignCenter);
    m_detailStack->addWidget(noteArea);
    m_detailScroll = new QScrollArea;
    m_detailScroll->setFrameShape(QFrame::NoFrame);
    // It shows no focus of its own; the editor's controls take the keyboard.
    m_detailScroll->setFocusPolicy(Qt::NoFocus);
    m_detailScroll->setWidgetResizable(true);
    m_detailScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detailScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detailScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // In a short window the editor runs past the bottom: Tab from the list brings its controls in.
    keepFocusInView(m_detailScroll);
    m_detailStack->addWidget(m_detailScroll);
    mainRow->addWidget(detailArea, 1);
    column->addLayout(mainRow, 1);

    m_refreshTimer = watchForRefresh(m_model, this, [this] { refresh(); });
    refresh();
}

HistoryView::~HistoryView()
{
    removeKeys();
    // The editor saves its note while the page is still whole.
    delete m_detail;
}

namespace {

// Whether two trigger lists name every incident alike.
bool sameNames(const QList<Trigger> &a, const QList<Trigger> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Trigger &x, const Trigger &y) {
        return x.key == y.key && x.name == y.name && x.emoji == y.emoji;
    });
}

// Whether an incident's row and detail look the same for both records.
bool sameRecord(const VorpEvent &a, const VorpEvent &b)
{
    return a.id == b.id && a.timestamp == b.timestamp && a.triggerKey == b.triggerKey &&
           a.appName == b.appName && a.bundleIdentifier == b.bundleIdentifier && a.note == b.note &&
           a.sourceRaw == b.sourceRaw;
}

} // namespace

void HistoryView::refresh()
{
    m_refreshTimer->stop();
    const EventSnapshot events = m_model.allEvents();
    const QList<Trigger> triggers = m_model.allTriggers();
    // A key typed into a note refreshes the page: what did not change is left alone (and unpainted).
    const QString eyebrow = QStringLiteral("%1 incidents on file").arg(events.size());
    if (m_header->eyebrow() != eyebrow)
        m_header->setEyebrow(eyebrow);
    const QList<GXOption> options = HistoryFilter::options(triggers);
    const auto same = [](const GXOption &a, const GXOption &b) {
        return a.value == b.value && a.label == b.label && a.emoji == b.emoji &&
               a.dividerBefore == b.dividerBefore;
    };
    if (!std::equal(options.begin(), options.end(), m_options.begin(), m_options.end(), same)) {
        m_options = options;
        m_dropdown->setOptions(options);
    }
    m_list->setClock(Calendar(m_model.timeZone()), m_model.now());
    // What is shown stands for the incidents held (nothing is being worked out) and names them as
    // the triggers still do: a change of a few incidents changes a few rows.
    const bool shownHolds = !m_work.isRunning() && m_filteredBy && sameNames(triggers, m_triggers);
    m_triggers = triggers;
    if (shownHolds && (addNewest(events) || takeEdits(events)))
        return;
    m_events = events;
    m_filteredBy.reset(); // the incidents or their triggers may have changed
    recompute();
}

bool HistoryView::addNewest(const EventSnapshot &events)
{
    if (!events.extends(m_events))
        return false;
    const qsizetype from = m_events.size();
    if (events.size() == from) {
        m_events = events;
        return true;
    }
    const Calendar calendar(m_model.timeZone());
    HistoryFilter::Matcher matches(m_triggers, m_filter, m_search);
    const QList<DayGroup> &groups = m_list->groups();
    // Each new incident must go on top: on the first day shown, or on a later one.
    struct Newest
    {
        qsizetype index;
        qint64 day;
    };
    QList<Newest> passing;
    qint64 top =
        groups.isEmpty() ? std::numeric_limits<qint64>::min() : Calendar::localDayOf(groups.first().date);
    for (auto it = events.begin() + from; it != events.end(); ++it) {
        if (!matches(*it))
            continue;
        const qint64 day = Calendar::localDay(calendar.localMSecs(Calendar::msecs(it->timestamp)));
        if (day < top)
            return false;
        top = day;
        passing.append({it.index(), day});
    }
    m_events = events;
    const HistoryRowHeights heights = HistoryList::rowHeights();
    qint64 shownDay =
        groups.isEmpty() ? std::numeric_limits<qint64>::min() : Calendar::localDayOf(groups.first().date);
    for (const Newest &n : passing) {
        std::optional<DayGroup> newDay;
        if (n.day != shownDay) {
            const QDate date = Calendar::dateOfLocalDay(n.day);
            newDay = DayGroup{date, calendar.startOfDay(date), {}};
            shownDay = n.day;
        }
        m_filtered.prepend(n.index);
        m_list->addNewest(events, n.index, heights.of(events.at(n.index)), newDay);
    }
    if (passing.isEmpty())
        m_list->setRecords(events, {});
    showListOrHint();
    showDetail();
    return true;
}

bool HistoryView::takeEdits(const EventSnapshot &events)
{
    const auto ranges = events.rangesChangedFrom(m_events);
    if (!ranges)
        return false;
    HistoryFilter::Matcher matches(m_triggers, m_filter, m_search);
    const HistoryRowHeights heights = HistoryList::rowHeights();
    QList<qsizetype> changed;
    for (const auto &[first, end] : *ranges) {
        auto before = m_events.begin() + first;
        for (auto after = events.begin() + first; after.index() < end; ++after, ++before) {
            if (sameRecord(*before, *after))
                continue;
            // A row that comes, goes, moves to another day or changes its height moves others.
            if (before->id != after->id || before->timestamp != after->timestamp ||
                matches(*before) != matches(*after) || heights.of(*before) != heights.of(*after))
                return false;
            changed.append(after.index());
        }
    }
    m_events = events;
    m_list->setRecords(events, changed);
    showDetail();
    return true;
}

bool HistoryView::isWorking() const
{
    return m_work.isRunning();
}

const QList<DayGroup> &HistoryView::grouped() const
{
    return m_list->groups();
}

void HistoryView::recompute()
{
    HistoryRequest request;
    request.events = m_events;
    request.triggers = m_triggers;
    request.filter = m_filter;
    request.search = m_search;
    request.zone = m_model.timeZone().id();
    request.heights = HistoryList::rowHeights();
    // Typing on at a search tests only what the search found a key ago.
    if (m_filteredBy && m_filteredBy->filter == m_filter &&
        HistoryFilter::narrows(m_filteredBy->search, m_search))
        request.within = m_filtered;
    if (m_events.size() < PageReadiness::workElsewhereFrom()) {
        m_work.cancel();
        PageReadiness::setPreparing(this, false);
        apply(m_filter, m_search, *HistoryQuery::run(request));
        return;
    }
    // Over many incidents a pass takes longer than a frame: it runs elsewhere while the page goes
    // on, and what it finds is shown if nothing has changed since it was asked for.
    PageReadiness::setPreparing(this, m_list->groups().isEmpty() && !m_filteredBy);
    const QString filter = request.filter, search = request.search;
    m_work.start(
        this,
        [request = std::move(request)](const std::atomic_bool &cancelled) {
            return HistoryQuery::run(request, &cancelled);
        },
        [this, filter, search](HistoryContent content) { apply(filter, search, std::move(content)); });
}

void HistoryView::apply(const QString &filter, const QString &search, HistoryContent content)
{
    m_filtered = std::move(content.filtered);
    m_filteredBy = FilteredBy{filter, search};
    m_list->setContent(m_events, m_triggers, std::move(content.groups), std::move(content.layout),
                       Calendar(m_model.timeZone()), m_model.now());
    m_list->setSelection(m_selection);
    showListOrHint();
    showDetail();
    PageReadiness::setPreparing(this, false);
}

void HistoryView::showListOrHint()
{
    if (m_filtered.isEmpty()) {
        const QString hint = m_events.isEmpty() ? QStringLiteral("Nothing yet.\nGo press the button.")
                                                : QStringLiteral("No matches.");
        if (m_empty->text() != hint)
            m_empty->setText(hint);
        m_listStack->setCurrentWidget(m_empty);
    } else {
        m_listStack->setCurrentWidget(m_list);
    }
}

bool HistoryView::showsEmptyHint() const
{
    return m_listStack->currentWidget() == m_empty;
}

void HistoryView::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    if (m_searchField->text() != search)
        m_searchField->setText(search);
    recompute();
}

void HistoryView::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_dropdown->setSelection(filter);
    recompute();
}

std::optional<VorpEvent> HistoryView::eventById(qint64 id) const
{
    // The selected incident keeps its place while incidents are added or edited: found again at
    // once, rather than by a walk through every incident on each refresh.
    if (m_selectedIndex >= 0 && m_selectedIndex < m_events.size() && m_events.at(m_selectedIndex).id == id)
        return m_events.at(m_selectedIndex);
    // A row in view (what a click or a key reaches), else from the newest back.
    if (const qsizetype shown = m_list->shownEventOf(id);
        shown >= 0 && shown < m_events.size() && m_events.at(shown).id == id) {
        if (m_selection == id)
            m_selectedIndex = shown;
        return m_events.at(shown);
    }
    for (auto it = m_events.end(); it != m_events.begin();) {
        --it;
        if (it->id == id) {
            if (m_selection == id)
                m_selectedIndex = it.index();
            return *it;
        }
    }
    return std::nullopt;
}

std::optional<VorpEvent> HistoryView::selected() const
{
    return m_selection ? eventById(*m_selection) : std::nullopt;
}

void HistoryView::setSelection(std::optional<qint64> id)
{
    if (id == m_selection)
        return;
    m_selection = id;
    m_selectedIndex = -1;
    m_list->setSelection(id);
    showDetail();
    if (id && m_keyboardMoved) {
        m_keyboardMoved = false;
        m_list->scrollToRow(*id);
    }
}

void HistoryView::clickRow(qint64 id)
{
    setSelection(id);
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
}

void HistoryView::clearSelection()
{
    setSelection(std::nullopt);
}

void HistoryView::step(int offset)
{
    // By the rows' places in the list: a step never walks 100,000 of them.
    const auto target = HistoryKeys::stepTarget(
        m_list->rowCount(), m_selection ? m_list->rowOf(*m_selection) : std::nullopt, offset);
    if (!target)
        return;
    m_keyboardMoved = true;
    if (const auto id = m_list->idAtRow(*target))
        setSelection(*id);
}

void HistoryView::keepKeyboardOutOf(QWidget *leaving)
{
    QWidget *focus = QApplication::focusWidget();
    if (!leaving || !focus || !leaving->isAncestorOf(focus))
        return;
    // The keyboard goes back to the list rather than nowhere.
    if (m_list->isVisible())
        m_list->setFocus(Qt::OtherFocusReason);
    else
        m_searchField->setFocus(Qt::OtherFocusReason);
}

void HistoryView::keyboardToRow()
{
    // Tab then goes on from the row, to the editor beside it. Where the filter hides the row, the
    // keyboard stays in the editor, on its first control.
    if (m_selection && m_list->isVisible() && m_list->rowOf(*m_selection)) {
        m_list->scrollToRow(*m_selection);
        m_list->setFocus(Qt::OtherFocusReason);
    } else if (m_detail) {
        m_detail->deleteButton()->setFocus(Qt::OtherFocusReason);
    }
}

void HistoryView::showDetail()
{
    const std::optional<VorpEvent> event = selected();
    if (!event) {
        keepKeyboardOutOf(m_detail);
        delete m_detail;
        m_detailStack->setCurrentIndex(0);
        return;
    }
    if (m_detail && m_detail->eventId() == event->id) {
        m_detail->setEvent(*event, m_triggers);
    } else {
        // Another incident gets a fresh editor; the old one saves its note as it goes.
        keepKeyboardOutOf(m_detail);
        delete m_detail;
        auto *holder = new QWidget;
        auto *pad = new QVBoxLayout(holder);
        m_detail = new EventDetailView(m_model, *event, m_triggers, [page = QPointer(this)] {
            if (page)
                page->clearSelection();
        });
        // The editor's slab lies in the padding beside and below it, as the list's lies in the gap.
        const int room = qCeil(m_detail->lift());
        pad->setContentsMargins(0, 0, 6 - room, 8 - room);
        pad->addWidget(m_detail);
        pad->addStretch(1);
        m_detailScroll->setWidget(holder);
        connect(m_detail->noteEditor(), &NoteEditor::submitted, this, &HistoryView::keyboardToRow);
        // The editor's controls come after the list in the Tab order, as they stand on screen.
        TabOrder::follow(m_list, holder);
    }
    m_detailStack->setCurrentIndex(1);
}

OverlayCenter *HistoryView::overlay() const
{
    return OverlayCenter::of(this);
}

void HistoryView::askDelete(const VorpEvent &event)
{
    askDeleteIncident(overlay(), [page = QPointer(this), model = &m_model, event] {
        if (page && page->m_selection == event.id)
            page->clearSelection();
        model->deleteEvent(event);
    });
}

void HistoryView::openRowMenu(qint64 id, const QPoint &globalPos)
{
    OverlayCenter *center = overlay();
    if (!center || !center->host())
        return;
    auto *row = new MenuRow(std::nullopt, QStringLiteral("Delete incident"), false, true);
    // The keyboard lands on the one row (the overlay puts it inside the pop-over).
    row->setFocusPolicy(Qt::TabFocus);
    connect(row, &QAbstractButton::clicked, this, [this, id] {
        if (const auto event = eventById(id))
            askDelete(*event);
    });
    auto *menu = new QWidget;
    KitAccessible::setRole(menu, QAccessible::List);
    menu->setAccessibleName(QStringLiteral("Incident"));
    auto *layout = new QVBoxLayout(menu);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(row);
    // The menu opens at the pointer: its anchor is a point 6 above it.
    const QPointF at = center->host()->mapFromGlobal(globalPos);
    center->show(QRectF(at - QPointF(0, 6), QSizeF(0, 0)), 180, false, new PopoverSurface(menu));
}

HistoryKeys::State HistoryView::keyState() const
{
    HistoryKeys::State state;
    QWidget *focus = QApplication::focusWidget();
    state.textFocused = qobject_cast<LineEditor *>(focus) || qobject_cast<QLineEdit *>(focus) ||
                        qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus);
    if (OverlayCenter *center = overlay()) {
        state.popupOpen = center->popup().has_value();
        state.dialogOpen = center->dialog().has_value() || center->modal();
    }
    // A group that moves with the arrows (the sidebar's pages, the editor's chips) and the filter
    // drop-down, whose value they change, keep them while they show that they have the keyboard: where
    // the user brought the keyboard on purpose. The focus the window gives the page list when it opens
    // shows nothing, and the arrows walk the list then.
    state.arrowsTaken =
        (RovingFocus::isItem(focus) || qobject_cast<GXDropdown *>(focus)) && FocusRing::shows(focus);
    state.hasSelection = m_selection.has_value();
    state.selectedExists = selected().has_value();
    return state;
}

void HistoryView::installKeys()
{
    removeKeys();
    qApp->installEventFilter(this);
    m_keyMonitor = true;
}

void HistoryView::removeKeys()
{
    if (m_keyMonitor && qApp)
        qApp->removeEventFilter(this);
    m_keyMonitor = false;
}

void HistoryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installKeys();
}

void HistoryView::hideEvent(QHideEvent *event)
{
    removeKeys();
    QWidget::hideEvent(event);
}

bool HistoryView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    // Only keys aimed at this page's window.
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != window())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const HistoryKeys::Action action = HistoryKeys::decide(key->key(), key->modifiers(), keyState());
    if (action == HistoryKeys::Action::PassOn)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut takes it; the key press follows.
        key->accept();
        return true;
    }
    switch (action) {
    case HistoryKeys::Action::StepDown:
        step(+1);
        break;
    case HistoryKeys::Action::StepUp:
        step(-1);
        break;
    case HistoryKeys::Action::AskDelete:
        if (const auto event = selected())
            askDelete(*event);
        break;
    case HistoryKeys::Action::ClearSelection:
        clearSelection();
        break;
    case HistoryKeys::Action::PassOn:
        break;
    }
    return true;
}
