/*
 * Builds the dashboard's left column and paints its page rows. Each SidebarItem draws its own tile
 * from the tab it was made with and its selected flag. The Sidebar makes one item per tab in
 * allDashboardTabs(), groups them as an accessible page tab list and hands them to a RovingFocus,
 * so the keyboard moves from row to row. A click and a keyboard move both leave as tabChosen; the
 * model's answer comes back through dashboardTabChanged into syncSelection, which marks the
 * matching row. Shortcut changes in the model refresh the key caps in place.
 */
#include "features/dashboard/Sidebar.h"

#include "app/AppModel.h"
#include "features/dashboard/DashboardPages.h"
#include "ui/ChosenSkin.h"
#include "ui/DashboardFonts.h"
#include "ui/FocusRing.h"
#include "ui/Icons.h"
#include "ui/KitAccessible.h"
#include "ui/Labels.h"
#include "ui/MiniButton.h"
#include "ui/PageScroll.h"
#include "ui/Paint.h"
#include "ui/RovingFocus.h"
#include "ui/SymbolView.h"
#include "ui/ThemedLabel.h"
#include "ui/UnsavedNote.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Corner radius shared by the selected tile, the hover tint and the focus ring, so all three
// follow one outline.
constexpr qreal tileRadius = 10;
// Offset of the selected tile's shadow, right and down; every item keeps this much room at its
// trailing and bottom edges whether selected or not, so selecting a row never changes its size.
constexpr qreal tileShadow = 3;
// A tile 32 pixels tall; with the shadow's room each item asks for 35.
constexpr int rowHeight = 16 + 2 * 8; // the 13-point line and 8 above and below
// Used by both sizeHint and resizeEvent, so the height reported to the layout matches where the
// tagline is actually put.
constexpr int taglineSpacing = -2;    // the tagline is pulled up toward the title

// The brand's two lines, placed by hand: a layout's spacing cannot be negative (-2 there means
// "the default").
class BrandNames : public QWidget
{
public:
    // Both labels are children placed by hand in resizeEvent, with no layout; the fixed vertical
    // policy keeps the brand at its hinted height.
    BrandNames()
        : m_title(new ThemedLabel(QStringLiteral("GRUMBLIX"), DashboardFonts::display(22), Theme::ink, false,
                                  this)),
          m_tagline(new ThemedLabel(QStringLiteral("chaos control"), Fonts::mono(10, QFont::Medium),
                                    Theme::dim, false, this))
    {
        m_title->setObjectName(QStringLiteral("brandTitle"));
        m_tagline->setObjectName(QStringLiteral("brandTagline"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // As wide as the wider line; as tall as both lines less the 2-pixel overlap, so a 28-pixel
    // title over a 13-pixel tagline asks for 39.
    QSize sizeHint() const override
    {
        const QSize title = m_title->sizeHint();
        const QSize tagline = m_tagline->sizeHint();
        return {qMax(title.width(), tagline.width()), title.height() + taglineSpacing + tagline.height()};
    }
    // The two lines cannot be squeezed, so the least size is the hint itself.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Both lines span the full width; the tagline starts 2 pixels above the title's bottom.
    void resizeEvent(QResizeEvent *) override
    {
        const int titleHeight = m_title->sizeHint().height();
        m_title->setGeometry(0, 0, width(), titleHeight);
        m_tagline->setGeometry(0, titleHeight + taglineSpacing, width(), m_tagline->sizeHint().height());
    }

private:
    ThemedLabel *m_title;
    ThemedLabel *m_tagline;
};

} // namespace

// The accessible name is the page title, and the row starts out unselected to assistive technology
// as well as on screen; a change in hovering repaints, to show or drop the tint.
SidebarItem::SidebarItem(DashboardTab tab, QWidget *parent) : HoverButton(parent), m_tab(tab)
{
    setCursor(Qt::PointingHandCursor);
    KitAccessible::setRole(this, QAccessible::PageTab);
    KitAccessible::setSelected(this, false);
    setAccessibleName(DashboardPages::title(tab));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &HoverButton::hoveringChanged, this, qOverload<>(&QWidget::update));
}

// Setting the same value does nothing, so repeated calls from syncSelection neither repaint nor
// announce a selection again.
void SidebarItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    KitAccessible::setSelected(this, selected);
    update();
}

// Expanding sideways, so the 180 only matters as a hint; the height is 32 plus 3 for the shadow.
QSize SidebarItem::sizeHint() const
{
    return {180, rowHeight + int(tileShadow)};
}

// The shadow slab goes down before the paper box so the box covers all but the offset strip; the
// tint is drawn only on an unselected row.
void SidebarItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 3-point trailing and bottom room takes the selected tile's shadow.
    const QRectF tile(0, 0, width() - tileShadow, rowHeight);
    if (m_selected) {
        Paint::slab(p, tile, tileRadius, QPointF(tileShadow, tileShadow), Theme::shadow);
        Paint::roundedBox(p, tile, tileRadius, Theme::paper, Theme::stroke, 1.5);
    } else if (isHovering()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(Theme::ink.opacity(0.06)));
        p.drawPath(Paint::roundedRect(tile, tileRadius));
    }
    // An 18 by 14 slot 10 pixels in from the tile's left, centred on the tile; the 14-pixel icon
    // is centred in it, and the title runs from 10 pixels past the slot to 10 short of the tile's
    // right.
    const QRectF icon(tile.left() + 10, tile.center().y() - 7, 18, 14);
    Icons::paint(p, QRectF(icon.center().x() - 7, icon.top(), 14, 14), DashboardPages::symbol(m_tab),
                 m_selected ? QColor(Theme::red) : QColor(Theme::ink.opacity(0.7)));
    p.setFont(Fonts::rounded(13, m_selected ? QFont::Bold : QFont::DemiBold));
    p.setPen(QColor(Theme::ink));
    p.drawText(QRectF(icon.right() + 10, tile.top(), tile.right() - icon.right() - 20, tile.height()),
               Qt::AlignLeft | Qt::AlignVCenter, DashboardPages::title(m_tab));
    // Given the tile and its radius rather than the widget's rectangle, so the ring leaves out the
    // shadow's room.
    FocusRing::paintFor(p, this, tile, tileRadius);
}

