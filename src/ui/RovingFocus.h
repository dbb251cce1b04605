#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Makes a set of controls one Tab stop, as a list, a tab bar or a grid of chips is: Tab and Shift+Tab
// reach the current one (the chosen one, or the one the keyboard last stood on), the arrow keys move
// the keyboard among them, Home and End to the first and last; Space and Return stay with the control.
// The items are laid out in rows of `columns` (0: all in one row; 1: one column, so only Up and Down
// move); an arrow with nowhere to go does nothing.
class RovingFocus : public QObject
{
    Q_OBJECT
public:
    RovingFocus(QObject *parent, int columns = 0);

    void setItems(const QList<QWidget *> &items);
    QList<QWidget *> items() const;
    void setColumns(int columns) { m_columns = columns; }

    // The item Tab reaches; moving the keyboard there is the caller's business.
    QWidget *current() const;
    void setCurrent(QWidget *item);
    // Moves the keyboard to `item` (and makes it the current one), bringing it into view on a page
    // that scrolls.
    void focus(QWidget *item);

    // Whether `widget` is an item of some group, i.e. moves the keyboard with the arrow keys (a view
    // with keys of its own for the arrows leaves them to it).
    static bool isItem(const QWidget *widget);

Q_SIGNALS:
    // The arrow keys brought the keyboard to item `index`.
    void moved(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int indexOf(const QObject *item) const;
    bool usable(int index) const;
    // The usable item `step` places from `from`, going on past unusable ones; -1 when there is none.
    int step(int from, int step) const;
    void syncPolicies();

    QList<QPointer<QWidget>> m_items;
    QPointer<QWidget> m_current;
    int m_columns;
};
