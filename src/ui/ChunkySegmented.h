#pragma once

#include <QStringList>
#include <QWidget>

class SpringAnimator;

// The segmented control: text segments side by side in one bordered, rounded strip; the chosen
// segment is inverted (card-coloured text on an ink block). Selection is an index; -1 = none.
// One Tab stop: the arrow keys choose the next or previous segment (round the ends), Home and End
// the first and last, Space and Return the chosen one again. To assistive technology it is a group
// of radio buttons, named by its owner (setAccessibleName).
class ChunkySegmented : public QWidget
{
    Q_OBJECT
public:
    explicit ChunkySegmented(const QStringList &labels = {}, int selection = -1, QWidget *parent = nullptr);

    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);
    int selection() const { return m_selection; }
    // Without animation; for the owner to reflect its value.
    void setSelection(int index);

    // Chooses segment `index` as a click on it does.
    void activate(int index);

    // Each segment's rectangle, left to right.
    QList<QRectF> segmentRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A click (or arrow key) chose `index`; also when it was already chosen.
    void activated(int index);
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void choose(int index);
    void tellSelection(int before);

    QStringList m_labels;
    int m_selection;
    int m_previous = -1;
    SpringAnimator *m_blend;
};