// Fixed at the class's 212-pixel width.
Sidebar::Sidebar(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    // The window has a real title bar above; the brand lines up with the page's header.
    column->setContentsMargins(16, pagePadding, 16, 20);
    column->setSpacing(4);

    auto *brand = new QHBoxLayout;
    brand->setSpacing(10);
    brand->setContentsMargins(0, 0, 0, 22);
    auto *emblem = new MiniButton(34);
    followChosenSkin(m_model.prefs(), emblem, [emblem](ButtonSkin skin) { emblem->setSkin(skin); });
    brand->addWidget(emblem, 0, Qt::AlignVCenter);
    brand->addWidget(new BrandNames, 0, Qt::AlignVCenter);
    // The stretch keeps the emblem and names at the left.
    brand->addStretch(1);
    column->addLayout(brand);

    // The rows stand together as the list of pages, spaced as the column spaces them.
    auto *pages = new QWidget;
    KitAccessible::setRole(pages, QAccessible::PageTabList);
    pages->setAccessibleName(QStringLiteral("Pages"));
    auto *rows = new QVBoxLayout(pages);
    rows->setContentsMargins(0, 0, 0, 0);
    // Taken from the column so the gaps between rows match the rest of the column.
    rows->setSpacing(column->spacing());
    for (DashboardTab tab : allDashboardTabs()) {
        auto *item = new SidebarItem(tab);
        m_items << item;
        rows->addWidget(item);
        connect(item, &QAbstractButton::clicked, this, [this, tab] { Q_EMIT tabChosen(tab); });
    }
    column->addWidget(pages);
    // The items are handed over in the order of m_items, which is what lets the index from moved
    // be looked up there.
    m_rows = new RovingFocus(this, 1);
    m_rows->setItems(QList<QWidget *>(m_items.begin(), m_items.end()));
    // The page follows the keyboard from row to row.
    connect(m_rows, &RovingFocus::moved, this,
            [this](int index) { Q_EMIT tabChosen(m_items.at(index)->tab()); });
    // The flexible space above the shortcut block; while changes wait to be saved it tells so at its
    // foot, out of the way.
    m_unsaved = new UnsavedNote(model, 14);
    // Stretch factor 1 gives the note every spare pixel of height, which pushes the shortcut block
    // to the column's foot.
    column->addWidget(m_unsaved, 1);

    auto *shortcut = new QVBoxLayout;
    shortcut->setSpacing(8);
    shortcut->addWidget(new ThemedLabel(QStringLiteral("PANIC ANYWHERE"),
                                        Fonts::tracked(Fonts::mono(9, QFont::ExtraBold), 1.2), Theme::dim));
    m_keys = new KeyCaps(model.shortcutKeyCaps(), 12);
    shortcut->addWidget(m_keys, 0, Qt::AlignLeft);
    auto *privacy = new QHBoxLayout;
    privacy->setContentsMargins(0, 6, 0, 0);
    privacy->setSpacing(5);
    // Top-aligned so the lock stays by the first line when the sentence beside it runs to more
    // lines.
    privacy->addWidget(new SymbolView(QStringLiteral("lock.fill"), 9, Theme::dim), 0, Qt::AlignTop);
    privacy->addWidget(
        new ThemedLabel(QStringLiteral("Stored only on this computer. Your frustration is your business."),
                        Fonts::rounded(10, QFont::Medium), Theme::dim, true),
        1);
    shortcut->addLayout(privacy);
    column->addLayout(shortcut);

    connect(&m_model, &AppModel::dashboardTabChanged, this, &Sidebar::syncSelection);
    connect(&m_model, &AppModel::shortcutChanged, this,
            [this] { m_keys->setKeys(m_model.shortcutKeyCaps()); });
    // Marks the model's current tab from the start, before any change signal arrives.
    syncSelection();
}

// Whether the keyboard is on the rows is read before any selection changes. For the newly selected
// row, focus is moved only if the keyboard was on another row; otherwise the row just becomes
// RovingFocus's current item, where Tab will land.
void Sidebar::syncSelection()
{
    const bool keyboardOnRows = hasRowFocus();
    for (SidebarItem *item : std::as_const(m_items)) {
        item->setSelected(item->tab() == m_model.dashboardTab());
        if (!item->isSelected())
            continue;
        // Tab comes back to the selected row; a keyboard on the rows follows a page opened elsewhere.
        if (keyboardOnRows && !item->hasFocus())
            m_rows->focus(item);
        else
            m_rows->setCurrent(item);
    }
}

// True when any row has the keyboard; with no rows, false.
bool Sidebar::hasRowFocus() const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const SidebarItem *item) { return item->hasFocus(); });
}

// Focuses only the selected row; when none is selected the keyboard stays where it is.
void Sidebar::focusRows()
{
    for (SidebarItem *item : std::as_const(m_items)) {
        if (item->isSelected())
            m_rows->focus(item);
    }
}

// Fills the whole column with the card colour; the rows and labels paint over it.
void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(Theme::card));
}
