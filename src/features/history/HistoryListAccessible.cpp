#include "features/history/HistoryListAccessible.h"

#include "features/history/HistoryList.h"

#include <QPointer>
#include <QWindow>

namespace {

// One row: no widget of its own, so it answers for a part of the list's viewport. It keeps its
// incident's id and where that incident was last found, so asking again costs no search.
class HistoryRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    HistoryRowAccessible(HistoryList *list, qint64 id) : m_list(list), m_id(id) {}

    qint64 id() const { return m_id; }
    // The row's place in the list now; none once it is not listed.
    std::optional<qsizetype> row() const { return m_list ? m_list->rowOf(m_id, &m_hint) : std::nullopt; }

    bool isValid() const override { return row().has_value(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const auto at = row();
        if (!at)
            return QString();
        if (t == QAccessible::Name)
            return m_list->rowName(*at);
        if (t == QAccessible::Description)
            return m_list->rowDay(*at);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const auto at = row();
        if (!at)
            return QRect();
        const QRect local = m_list->rowRectAt(*at);
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const auto at = row();
        if (!at) {
            s.invalid = true;
            return s;
        }
        const bool selected = m_list->selection() == m_id;
        s.selectable = true;
        s.selected = selected;
        s.focusable = true;
        s.focused = selected && m_list->hasFocus();
        s.invisible = !m_list->isVisible();
        s.offscreen = !m_list->rowShows(*at);
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }
    // Press selects the row as a click does; the menu is the row's context menu (delete).
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &action) override
    {
        if (!isValid())
            return;
        if (action == pressAction())
            Q_EMIT m_list->rowClicked(m_id);
        else if (action == showMenuAction())
            Q_EMIT m_list->rowContextMenu(m_id, rect().center());
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == showMenuAction())
            return {QStringLiteral("Menu")};
        return {};
    }

private:
    QPointer<HistoryList> m_list;
    qint64 m_id;
    mutable qsizetype m_hint = -1;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("HistoryList") && object && object->isWidgetType())
        return new HistoryListAccessible(static_cast<HistoryList *>(object));
    return nullptr;
}

} // namespace

HistoryListAccessible::HistoryListAccessible(HistoryList *list) : QAccessibleWidget(list, QAccessible::List)
{
}

HistoryListAccessible::~HistoryListAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
}

void HistoryListAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *HistoryListAccessible::rowInterface(HistoryList *list, qint64 id)
{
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
    if (m_generation == list()->generation())
        return;
    m_generation = list()->generation();
    const std::optional<qint64> keep = list()->selection();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (keep && it.key() == *keep) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        it = m_rows.erase(it);
    }
}

QAccessibleInterface *HistoryListAccessible::rowFor(qint64 id) const
{
    prune();
    if (const auto found = m_rows.constFind(id); found != m_rows.constEnd()) {
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(*found))
            return iface;
    }
    auto *row = new HistoryRowAccessible(list(), id);
    m_rows.insert(id, QAccessible::registerAccessibleInterface(row));
    return row;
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
    const auto *row = dynamic_cast<const HistoryRowAccessible *>(child);
    if (!row || row->parent() != this)
        return -1;
    const auto at = row->row();
    return at ? int(*at) : -1;
}

QAccessibleInterface *HistoryListAccessible::childAt(int x, int y) const
{
    const auto row = list()->rowAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return row ? child(int(*row)) : nullptr;
}

QAccessibleInterface *HistoryListAccessible::focusChild() const
{
    const std::optional<qint64> selected = list()->selection();
    if (!list()->hasFocus() || !selected || !list()->rowOf(*selected))
        return nullptr;
    return rowFor(*selected);
}
