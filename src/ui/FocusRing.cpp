/*
 * Keeps one process-wide flag telling whether the user steers with the keyboard, and draws the
 * kit's two-line focus border from it. An application-wide event filter sets the flag. install()
 * puts the filter on the application, setKeyboardMode() flips the flag and repaints the focused
 * control, and painters ask shows() or paintFor() while painting.
 */
#include "ui/FocusRing.h"

#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

// Starts false, so no border shows until a navigation key or a focus given by Tab turns keyboard
// mode on.
bool g_keyboard = false;

// Keys that move the focus or a selection: after one of them the user is steering with the keyboard.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Repaints the control that has the focus (and its parent, which may draw the border for it).
void repaintFocus()
{
    if (QWidget *focus = QApplication::focusWidget()) {
        focus->update();
        if (QWidget *parent = focus->parentWidget())
            parent->update();
    }
}

class ModeWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched->isWidgetType() && isNavigationKey(static_cast<QKeyEvent *>(event)->key()))
                FocusRing::setKeyboardMode(true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            if (watched->isWidgetType())
                FocusRing::setKeyboardMode(false);
            break;
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A focus given by Tab, Shift+Tab or a shortcut turns the mode on whatever gave it.
            // FocusTrap::cycle() gives Tab and Backtab reasons, so it lights the border too. Popup
            // and other reasons leave the mode as it is.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason)
                FocusRing::setKeyboardMode(true);
            break;
        }
        default:
            break;
        }
        // Never consumes an event: every event goes on to its target.
        return false;
    }
};

} // namespace

namespace FocusRing {

void install()
{
    // Held in a QPointer, so once the watcher is deleted along with its application, the next
    // install() makes a new one. With no application yet, nothing is installed.
    static QPointer<ModeWatcher> watcher;
    if (watcher || !qApp)
        return;
    watcher = new ModeWatcher(qApp);
    qApp->installEventFilter(watcher);
}

bool keyboardMode()
{
    return g_keyboard;
}

void setKeyboardMode(bool keyboard)
{
    // Repaints only on a real change, so repeated navigation keys cost nothing.
    if (g_keyboard == keyboard)
        return;
    g_keyboard = keyboard;
    // Only the focused control and its parent are repainted, because no other control draws a
    // border in either mode.
    repaintFocus();
}

bool shows(const QWidget *widget)
{
    return widget && g_keyboard && widget->hasFocus();
}

void paint(QPainter &p, const QRectF &rect, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A line of card inside the red keeps the border apart from a red fill (a chosen chip, the
    // red button).
    p.setPen(QPen(Theme::card.resolve(), 1.5));
    // The red line is centred 0.75 in, so it covers 0 to 1.5 inside the edge. The card line is
    // centred 2.25 in, covering 1.5 to 3, just inside the red. Its radius shrinks by 1.5 to stay
    // concentric, and never goes below 0.
    p.drawPath(Paint::roundedRect(rect.adjusted(2.25, 2.25, -2.25, -2.25), qMax<qreal>(0, radius - 1.5)));
    p.setPen(QPen(Theme::red.resolve(), 1.5));
    p.drawPath(Paint::roundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), radius));
    p.restore();
}

void paintOutline(QPainter &p, const std::function<QPainterPath(qreal inset)> &outline)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::card.resolve(), 1.5));
    // Uses the same two insets as paint(); the callback draws its shape at 2.25 and then at 0.75.
    p.drawPath(outline(2.25));
    p.setPen(QPen(Theme::red.resolve(), 1.5));
    p.drawPath(outline(0.75));
    p.restore();
}

void paintFor(QPainter &p, const QWidget *widget, const QRectF &rect, qreal radius)
{
    if (shows(widget))
        paint(p, rect, radius);
}

} // namespace FocusRing
