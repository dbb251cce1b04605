#pragma once

#include "ui/PaintedItemAccessible.h"

#include <QAccessibleWidget>

class HistoryList;

// What a screen reader gets of the history list: a list whose items are its rows, each named by its
// time, application, trigger and note, with its day as its description; the selected row selected,
// and focused while the list has the keyboard. Rows are reached by their place in the list, and an
// item is made only when asked for (a tree walk, the focus) and kept while its row is listed, so a
// store of 100,000 incidents costs a keystroke nothing here.
class HistoryListAccessible : public QAccessibleWidget
{
public:
    explicit HistoryListAccessible(HistoryList *list);
    ~HistoryListAccessible() override;

    // Registers the factory; once per process, cheap to call again.
    static void install();
    // The item of an incident's row in `list`'s interface; null when the row is not listed.
    static QAccessibleInterface *rowInterface(HistoryList *list, qint64 id);

    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    HistoryList *list() const;

private:
    QAccessibleInterface *rowFor(qint64 id) const;
    // Drops the items of rows that went with a new layout (the selected one stays, being likely
    // where the screen reader is).
    void prune() const;

    mutable PaintedItems m_rows;
    mutable quint64 m_generation = 0;
};
