/*
 * Builds the screen-reader tree of the history list. The factory, registered once by install(),
 * gives each HistoryList a HistoryListAccessible whose children are the list's rows: a child index
 * is a row, turned into an incident id by the list, and that id's item is made on first request
 * and kept in m_rows. Each row item asks the list for its current row on every call, so it follows
 * its incident as rows move. prune() drops the kept items when the list's generation advances.
 */
#include "features/history/HistoryListAccessible.h"

#include "features/history/HistoryList.h"

#include <QPointer>

namespace {

// One row, painted on the list's viewport. It keeps its incident's id and where that incident was
// last found, so asking again costs no search.
class HistoryRowAccessible : public PaintedItemAccessible
{
public:
    HistoryRowAccessible(HistoryList *list, qint64 id)
        : PaintedItemAccessible(list, list->viewport()), m_list(list), m_id(id)
    {
    }

    // The row's place in the list now; none once it is not listed.
    std::optional<qsizetype> row() const { return m_list ? m_list->rowOf(m_id, &m_hint) : std::nullopt; }

    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        // Every text comes from the row the incident holds now; once it is not listed, each text
        // is empty.
        const auto at = row();
        if (!at)
            return QString();
        if (t == QAccessible::Name)
            return m_list->rowName(*at);
        if (t == QAccessible::Description)
            return m_list->rowDay(*at);
        return QString();
    }

    // Press selects the row as a click does; the menu is the row's context menu (delete).
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &action) override
    {
        // The menu action is emitted only while the item is valid, at the centre of rect(); every
        // other action goes to the base class.
        if (action == showMenuAction() && isValid())
            Q_EMIT m_list->rowContextMenu(m_id, rect().center());
        else
            PaintedItemAccessible::doAction(action);
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == showMenuAction())
            return {QStringLiteral("Menu")};
        return {};
    }

protected:
    bool exists() const override { return row().has_value(); }
    QRect itemRect() const override { return m_list->rowRectAt(*row()); }
    bool isChosen() const override { return m_list->selection() == m_id; }
    void press() override { Q_EMIT m_list->rowClicked(m_id); }
    void addState(QAccessible::State &s) const override { s.offscreen = !m_list->rowShows(*row()); }

private:
    QPointer<HistoryList> m_list;
    qint64 m_id;
    // Passed to rowOf by pointer so it can be kept across const calls.
    mutable qsizetype m_hint = -1;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Only objects whose class name is HistoryList get the list interface, which is what makes the
    // static_cast hold.
    if (className == QLatin1String("HistoryList") && object && object->isWidgetType())
        return new HistoryListAccessible(static_cast<HistoryList *>(object));
    return nullptr;
}

} // namespace

HistoryListAccessible::HistoryListAccessible(HistoryList *list) : QAccessibleWidget(list, QAccessible::List)
{
}

HistoryListAccessible::~HistoryListAccessible() = default;

void HistoryListAccessible::install()
{
    // A function-local static is initialized once, even across threads, so the factory is
    // installed only on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *HistoryListAccessible::rowInterface(HistoryList *list, qint64 id)
{
    // Null when the list's interface is not this class or the incident has no row, so no item is
    // made for an unlisted incident.
    auto *iface = dynamic_cast<HistoryListAccessible *>(QAccessible::queryAccessibleInterface(list));
    if (!iface || !list->rowOf(id))
        return nullptr;
    return iface->rowFor(id);
}

HistoryList *HistoryListAccessible::list() const
{
    return static_cast<HistoryList *>(widget());
}

QAccessible::State HistoryListAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = false;
    return s;
}

void HistoryListAccessible::prune() const
{
    // One pass per layout generation: every kept item but the selected row's is dropped, since
    // rows of the old layout may be gone.
    if (m_generation == list()->generation())
        return;
    m_generation = list()->generation();
    m_rows.dropAllBut(list()->selection());
}

QAccessibleInterface *HistoryListAccessible::rowFor(qint64 id) const
{
    prune();
    return m_rows.item(id, [this, id] { return new HistoryRowAccessible(list(), id); });
}

int HistoryListAccessible::childCount() const
{
    return int(list()->rowCount());
}

QAccessibleInterface *HistoryListAccessible::child(int index) const
{
    const std::optional<qint64> id = list()->idAtRow(index);
    return id ? rowFor(*id) : nullptr;
}

int HistoryListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Only row items of this interface have an index: the row their incident holds now, or -1 once
    // it is unlisted.
    const auto *row = dynamic_cast<const HistoryRowAccessible *>(child);
    if (!row || row->parent() != this)
        return -1;
    const auto at = row->row();
    return at ? int(*at) : -1;
}

QAccessibleInterface *HistoryListAccessible::childAt(int x, int y) const
{
    // x and y are screen coordinates; rows are placed in the viewport, so the point is mapped
    // there first.
    const auto row = list()->rowAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return row ? child(int(*row)) : nullptr;
}

QAccessibleInterface *HistoryListAccessible::focusChild() const
{
    // The selected row is the focus only while the list has the keyboard and that row is still
    // listed.
    const std::optional<qint64> selected = list()->selection();
    if (!list()->hasFocus() || !selected || !list()->rowOf(*selected))
        return nullptr;
    return rowFor(*selected);
}
