/*
 * A drop-down field and the pop-over list it opens. A click or an opening key builds a new
 * DropdownMenu of MenuRow entries and hands it, in a PopoverSurface, to the window's
 * OverlayCenter. A row that is clicked, or chosen with the keyboard, emits picked;
 * GXDropdown::pick() then sets the selection, dismisses the popup and emits its signals. When a
 * popup change leaves the menu out, the menu is hidden and kept under the drop-down until the next
 * opening deletes it; while the menu is closed, the arrow keys step the selection directly.
 */
#include "ui/GXDropdown.h"

#include "ui/DialogCard.h"
#include "ui/FieldChrome.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/HeavyText.h"
#include "ui/Icons.h"
#include "ui/KitAccessible.h"
#include "ui/OverlayCenter.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int kFieldHeight = 32;
constexpr int kRowHeight = 30;

// The thin rule above an option that starts a group.
class MenuDivider : public QWidget
{
public:
    // Nine pixels tall with its 1-pixel rule at y 4, so the rule sits centred between the rows
    // around it.
    explicit MenuDivider(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRectF(6, 4, width() - 12, 1), Theme::stroke.opacity(0.25).resolve());
    }
};

} // namespace

MenuRow::MenuRow(const std::optional<QString> &emoji, const QString &label, bool selected, bool destructive,
                 QWidget *parent)
    : HoverButton(parent), m_emoji(emoji), m_selected(selected), m_destructive(destructive)
{
    setText(label);
    // Rows never take the focus. The keyboard stays on the DropdownMenu, which lights a row
    // through setHighlighted().
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kRowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MenuRow::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QSize MenuRow::sizeHint() const
{
    const QFontMetricsF fm(Fonts::rounded(13, QFont::Black));
    // Adds up the same pieces paintEvent lays out: a 9 margin, the emoji's 20 plus 9, the label,
    // 6, the checkmark's 11 plus 9, and a 9 margin. Every row's label is measured in Black, the
    // weight a selected row draws in.
    const qreal w =
        9 + (m_emoji ? 20 + 9 : 0) + fm.horizontalAdvance(text()) + 9 + 6 + (m_selected ? 11 + 9 : 0) + 9;
    return QSize(qCeil(w), kRowHeight);
}

void MenuRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A lit row gets a red fill and draws its text and check in white. Otherwise the check is red,
    // and the label is red for a destructive row and ink for the rest.
    const bool lit = m_highlighted || FocusRing::shows(this);
    if (lit)
        Paint::roundedBox(p, rect(), 7, Theme::red, Qt::transparent, 0);
    qreal x = 9;
    const qreal right = width() - 9;
    if (m_emoji) {
        p.setFont(Fonts::font(14));
        p.setPen(Theme::ink.resolve());
        p.drawText(QRectF(x, 0, 20, height()), Qt::AlignCenter, *m_emoji);
        x += 20 + 9;
    }
    qreal textRight = right - 6;
    if (m_selected) {
        Icons::paint(p, QRectF(right - 11, (height() - 11) / 2.0, 11, 11), QStringLiteral("checkmark"),
                     lit ? Theme::white : Theme::red);
        textRight -= 11 + 9;
    }
    const QFont font = Fonts::rounded(13, m_selected ? QFont::Black : QFont::DemiBold);
    p.setFont(font);
    p.setPen((lit ? Theme::white : (m_destructive ? Theme::red : Theme::ink)).resolve());
    // room never goes below 0, so a row too narrow for its text elides the text to nothing.
    const qreal room = qMax<qreal>(0, textRight - x);
    HeavyText::draw(p, QRectF(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(font).elidedText(text(), Qt::ElideRight, room));
}

DropdownMenu::DropdownMenu(const QList<GXOption> &options, const QVariant &selection, QWidget *parent)
    : QWidget(parent), m_options(options), m_list(new QWidget), m_scrolling(options.size() >= kScrollFrom)
{
    setFocusPolicy(Qt::StrongFocus);
    KitAccessible::setRole(this, QAccessible::List);
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(5, 5, 5, 5);
    list->setSpacing(1);
    for (int i = 0; i < options.size(); ++i) {
        const GXOption &option = options.at(i);
        if (option.dividerBefore)
            list->addWidget(new MenuDivider);
        // A row is checked when its value equals the selection, so several equal values would
        // check several rows.
        auto *row = new MenuRow(option.emoji, option.label, option.value == selection);
        connect(row, &QAbstractButton::clicked, this, [this, value = option.value] { Q_EMIT picked(value); });
        // Hovering a row makes it current. Leaving a row clears the current one only if it is
        // still that row, so a leave that arrives after the arrows moved on changes nothing.
        connect(row, &HoverButton::hoveringChanged, this, [this, i](bool hovering) {
            if (hovering)
                setCurrent(i);
            else if (m_current == i)
                setCurrent(-1);
        });
        list->addWidget(row);
        // m_rows holds only rows, never dividers, so index i in m_rows is index i in m_options;
        // keyPressEvent relies on this when it emits the picked value.
        m_rows << row;
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_scrolling) {
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The menu is built anew on every opening, so the current colours are the right ones.
        scroll->setStyleSheet(
            QStringLiteral(
                "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                "QScrollBar:vertical { background: transparent; width: 8px; margin: 6px 2px 6px 0; }"
                "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(Theme::faint.resolve().name()));
        // The scroll area takes no focus, so the focus and the arrow keys stay with the menu.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(m_list);
        scroll->setFixedHeight(kScrollHeight);
        outer->addWidget(scroll);
    } else {
        outer->addWidget(m_list);
    }
}

void DropdownMenu::setCurrent(int index)
{
    // Indexes outside -1..size-1 are ignored; -1 means no row is lit.
    if (index < -1 || index >= m_rows.size())
        return;
    // The menu repaints only when it goes between no row lit and some row lit, because its own
    // border shows only while no row is lit.
    if ((m_current < 0) != (index < 0))
        update();
    const bool moved = index != m_current;
    m_current = index;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setHighlighted(i == index);
    // The 5-pixel vertical margin keeps the lit row clear of the list's edge when it is scrolled
    // into view.
    if (index >= 0 && m_scrolling) {
        if (auto *scroll = findChild<QScrollArea *>())
            scroll->ensureWidgetVisible(m_rows.at(index), 0, 5);
    }
    // The rows take no focus of their own: the menu tells where the keyboard stands.
    if (moved && index >= 0 && hasFocus())
        KitAccessible::focusMoved(QAccessible::queryAccessibleInterface(m_rows.at(index)));
}

void DropdownMenu::paintEvent(QPaintEvent *)
{
    // Until the arrows light a row, the border tells that the list has the keyboard.
    if (m_current < 0) {
        QPainter p(this);
        FocusRing::paintFor(p, this, QRectF(rect()), 11);
    }
}

bool DropdownMenu::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting these keys as a shortcut override stops window shortcuts on Space, Return or
        // Enter from taking them, so they reach keyPressEvent as key presses.
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        // When the menu gains focus, the lit row, if there is one, is reported to the screen
        // reader soon after.
        KitAccessible::focusPartSoon(this, [this]() -> QAccessibleInterface * {
            return m_current >= 0 ? QAccessible::queryAccessibleInterface(m_rows.at(m_current)) : nullptr;
        });
    }
    return QWidget::event(event);
}

void DropdownMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        // From no row lit (-1), Down goes to row 0; from the last row it wraps to the first.
        setCurrent(m_rows.isEmpty() ? -1 : (m_current + 1) % int(m_rows.size()));
        return;
    case Qt::Key_Up:
        // Up from no row lit, or from the first row, goes to the last: with 5 rows, 0 becomes 4.
        setCurrent(m_rows.isEmpty() ? -1 : (m_current <= 0 ? int(m_rows.size()) - 1 : m_current - 1));
        return;
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        setCurrent(m_rows.isEmpty() ? -1 : 0);
        return;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        // With no rows this gives -1, which setCurrent takes as no row lit.
        setCurrent(int(m_rows.size()) - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no row lit the key is still taken, and nothing is picked.
        if (m_current >= 0)
            Q_EMIT picked(m_options.at(m_current).value);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

GXDropdown::GXDropdown(const QList<GXOption> &options, const QVariant &selection, qreal width,
                       std::optional<qreal> menuWidth, bool trailing, QWidget *parent)
    : HoverButton(parent), m_options(options), m_selection(selection), m_width(width), m_menuWidth(menuWidth),
      m_trailing(trailing)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
}

void GXDropdown::setOptions(const QList<GXOption> &options)
{
    // The selection is kept as it was. If it matches none of the new options, currentIndex() is -1
    // and the field shows a dash.
    m_options = options;
    update();
}

void GXDropdown::setSelection(const QVariant &selection)
{
    if (m_selection == selection)
        return;
    // Unlike pick(), a selection set here emits neither selectionChanged nor activated.
    m_selection = selection;
    update();
    KitAccessible::valueChanged(this);
}

std::optional<GXOption> GXDropdown::currentOption() const
{
    const int index = currentIndex();
    return index < 0 ? std::nullopt : std::optional(m_options.at(index));
}

int GXDropdown::currentIndex() const
{
    // The first option whose value equals the selection wins.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).value == m_selection)
            return i;
    }
    return -1;
}

