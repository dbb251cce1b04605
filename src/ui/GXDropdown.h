#pragma once

#include "ui/HoverButton.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <optional>

class OverlayCenter;

// One entry of a drop-down menu.
struct GXOption
{
    QVariant value;
    QString label;
    std::optional<QString> emoji;
    bool dividerBefore = false;
};

// One clickable row of a drop-down menu: optional emoji, label, a check mark when selected;
// red under the pointer (or the keyboard). It takes no focus in a drop-down's list; a menu that
// gives it a focus policy of its own (a one-row context menu) sees it lit while the keyboard is on it.
class MenuRow : public HoverButton
{
    Q_OBJECT
public:
    MenuRow(const std::optional<QString> &emoji, const QString &label, bool selected,
            bool destructive = false, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    QString label() const { return text(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_emoji;
    bool m_selected;
    bool m_destructive;
    bool m_highlighted = false;
};

// The menu a drop-down opens: its options as rows (a thin rule above those with dividerBefore),
// scrolling in a 444-high view from fifteen options on. Up/Down move (round the ends), Home/End go
// to the first and last, Return or Space picks. To assistive technology a list whose rows are its
// items, the keyboard's row focused and selected, the option in force checked.
class DropdownMenu : public QWidget
{
    Q_OBJECT
public:
    DropdownMenu(const QList<GXOption> &options, const QVariant &selection, QWidget *parent = nullptr);

    QList<MenuRow *> rows() const { return m_rows; }
    int current() const { return m_current; }
    // Puts the keyboard on row `index` (-1: none).
    void setCurrent(int index);
    bool isScrolling() const { return m_scrolling; }

    static constexpr int kScrollFrom = 15;
    static constexpr int kScrollHeight = 444;

Q_SIGNALS:
    void picked(const QVariant &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<GXOption> m_options;
    QList<MenuRow *> m_rows;
    QWidget *m_list;
    int m_current = -1;
    bool m_scrolling;
};

// The drop-down: a field-shaped button showing the current option; clicking it (or Space, Return,
// Alt+Down, F4) opens the options as a popup of the window's overlay. As on a combo box, Up and Down
// choose the previous and next option without opening it (Page Up and Page Down too), Home and End the
// first and last. To assistive technology a combo box whose value (and text) is the option shown and
// whose items are its options, the shown one selected; its owner names it (setAccessibleName).
class GXDropdown : public HoverButton
{
    Q_OBJECT
public:
    GXDropdown(const QList<GXOption> &options, const QVariant &selection, qreal width,
               std::optional<qreal> menuWidth = std::nullopt, bool trailing = false,
               QWidget *parent = nullptr);

    QList<GXOption> options() const { return m_options; }
    void setOptions(const QList<GXOption> &options);
    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant &selection);
    // The first option with the selected value, if any, and its place (-1: none).
    std::optional<GXOption> currentOption() const;
    int currentIndex() const;
    // Chooses option `index` as a pick in the menu does.
    void choose(int index);

    // Opens the menu through the overlay of this window; false when there is none. From the keyboard,
    // the keyboard starts on the option shown.
    bool openMenu(bool fromKeyboard = false);
    bool isMenuOpen() const;
    DropdownMenu *menu() const { return m_menu; }
    // The red ring: while the open menu is under the pointer, or when reached by the keyboard.
    bool showsFocusRing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A pick in the menu, also of the option already selected.
    void activated(const QVariant &value);
    void selectionChanged(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pick(const QVariant &value);
    void onPopupChanged();

    QList<GXOption> m_options;
    QVariant m_selection;
    qreal m_width;
    std::optional<qreal> m_menuWidth;
    bool m_trailing;
    QPointer<DropdownMenu> m_menu;
    // The menu that closed last, hidden here until the next opening (see onPopupChanged).
    QPointer<DropdownMenu> m_closedMenu;
    QPointer<OverlayCenter> m_center;
};
