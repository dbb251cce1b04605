#pragma once

#include "services/SoundChoice.h"
#include "ui/HoverButton.h"

#include <QList>
#include <QMargins>

class QPainter;
class QVBoxLayout;
class RovingFocus;

// Draws one sound row into `row`: the radio mark, the label over its subtitle (each wrapped as
// the width needs) and, for every sound but "Off", a speaker symbol at the right; a well-coloured
// plate when selected.
void paintSoundRow(QPainter &p, const QRectF &row, SoundChoice choice, bool selected);
// The row's height at `width`, its texts wrapped.
qreal soundRowHeight(SoundChoice choice, qreal width);

// One sound of the "Sound" list; a click anywhere on it runs `clicked`.
class SoundRow : public HoverButton
{
    Q_OBJECT
public:
    explicit SoundRow(SoundChoice choice, bool selected = false, QWidget *parent = nullptr);

    SoundChoice choice() const { return m_choice; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SoundChoice m_choice;
    bool m_selected;
};

// The rows of the "Sound" list under their group headers, 6 apart. To the keyboard a group of radio
// buttons (named by the card around it): one Tab stop, the chosen row, and Up and Down (Home and
// End) along the rows.
class SoundList : public QWidget
{
    Q_OBJECT
public:
    explicit SoundList(QWidget *parent = nullptr);

    // The padding goes round the header, which draws its text over the whole of its box.
    void addHeader(QWidget *header, const QMargins &padding);
    void addRow(SoundRow *row);
    const QList<SoundRow *> &rows() const { return m_rows; }
    // Marks the row of `choice` chosen and the others not; Tab then comes to it, unless the keyboard
    // is among the rows already.
    void setChosen(SoundChoice choice);

private:
    QVBoxLayout *m_column;
    QList<SoundRow *> m_rows;
    RovingFocus *m_keys;
};