void GXDropdown::choose(int index)
{
    // An index out of range does nothing. Otherwise the change goes through pick(), which emits
    // the signals and dismisses the popup.
    if (index >= 0 && index < m_options.size())
        pick(m_options.at(index).value);
}

bool GXDropdown::isMenuOpen() const
{
    // The menu counts as open only while the centre's popup is the very surface that holds it,
    // which is the menu's parent widget.
    return m_center && m_center->popup() && m_menu && m_center->popup()->content == m_menu->parentWidget();
}

bool GXDropdown::openMenu(bool fromKeyboard)
{
    OverlayCenter *center = OverlayCenter::of(this);
    // Without an OverlayCenter above the field, nothing opens and the call returns false.
    if (!center)
        return false;
    m_center = center;
    // Rebuilt on every opening, showing the selection as it is now.
    delete m_closedMenu;
    auto *menu = new DropdownMenu(m_options, m_selection);
    m_menu = menu;
    connect(menu, &DropdownMenu::picked, this, &GXDropdown::pick);
    // UniqueConnection means that opening the menu again and again connects the centre only once.
    connect(center, &OverlayCenter::popupChanged, this, &GXDropdown::onPopupChanged, Qt::UniqueConnection);
    // The list is named by what the drop-down chooses, before the keyboard goes there.
    menu->setAccessibleName(accessibleName());
    // The selected option is lit before the menu is shown, so the first frame shows it; scrolling
    // to it has to wait for the layout done below.
    if (fromKeyboard)
        menu->setCurrent(currentIndex());
    center->show(center->frameOf(this), m_menuWidth.value_or(m_width), m_trailing, new PopoverSurface(menu));
    // This second call does not move the current row, so it announces nothing. The focus given
    // next raises FocusIn, which reports the lit row to a screen reader.
    if (fromKeyboard)
        menu->setCurrent(currentIndex()); // laid out now: scrolled to it
    // A popup reason leaves FocusRing's keyboard mode as it is.
    menu->setFocus(Qt::PopupFocusReason);
    update();
    QAccessible::State expanded;
    expanded.expanded = true;
    KitAccessible::stateChanged(this, expanded);
    return true;
}

