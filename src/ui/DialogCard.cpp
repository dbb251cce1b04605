/*
 * DialogCard builds a confirmation card from an OverlayCenter::Dialog: title and message labels
 * above Cancel and confirm buttons, on a white card with a hazard-striped header and a shadow
 * slab. Each button first checks m_done, so only the first click acts, and the close callback runs
 * before the dialog's action. The card's width is fixed, and its height comes from its layout.
 * PopoverSurface wraps any content in margins that leave room for the soft and hard shadows it
 * paints around cardRect.
 */
#include "ui/DialogCard.h"

#include "ui/ChunkyButton.h"
#include "ui/Fonts.h"
#include "ui/HazardStripes.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Height of the striped header, also added to the top margin so the title starts below it.
constexpr int kHeader = 10;
constexpr int kPadding = 22;

QFont titleFont()
{
    QFont f = Fonts::font(26, QFont::Black);
    f.setStretch(QFont::Condensed);
    return f;
}

} // namespace

// A destructive dialog gets a red confirm button with white text; otherwise it is ink with
// card-coloured text.
DialogCard::DialogCard(const OverlayCenter::Dialog &dialog, std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_dialog(dialog), m_close(std::move(close)),
      m_cancel(new ChunkyButton(QStringLiteral("Cancel"), Theme::card, Theme::ink)),
      m_confirm(new ChunkyButton(dialog.confirm, dialog.destructive ? Theme::red : Theme::ink,
                                 dialog.destructive ? Theme::white : Theme::card))
{
    // A dialog named by its title; the keyboard goes to its buttons, the card itself takes none.
    KitAccessible::setRole(this, QAccessible::Dialog);
    setAccessibleName(dialog.title);
    setAccessibleDescription(dialog.message);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *body = new QVBoxLayout(this);
    // The right and bottom margins also reserve kLift, the strip where the slab shows.
    body->setContentsMargins(kPadding, kHeader + kPadding, kPadding + kLift, kPadding + kLift);
    body->setSpacing(10);
    body->addWidget(new ThemedLabel(dialog.title, titleFont(), Theme::ink, true));
    body->addWidget(new ThemedLabel(dialog.message, Fonts::rounded(13, QFont::Medium), Theme::dim, true));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 0);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    body->addLayout(buttons);

    m_cancel->setFocusPolicy(Qt::StrongFocus);
    m_confirm->setFocusPolicy(Qt::StrongFocus);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_done)
            return;
        m_done = true;
        if (m_close)
            m_close();
    });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        if (m_done)
            return;
        m_done = true;
        // Closed first, so the action may open an overlay of its own.
        const auto action = m_dialog.action;
        if (m_close)
            m_close();
        if (action)
            action();
    });
}

QSize DialogCard::sizeHint() const
{
    return QSize(kWidth + kLift, heightForWidth(kWidth + kLift));
}

// The width asked for is ignored. The answer is always the height at the card's own fixed width,
// matching its fixed size policy.
int DialogCard::heightForWidth(int) const
{
    return layout()->heightForWidth(kWidth + kLift);
}

void DialogCard::mousePressEvent(QMouseEvent *event)
{
    // Clicks on the card never reach the backdrop behind it.
    event->accept();
}

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card leaves a kLift strip right and below for the slab.
    const QRectF card(0, 0, width() - kLift, height() - kLift);
    Paint::slab(p, card, 16, QPointF(kLift, kLift), Theme::shadow);
    const QPainterPath shape = Paint::roundedRect(card, 16);
    p.fillPath(shape, Theme::card.resolve());
    p.save();
    p.setClipPath(shape);
    // The stripes are clipped to the rounded shape, so the top corners stay round. They are red
    // for a destructive dialog and hazard-coloured otherwise.
    paintHazardStripes(p, QRectF(0, 0, card.width(), kHeader), 9,
                       (m_dialog.destructive ? Theme::red : Theme::hazard).resolve(), Theme::tape.resolve());
    p.restore();
    // The border is drawn last, outside the clip, so it lies over the stripes and the whole stroke
    // shows.
    Paint::roundedBox(p, card, 16, Qt::transparent, Theme::stroke, 1.5);
}

QMargins PopoverSurface::shadowMargins()
{
    // More margin below than above, to fit the soft shadow, which is blurred 14 and offset 8
    // downward.
    return QMargins(14, 6, 14, 22);
}

PopoverSurface::PopoverSurface(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins());
    layout->setSpacing(0);
    layout->addWidget(content);
}

// The content fills this same box, because the layout uses the same margins.
QRect PopoverSurface::cardRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

QSize PopoverSurface::sizeHint() const
{
    return layout()->sizeHint();
}

// Delegates to the layout, so height-for-width content such as wrapping labels sizes the surface
// correctly.
bool PopoverSurface::hasHeightForWidth() const
{
    return layout()->hasHeightForWidth();
}

int PopoverSurface::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

void PopoverSurface::mousePressEvent(QMouseEvent *event)
{
    // Accepting stops the press from reaching the parent, including presses on the shadow margin.
    event->accept();
}

void PopoverSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // Painted bottom up: the soft shadow, then the hard slab offset 3 right and down, then the
    // card itself.
    Paint::softShadow(p, card, 12, QColor(0, 0, 0, 46), 14, QPointF(0, 8));
    Paint::slab(p, card, 12, QPointF(3, 3), Theme::shadow);
    Paint::roundedBox(p, card, 12, Theme::card, Theme::stroke, 1.5);
}
