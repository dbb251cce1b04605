/*
 * Holds the window's three overlay slots (popup, dialog, modal) and tells the host through a
 * change signal each time a slot is set or cleared. Opening anything installs an application-wide
 * event filter that watches Escape and Return; dismiss() clears every slot and removes the filter.
 * The filter acts only on keys whose receiver belongs to the host's window.
 */
#include "ui/OverlayCenter.h"

#include "ui/OverlayHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

OverlayCenter::OverlayCenter(OverlayHost *host) : QObject(host), m_host(host)
{
}

OverlayCenter::~OverlayCenter()
{
    if (m_watching && qApp)
        qApp->removeEventFilter(this);
}

// Each ancestor is tried as a host itself and then for a host among its direct children, since
// install() makes the host a child of the content.
OverlayCenter *OverlayCenter::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<const OverlayHost *>(w))
            return host->center();
        if (auto *host = w->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly))
            return host->center();
    }
    return nullptr;
}

void OverlayCenter::show(const QRectF &anchor, qreal width, bool trailing, QWidget *content)
{
    setPopup(Popup{anchor, width, trailing, content});
    watchEscape();
}

void OverlayCenter::setPopup(std::optional<Popup> popup)
{
    m_popup = std::move(popup);
    Q_EMIT popupChanged();
}

void OverlayCenter::present(QWidget *content)
{
    m_modal = content;
    Q_EMIT modalChanged();
    watchEscape();
}

void OverlayCenter::setDialog(std::optional<Dialog> dialog)
{
    m_dialog = std::move(dialog);
    Q_EMIT dialogChanged();
}

void OverlayCenter::openDialog(Dialog dialog)
{
    setDialog(std::move(dialog));
    watchEscape();
}

void OverlayCenter::dismiss()
{
    // Recorded before clearing, so only slots that were open signal, and every handler already
    // sees all three slots empty.
    const bool hadPopup = m_popup.has_value(), hadDialog = m_dialog.has_value(), hadModal = !m_modal.isNull();
    m_popup.reset();
    m_dialog.reset();
    m_modal = nullptr;
    if (hadPopup)
        Q_EMIT popupChanged();
    if (hadDialog)
        Q_EMIT dialogChanged();
    if (hadModal)
        Q_EMIT modalChanged();
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
}

void OverlayCenter::watchEscape()
{
    // Also guards the destructor's removal: without an application there is nothing to watch.
    if (m_watching || !qApp)
        return;
    qApp->installEventFilter(this);
    m_watching = true;
}

QPointF OverlayCenter::popupOrigin(const QRectF &anchor, qreal width, bool trailing, const QSizeF &hostSize)
{
    const qreal x0 = trailing ? anchor.right() - width : anchor.left();
    // Example, host 400 wide, anchor x 100–300: width 250 leading gives x0 100, capped at
    // 400−250−12 = 138, so 100. Width 390 caps at −2, below the left margin.
    const qreal x = qMin(qMax(x0, 12.0), hostSize.width() - width - 12);
    return {x, anchor.bottom() + 6};
}

QRectF OverlayCenter::frameOf(const QWidget *widget) const
{
    if (!widget)
        return {};
    // Mapped through global coordinates, so `widget` need not be inside the host.
    const QPoint topLeft = m_host->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0)));
    return QRectF(topLeft, QSizeF(widget->size()));
}

bool OverlayCenter::aimsAtOurWindow(QObject *receiver) const
{
    QWidget *ours = m_host->window();
    if (auto *w = qobject_cast<QWidget *>(receiver))
        return w->window() == ours;
    if (auto *win = qobject_cast<QWindow *>(receiver))
        return ours->windowHandle() == win;
    return false;
}

bool OverlayCenter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool escape = key->key() == Qt::Key_Escape;
    // Return counts only while a dialog is open.
    const bool confirm = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_dialog;
    if ((!escape && !confirm) || !aimsAtOurWindow(watched))
        return false;
    // A button of the overlay that has the keyboard answers Return itself: Cancel cancels.
    if (confirm && !escape) {
        if (auto *button = qobject_cast<QAbstractButton *>(watched); button && m_host->isAncestorOf(button))
            return false;
    }
    // The override arrives before the key press; accepting it keeps shortcuts from taking the key,
    // and the press then reaches the steps below.
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so no shortcut swallows it; the key press follows.
        key->accept();
        return true;
    }
    if (escape) {
        dismiss();
        return true;
    }
    // Copied first because dismiss() resets m_dialog; the action runs with the center empty, so it
    // may open a new overlay.
    const auto action = m_dialog->action;
    dismiss();
    if (action)
        action();
    return true;
}
