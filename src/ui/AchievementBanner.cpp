/*
 * Draws and animates the banner for an unlocked achievement, and tracks every live banner so that
 * only one of several showing the same title is meant for a screen reader. A shared list and a
 * counter record the order in which banners were shown, and tellsFirst() compares against them.
 * One QVariantAnimation moves m_shown between 0 and 1. paintEvent turns that value into opacity
 * and a slide from above. The slide-out ends in hide() and left().
 */
#include "ui/AchievementBanner.h"

#include "ui/Fonts.h"
#include "ui/HeavyText.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

namespace {

const QString kHeader = QStringLiteral("ACHIEVEMENT UNLOCKED");

// Every banner there is, of every window; the GUI thread's alone.
QList<const AchievementBanner *> &banners()
{
    static QList<const AchievementBanner *> all;
    return all;
}
// Bumped in each showEvent, so a banner shown later always gets a higher m_showing than any banner
// shown before it, whatever window it is in.
quint64 showings = 0;

QFont emojiFont()
{
    return Fonts::font(24);
}
QFont headerFont()
{
    return Fonts::tracked(Fonts::mono(9, QFont::ExtraBold), 1.2);
}
QFont titleFont()
{
    return Fonts::rounded(13, QFont::Black);
}

} // namespace

AchievementBanner::AchievementBanner(const QString &emoji, const QString &title, QWidget *parent)
    : QWidget(parent), m_emoji(emoji), m_title(title), m_animation(new QVariantAnimation(this))
{
    KitAccessible::install();
    // Removed again in the destructor, so tellsFirst() never reads a banner that is gone.
    banners().append(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setDuration(350);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shown = v.toReal();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Only a finished slide-out (end value 0) hides the banner and emits left(). A finished
        // enter leaves it showing.
        if (m_shown <= 0.0) {
            hide();
            Q_EMIT left();
        }
    });
}

AchievementBanner::~AchievementBanner()
{
    banners().removeOne(this);
}

bool AchievementBanner::tellsFirst() const
{
    for (const AchievementBanner *other : std::as_const(banners())) {
        // If another visible banner has the same title and showed earlier, it is the one to be
        // read out. Banners that are hidden or have another title do not count.
        if (other != this && other->isVisible() && other->m_title == m_title && other->m_showing < m_showing)
            return false;
    }
    return true;
}

void AchievementBanner::showEvent(QShowEvent *event)
{
    m_showing = ++showings;
    QWidget::showEvent(event);
}

void AchievementBanner::setAchievement(const QString &emoji, const QString &title)
{
    m_emoji = emoji;
    m_title = title;
    update();
    KitAccessible::nameChanged(this);
}

void AchievementBanner::animateTo(qreal end)
{
    m_animation->stop();
    // Starting from the current m_shown means that leave() during an enter turns back from where
    // the banner is, without a jump.
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(end);
    m_animation->start();
}

void AchievementBanner::enter()
{
    // Set before show(), so the first paint is already fully transparent and moved up by its own
    // height, rather than flashing at full size.
    m_shown = 0.0;
    show();
    animateTo(1.0);
}

void AchievementBanner::leave()
{
    animateTo(0.0);
}

QSize AchievementBanner::sizeHint() const
{
    const QFontMetricsF h(headerFont()), t(titleFont()), e(emojiFont());
    const qreal textWidth = qMax(h.horizontalAdvance(kHeader), t.horizontalAdvance(m_title));
    const qreal height = qMax(e.height(), h.height() + 1 + t.height());
    // Has 10 px margins on each side and a 10 px gap after the emoji. With an emoji 30 wide and
    // text 150 wide, that gives 10+30+10+150+10 = 210. The height is the taller of the emoji or
    // the two text lines, plus 20.
    return QSize(qCeil(10 + e.horizontalAdvance(m_emoji) + 10 + textWidth + 10), qCeil(height + 20));
}

QSize AchievementBanner::minimumSizeHint() const
{
    return QSize(160, sizeHint().height());
}

void AchievementBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(qBound<qreal>(0.0, m_shown, 1.0));
    // Slides up by the part not yet shown. With a height of 60 and m_shown at 0.25, the banner is
    // drawn 45 px higher, and it sits in place at 1.
    p.translate(0, -(1.0 - m_shown) * height());
    const QRectF box = rect();
    Paint::roundedBox(p, box, 10, Theme::hazard, Theme::stickyInk, 1.5);

    const QFontMetricsF h(headerFont()), t(titleFont()), e(emojiFont());
    const QRectF inner = box.adjusted(10, 10, -10, -10);
    const qreal emojiWidth = e.horizontalAdvance(m_emoji);
    const QRectF emojiRect(inner.left(), inner.top(), emojiWidth, inner.height());
    p.drawPixmap(emojiRect.topLeft(),
                 Paint::emoji(m_emoji, emojiFont(), emojiRect.size(), Qt::AlignLeft | Qt::AlignVCenter,
                              Theme::stickyInk.resolve(), devicePixelRatioF()));
    // The gap after the emoji is skipped when there is no emoji, so the text starts at the inner
    // margin.
    const qreal x = inner.left() + emojiWidth + (m_emoji.isEmpty() ? 0 : 10);
    const qreal textHeight = h.height() + 1 + t.height();
    // The header and title are centred together as one block, with 1 px between them.
    const qreal y = inner.center().y() - textHeight / 2;
    p.setFont(headerFont());
    p.setPen(Theme::stickyInk.opacity(0.7).resolve());
    p.drawText(QRectF(x, y, inner.right() - x, h.height()), Qt::AlignLeft | Qt::AlignVCenter, kHeader);
    p.setFont(titleFont());
    p.setPen(Theme::stickyInk.resolve());
    HeavyText::draw(p, QRectF(x, y + h.height() + 1, inner.right() - x, t.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    t.elidedText(m_title, Qt::ElideRight, inner.right() - x));
}