void GXDropdown::onPopupChanged()
{
    // Repaints on every popup change, because the field's ring depends on whether the menu is
    // open.
    update();
    if (!m_menu || isMenuOpen())
        return;
    // The menu closed: it is kept, hidden, out of the popup that goes, until the next opening. A
    // screen reader that was on one of its rows asks about that row as the keyboard comes back here,
    // and says nothing of where the keyboard went when it is gone; Qt's own combo box only hides
    // its list, too.
    m_menu->hide();
    m_menu->setParent(this);
    m_closedMenu = m_menu;
    // With m_menu cleared, later popup changes return early until the next opening.
    m_menu = nullptr;
}

void GXDropdown::pick(const QVariant &value)
{
    // changed is taken before the assignment, so choosing the row that is already selected only
    // closes the popup and emits activated.
    const bool changed = value != m_selection;
    m_selection = value;
    if (m_center)
        m_center->dismiss();
    update();
    if (changed) {
        KitAccessible::valueChanged(this);
        Q_EMIT selectionChanged(value);
    }
    Q_EMIT activated(value);
}

void GXDropdown::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad modifier is dropped so that keypad Enter and the keypad arrows count as plain
    // keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool opens = (modifiers == Qt::NoModifier && (key == Qt::Key_Space || key == Qt::Key_Return ||
                                                        key == Qt::Key_Enter || key == Qt::Key_F4)) ||
                       (modifiers == Qt::AltModifier && (key == Qt::Key_Down || key == Qt::Key_Up));
    if (opens) {
        // An auto-repeated opening key is taken but ignored, so holding the key down does not open
        // the menu again and again.
        if (!event->isAutoRepeat())
            openMenu(true);
        return;
    }
    if (modifiers != Qt::NoModifier)
        return HoverButton::keyPressEvent(event);
    const int count = int(m_options.size());
    // When the selection matches no option (at -1), Down and Home go to the first option, End goes
    // to the last, and Up does nothing. Home on the first option, or End on the last, also does
    // nothing.
    const int at = currentIndex();
    int target;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        target = at - 1;
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        target = at + 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    default:
        return HoverButton::keyPressEvent(event);
    }
    // At either end the key stays here and changes nothing, as on a combo box.
    if (target < 0 || target >= count || target == at)
        return;
    choose(target);
    // The keyboard stands on the option it chose: a screen reader says it.
    if (hasFocus() && QAccessible::isActive()) {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(this))
            KitAccessible::focusMoved(iface->child(target));
    }
}

