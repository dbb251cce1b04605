/*
 * A row of text segments in one rounded strip, with the chosen segment inverted. segmentRects
 * sizes each segment from its label, and sizeHint, hit testing and painting all use it.
 * setSelection is for the owner: it jumps without animation and emits nothing. Clicks, keys and
 * activate go through choose, which crossfades from m_previous to the new segment by restarting
 * m_blend and emits signals. Both paths call tellSelection, which tells assistive technology the
 * checked state of the old and new segments changed.
 */
#include "ui/ChunkySegmented.h"

#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/SpringAnimator.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {
QFont segmentFont()
{
    return Fonts::rounded(12, QFont::Bold);
}
} // namespace

ChunkySegmented::ChunkySegmented(const QStringList &labels, int selection, QWidget *parent)
    : QWidget(parent), m_labels(labels), m_selection(selection), m_blend(new SpringAnimator(0.5, 0.85, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::install();
    KitAccessible::install();
    // The blend starts finished, so the initial selection shows fully inverted with no fade.
    m_blend->jumpTo(1.0);
    connect(m_blend, &SpringAnimator::valueChanged, this, qOverload<>(&QWidget::update));
}

void ChunkySegmented::setLabels(const QStringList &labels)
{
    m_labels = labels;
    updateGeometry();
    update();
}

void ChunkySegmented::setSelection(int index)
{
    if (m_selection == index)
        return;
    const int before = m_selection;
    m_selection = index;
    // Ends any running crossfade, so a segment left in m_previous shows no ink.
    m_blend->jumpTo(1.0);
    update();
    tellSelection(before);
}

void ChunkySegmented::activate(int index)
{
    choose(index);
}

// Does nothing unless accessibility is active. It sends a checked-state change for the segment
// before and the one now chosen, skipping any index for which the group returns no child.
void ChunkySegmented::tellSelection(int before)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(this);
    if (!group)
        return;
    QAccessible::State checked;
    checked.checked = true;
    for (int i : {before, m_selection}) {
        if (QAccessibleInterface *segment = group->child(i)) {
            QAccessibleStateChangeEvent event(segment, checked);
            QAccessible::updateAccessibility(&event);
        }
    }
    // Focus moves to the chosen segment only when the keyboard is on this control.
    if (hasFocus())
        KitAccessible::focusMoved(group->child(m_selection));
}

// Each segment is its rounded-up label advance plus 12 on each side, with the line height plus 12
// as its height, and they abut with no gap. Example: an advance of 33.2 gives 34 + 24 = 58 wide.
QList<QRectF> ChunkySegmented::segmentRects() const
{
    const QFontMetricsF fm(segmentFont());
    const qreal h = qCeil(fm.height()) + 12;
    QList<QRectF> rects;
    qreal x = 0;
    for (const QString &label : m_labels) {
        const qreal w = qCeil(fm.horizontalAdvance(label)) + 24;
        rects << QRectF(x, 0, w, h);
        x += w;
    }
    return rects;
}

QSize ChunkySegmented::sizeHint() const
{
    const QList<QRectF> rects = segmentRects();
    // The height uses the same formula as segmentRects, so a control with no labels still has its
    // height.
    const qreal h = qCeil(QFontMetricsF(segmentFont()).height()) + 12;
    return QSize(qCeil(rects.isEmpty() ? 0 : rects.last().right()), qCeil(h));
}

void ChunkySegmented::choose(int index)
{
    // Out-of-range indices, including -1, are ignored.
    if (index < 0 || index >= m_labels.size())
        return;
    // Choosing the current segment again emits only activated. Otherwise the order is state,
    // accessibility, selectionChanged, then activated.
    if (index != m_selection) {
        m_previous = m_selection;
        m_selection = index;
        // Restarting from 0 makes the old segment fade out from fully inverted while the new one
        // fades in.
        m_blend->jumpTo(0.0);
        m_blend->setTarget(1.0);
        tellSelection(m_previous);
        Q_EMIT selectionChanged(index);
    }
    Q_EMIT activated(index);
}

void ChunkySegmented::mousePressEvent(QMouseEvent *event)
{
    // Only the left button selects. A press beyond the last segment does nothing.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(event->position())) {
            choose(i);
            return;
        }
    }
}

void ChunkySegmented::keyPressEvent(QKeyEvent *event)
{
    const int count = int(m_labels.size());
    // Any modifier other than the keypad flag passes the key on, so combinations such as Ctrl plus
    // an arrow reach other handlers.
    if (count == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Wraps round the ends. With 3 segments, Left from 0 goes to 2, and from no selection (-1)
        // it also goes to the last.
        choose(m_selection <= 0 ? count - 1 : m_selection - 1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        // From no selection, or from the last segment, this goes to 0.
        choose(m_selection < 0 || m_selection + 1 >= count ? 0 : m_selection + 1);
        return;
    case Qt::Key_Home:
        choose(0);
        return;
    case Qt::Key_End:
        choose(count - 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            choose(qMax(0, m_selection));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool ChunkySegmented::event(QEvent *event)
{
    // Claims unmodified Space, Return and Enter in ShortcutOverride, so a window shortcut on those
    // keys cannot take them before keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ChunkySegmented::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The chosen segment is where the keyboard stands.
    KitAccessible::focusPartSoon(this);
}

void ChunkySegmented::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The strip is sized from sizeHint, not the widget rect, so a larger widget does not stretch
    // the border.
    const QRectF strip = QRectF(QPointF(0, 0), QSizeF(sizeHint()));
    const QPainterPath shape = Paint::roundedRect(strip, 9);
    p.fillPath(shape, Theme::card.resolve());
    p.save();
    p.setClipPath(shape);
    p.setFont(segmentFont());
    const QList<QRectF> rects = segmentRects();
    // The value is clamped so an overshooting spring never gives an alpha outside 0 to 1.
    const qreal t = qBound<qreal>(0.0, m_blend->value(), 1.0);
    for (int i = 0; i < rects.size(); ++i) {
        // How much of the ink block this segment shows: the new choice fades in as the old fades out.
        qreal chosen = 0;
        if (i == m_selection)
            chosen = t;
        else if (i == m_previous)
            chosen = 1.0 - t;
        if (chosen > 0) {
            QColor ink = Theme::ink;
            ink.setAlphaF(float(chosen));
            p.fillRect(rects.at(i), ink);
        }
        // The text colour blends between ink and card by the same amount as the block.
        const QColor text = Paint::mix(Theme::ink, Theme::card, chosen);
        p.setPen(text);
        p.drawText(rects.at(i), Qt::AlignCenter, m_labels.at(i));
    }
    p.restore();
    // The border is drawn after the clip is lifted, so its outer half is not cut off.
    Paint::roundedBox(p, strip, 9, Qt::transparent, Theme::stroke, 1.5);
    FocusRing::paintFor(p, this, strip, 9);
}
