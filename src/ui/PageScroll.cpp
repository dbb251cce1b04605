#include "ui/PageScroll.h"

#include "ui/WindowLook.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// While the scroll bar shows, it takes its width from the column's right-hand padding, so a page
// that scrolls is laid out as wide as one that does not.
class BarInPadding : public QObject
{
public:
    BarInPadding(QScrollArea *scroll, QVBoxLayout *column)
        : QObject(scroll), m_scroll(scroll), m_column(column)
    {
        scroll->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            sync();
        return QObject::eventFilter(watched, event);
    }

private:
    void sync()
    {
        const int bar = qMax(0, m_scroll->contentsRect().width() - m_scroll->viewport()->width());
        QMargins margins = m_column->contentsMargins();
        // The padding the page asked for, whatever the bar took of it before.
        const int own = margins.right() + m_taken;
        m_taken = qMin(own, bar);
        if (margins.right() == own - m_taken)
            return;
        margins.setRight(own - m_taken);
        m_column->setContentsMargins(margins);
    }

    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    int m_taken = 0;
};

// Focus events go to the focused control alone, never to the scroll area around it: the scroll area
// hears of them through the application.
class FocusInView : public QObject
{
public:
    explicit FocusInView(QScrollArea *scroll) : QObject(scroll), m_scroll(scroll)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        auto *control = static_cast<QWidget *>(watched);
        QWidget *content = m_scroll->widget();
        if (!content || !content->isAncestorOf(control))
            return false;
        // The whole control with a margin (Qt's own scrolls a text field only as far as its caret's
        // line): its bottom, then its top, which wins where the control is taller than the view.
        const QRect rect(control->mapTo(content, QPoint(0, 0)), control->size());
        const int margin = qMin(kMargin, m_scroll->viewport()->height() / 4);
        m_scroll->ensureVisible(rect.left(), rect.bottom(), 0, margin);
        m_scroll->ensureVisible(rect.left(), rect.top(), 0, margin);
        return false;
    }

private:
    static constexpr int kMargin = 50;
    QScrollArea *m_scroll;
};

} // namespace

void keepFocusInView(QScrollArea *scroll)
{
    new FocusInView(scroll);
}

QScrollArea *makeSeeThroughScroll(QWidget *parent, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // No Tab stop of its own (it would show nothing): the keyboard scrolls it from the controls
    // inside, which it brings into view, and with Page Up and Page Down.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setStyle(WindowLook::scrollBarStyle());
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    keepFocusInView(scroll);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    scroll->setWidget(content);
    // setWidget() turns the background fill on; what lies beneath must show through.
    content->setAutoFillBackground(false);

    auto *outer = new QVBoxLayout(parent);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    *column = layout;
    return scroll;
}

QScrollArea *makePageScroll(QWidget *page, QVBoxLayout **column, int spacing)
{
    QScrollArea *scroll = makeSeeThroughScroll(page, column);
    (*column)->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    (*column)->setSpacing(spacing);
    new BarInPadding(scroll, *column);
    return scroll;
}

CardRow::CardRow(Direction direction, int spacing, int slabRoom) : QBoxLayout(direction), m_room(slabRoom)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing - slabRoom);
}

QSize CardRow::withoutRoom(QSize size) const
{
    const auto less = [this](int extent) {
        return extent >= QWIDGETSIZE_MAX ? extent : qMax(0, extent - m_room);
    };
    return {less(size.width()), less(size.height())};
}

void CardRow::setGeometry(const QRect &rect)
{
    QBoxLayout::setGeometry(rect.adjusted(0, 0, m_room, m_room));
}

QSize CardRow::sizeHint() const
{
    return withoutRoom(QBoxLayout::sizeHint());
}

QSize CardRow::minimumSize() const
{
    return withoutRoom(QBoxLayout::minimumSize());
}

QSize CardRow::maximumSize() const
{
    return withoutRoom(QBoxLayout::maximumSize());
}

int CardRow::heightForWidth(int width) const
{
    const int height = QBoxLayout::heightForWidth(width + m_room);
    return height < 0 ? height : qMax(0, height - m_room);
}

int CardRow::minimumHeightForWidth(int width) const
{
    const int height = QBoxLayout::minimumHeightForWidth(width + m_room);
    return height < 0 ? height : qMax(0, height - m_room);
}