bool GXDropdown::showsFocusRing() const
{
    // While the menu is open, hovering the field also shows the full ring.
    return (isMenuOpen() && isHovering()) || FocusRing::shows(this);
}

QSize GXDropdown::sizeHint() const
{
    return QSize(qCeil(m_width), kFieldHeight);
}

void GXDropdown::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The field is 32 pixels tall and centred vertically in whatever height the widget gets.
    const QRectF box(0, (height() - kFieldHeight) / 2.0, width(), kFieldHeight);
    paintFieldChrome(p, box, showsFocusRing() ? 1.0 : 0.0);
    const std::optional<GXOption> current = currentOption();
    qreal x = 10;
    const qreal right = width() - 10;
    if (current && current->emoji) {
        const QFont ef = Fonts::font(13);
        p.setFont(ef);
        // A text symbol such as ✱ takes the pen; a colour emoji ignores it.
        p.setPen(Theme::ink.resolve());
        const qreal w = QFontMetricsF(ef).horizontalAdvance(*current->emoji);
        p.drawText(QRectF(x, box.top(), w + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   *current->emoji);
        // The emoji's measured width plus 1 is its box, and the label starts 7 pixels after it.
        x += w + 7;
    }
    const qreal chevron = 10;
    Icons::paint(p, QRectF(right - chevron, box.center().y() - chevron / 2, chevron, chevron),
                 QStringLiteral("chevron.down"), isHovering() ? Theme::ink : Theme::dim);
    const QFont font = Fonts::rounded(13, QFont::DemiBold);
    p.setFont(font);
    p.setPen(Theme::ink.resolve());
    // room leaves space for the chevron plus 7 and 4 pixels before it. At width 160 with no emoji,
    // room is 150 − 10 − 7 − 4 − 10 = 119.
    const qreal room = qMax<qreal>(0, right - chevron - 7 - 4 - x);
    p.drawText(
        QRectF(x, box.top(), room, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(current ? current->label : QStringLiteral("—"), Qt::ElideRight, room));
}
