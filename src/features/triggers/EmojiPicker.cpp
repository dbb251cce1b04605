/*
 * Builds the emoji pop-over. It holds a centred grid of cells laid out `EmojiPool::columns` to a
 * row, a free text field and, only when an `openSystemPicker` callback is given, a button that
 * calls it. A cell click and a submitted field both report through the same `m_pick`, and each
 * first checks that `m_pick` is non-empty. A `RovingFocus` holds the cells in grid order so the
 * arrows walk them. `setChosen` marks the selected cell and makes it the roving current item, so
 * the owner calls it after construction.
 */
#include "features/triggers/EmojiPicker.h"

#include "features/triggers/EmojiPool.h"
#include "ui/ChunkyButton.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/GXTextField.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/RovingFocus.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

EmojiCell::EmojiCell(const QString &emoji, QWidget *parent) : HoverButton(parent), m_emoji(emoji)
{
    // Same 34 by 34 as `sizeHint`, so the grid cells never stretch.
    setFixedSize(34, 34);
    // No tool tip is shown; the emoji reaches screen readers as the accessible name instead.
    setToolTip(QString());
    setAccessibleName(emoji);
    // Tab focus only, so a mouse click does not pull the keyboard focus onto the cell.
    setFocusPolicy(Qt::TabFocus);
    // The tint in `paintEvent` depends on `isDown()`, so pressing and releasing must repaint.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

void EmojiCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed wins over hovered: 0.14 ink when down, 0.07 when only hovered, and no box at all
    // otherwise.
    const qreal tint = isDown() ? 0.14 : (isHovering() ? 0.07 : 0.0);
    if (tint > 0)
        Paint::roundedBox(p, rect(), 7, Theme::ink.opacity(tint), Qt::transparent, 0);
    p.drawPixmap(0, 0,
                 Paint::emoji(m_emoji, Fonts::font(22), QSizeF(size()), Qt::AlignCenter, Theme::ink.resolve(),
                              devicePixelRatioF()));
    // Drawn last so the ring lies over both the tint and the emoji.
    FocusRing::paintFor(p, this, rect(), 7);
}

EmojiPicker::EmojiPicker(Pick pick, const QStringList &emojis, std::function<void()> openSystemPicker,
                         QWidget *parent)
    : QWidget(parent), m_pick(std::move(pick)), m_keys(new RovingFocus(this, EmojiPool::columns)),
      m_custom(new GXTextField(QStringLiteral("Or type any emoji"), std::nullopt, false))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < emojis.size(); ++i) {
        auto *cell = new EmojiCell(emojis.at(i));
        // Each lambda captures its own emoji by value, so every cell reports the one it shows.
        connect(cell, &QAbstractButton::clicked, this, [this, emoji = emojis.at(i)] {
            if (m_pick)
                m_pick(emoji);
        });
        // Row-major placement: if `columns` were 8, index 10 would land in row 1, column 2.
        grid->addWidget(cell, i / EmojiPool::columns, i % EmojiPool::columns);
        m_cells << cell;
    }
    // The cells are given in the same order as the grid, so arrow moves match on-screen
    // neighbours.
    m_keys->setItems(QList<QWidget *>(m_cells.begin(), m_cells.end()));
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(grid);
    centred->addStretch(1);
    column->addLayout(centred);

    auto *free = new QHBoxLayout;
    free->setSpacing(8);
    m_custom->setOnSubmit([this] { submitCustom(); });
    free->addWidget(m_custom, 1);
    if (openSystemPicker) {
        m_system = new GhostButton(QStringLiteral("Emoji picker"));
        m_system->setToolTip(QStringLiteral("Open the system emoji picker"));
        m_system->setAccessibleName(QStringLiteral("Open the system emoji picker"));
        // Starting the picker neither closes the pop-over nor picks anything by itself: what the
        // user copies there is pasted into the free field.
        connect(m_system, &QAbstractButton::clicked, this, [openSystemPicker] { openSystemPicker(); });
        free->addWidget(m_system);
    }
    column->addLayout(free);
}

void EmojiPicker::setChosen(const QString &emoji)
{
    // Every cell's selected state is rewritten, which clears a previous choice. If no cell
    // matches, the roving current item is left unchanged.
    for (EmojiCell *cell : std::as_const(m_cells)) {
        const bool chosen = cell->emoji() == emoji;
        KitAccessible::setSelected(cell, chosen);
        if (chosen)
            m_keys->setCurrent(cell);
    }
}

void EmojiPicker::submitCustom()
{
    // Only the first grapheme cluster is taken. A field that yields nothing picks nothing and
    // leaves the pop-over as it is.
    const QString first = EmojiPool::firstGrapheme(m_custom->text());
    if (!first.isEmpty() && m_pick)
        m_pick(first);
}
