/*
 * Paints sound rows and stacks them into a list. Each row has a radio mark at the left, a label
 * over a subtitle, and a speaker symbol at the right for every choice except off. The row's height
 * depends on its width, because textWidth() and wrappedHeight() wrap the texts the same way for
 * both soundRowHeight() and paintSoundRow(), so layout and drawing agree. SoundRow reports that
 * height through heightForWidth(). SoundList stacks padded headers and rows in one column and
 * gives only the rows to a RovingFocus for keyboard movement.
 */
#include "features/settings/SoundRow.h"

#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/KitAccessible.h"
#include "ui/Paint.h"
#include "ui/RovingFocus.h"
#include "ui/TextMeasure.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// Horizontal and vertical padding, the gap between parts, and the sizes of the radio mark and
// speaker symbol.
constexpr qreal kPadX = 10, kPadY = 7, kSpacing = 10, kRadio = 16, kSpeaker = 11;
constexpr int kWrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont labelFont()
{
    return Fonts::rounded(13, QFont::Bold);
}

QFont subtitleFont()
{
    return Fonts::rounded(11, QFont::Medium);
}

// Where the texts go in a row of `width`: between the radio mark and the speaker symbol.
qreal textLeft()
{
    return kPadX + kRadio + kSpacing;
}

qreal textWidth(SoundChoice choice, qreal width)
{
    // The right side reserves the speaker and its gap except for off. At a width of 300, the text
    // starts at 10 + 16 + 10 = 36 and gets 300 − 36 − 31 = 233; for off it gets 300 − 36 − 10 =
    // 254.
    const qreal right = kPadX + (choice == SoundChoice::off ? 0 : kSpeaker + kSpacing);
    // Clamping at 1 keeps the wrap width positive when the row is narrower than its fixed parts.
    return std::max<qreal>(1, width - textLeft() - right);
}

qreal wrappedHeight(const QFont &font, const QString &text, qreal width)
{
    return TextMeasure::boundingRect(font, width, kWrap, text).height();
}

} // namespace

qreal soundRowHeight(SoundChoice choice, qreal width)
{
    const qreal w = textWidth(choice, width);
    // The 1 px gap between label and subtitle must match the one paintSoundRow() adds.
    return kPadY + wrappedHeight(labelFont(), label(choice), w) + 1 +
           wrappedHeight(subtitleFont(), subtitle(choice), w) + kPadY;
}

void paintSoundRow(QPainter &p, const QRectF &row, SoundChoice choice, bool selected)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Only the selected row gets a plate; its stroke is transparent and 0 wide, so just the fill
    // shows.
    if (selected)
        Paint::roundedBox(p, row, 9, Theme::well, Qt::transparent, 0);

    const qreal midY = row.center().y();
    Icons::paint(p, QRectF(row.left() + kPadX, midY - kRadio / 2, kRadio, kRadio),
                 selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                 selected ? QColor(Theme::red) : QColor(Theme::faint));
    if (choice != SoundChoice::off) {
        Icons::paint(p, QRectF(row.right() - kPadX - kSpeaker, midY - kSpeaker / 2, kSpeaker, kSpeaker),
                     QStringLiteral("speaker.wave.2.fill"), Theme::faint);
    }

    const qreal x = row.left() + textLeft();
    const qreal width = textWidth(choice, row.width());
    const qreal labelHeight = wrappedHeight(labelFont(), label(choice), width);
    const qreal subtitleHeight = wrappedHeight(subtitleFont(), subtitle(choice), width);
    // The text block sits in the middle, level with the radio mark.
    qreal y = midY - (labelHeight + 1 + subtitleHeight) / 2;
    p.setFont(labelFont());
    p.setPen(QColor(Theme::ink));
    p.drawText(QRectF(x, y, width, labelHeight), kWrap, label(choice));
    y += labelHeight + 1;
    p.setFont(subtitleFont());
    p.setPen(QColor(Theme::dim));
    p.drawText(QRectF(x, y, width, subtitleHeight), kWrap, subtitle(choice));
    p.restore();
}

SoundRow::SoundRow(SoundChoice choice, bool selected, QWidget *parent)
    : HoverButton(parent), m_choice(choice), m_selected(selected)
{
    KitAccessible::setRole(this, QAccessible::RadioButton);
    KitAccessible::setSelected(this, selected);
    setAccessibleName(label(choice));
    setAccessibleDescription(subtitle(choice));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::TabFocus);
}

void SoundRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    KitAccessible::setSelected(this, selected);
    update();
}

int SoundRow::heightForWidth(int width) const
{
    return qCeil(soundRowHeight(m_choice, width));
}

QSize SoundRow::sizeHint() const
{
    // The preferred width fits the longer of the two texts on one line, plus the fixed parts on
    // both sides.
    const qreal text = std::max(TextMeasure::advance(labelFont(), label(m_choice)),
                                TextMeasure::advance(subtitleFont(), subtitle(m_choice)));
    const int width = qCeil(textLeft() + text + kSpacing + kSpeaker + kPadX);
    return {width, heightForWidth(width)};
}

QSize SoundRow::minimumSizeHint() const
{
    // The minimum width leaves 80 px for text. The height is measured at a width of 10000, so it
    // is what the texts need without wrapping.
    const int width = qCeil(textLeft() + 80 + kSpacing + kSpeaker + kPadX);
    return {width, qCeil(soundRowHeight(m_choice, 1e4))};
}

void SoundRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintSoundRow(p, QRectF(rect()), m_choice, m_selected);
    // The ring uses the selection plate's radius of 9, so the two outlines match.
    FocusRing::paintFor(p, this, QRectF(rect()), 9);
}

SoundList::SoundList(QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_keys(new RovingFocus(this, 1))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
}

void SoundList::addHeader(QWidget *header, const QMargins &padding)
{
    // The header goes in its own layout so the given margins pad it; the header alone would draw
    // its text over the padding.
    auto *padded = new QVBoxLayout;
    padded->setContentsMargins(padding);
    padded->addWidget(header);
    m_column->addLayout(padded);
}

void SoundList::addRow(SoundRow *row)
{
    m_column->addWidget(row);
    m_rows << row;
    // Only rows go to the navigator, so headers are skipped by the arrow keys; the list is rebuilt
    // after every add.
    m_keys->setItems(QList<QWidget *>(m_rows.begin(), m_rows.end()));
}

void SoundList::setChosen(SoundChoice choice)
{
    for (SoundRow *row : std::as_const(m_rows)) {
        row->setSelected(row->choice() == choice);
        // As in the skin grid, the roving current follows the choice only while focus is outside
        // the list.
        if (row->isSelected() && !isAncestorOf(QApplication::focusWidget()))
            m_keys->setCurrent(row);
    }
}
