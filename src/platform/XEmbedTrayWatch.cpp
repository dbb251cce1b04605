/*
 * Watches Qt's XCB events for the client message with which a tray manager announces the
 * _NET_SYSTEM_TRAY_S<n> selection of this screen, and then emits trayStarted. The constructor
 * finds the screen number of the connection's root window and looks up both atoms. The filter is
 * installed only when both exist, and the destructor removes it again.
 */
#include "platform/XEmbedTrayWatch.h"

#include "platform/X11Connection.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>

XEmbedTrayWatch::XEmbedTrayWatch(QObject *parent) : QObject(parent)
{
    const std::optional<X11Connection> x11 = X11Connection::fromApplication();
    if (!x11)
        return;
    // The selection is named after the screen whose root window we use.
    int screen = 0;
    // The number counts screens up to the one whose root matches: with our root second, the name
    // is _NET_SYSTEM_TRAY_S1.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(x11->connection)); it.rem;
         xcb_screen_next(&it), ++screen)
        if (it.data->root == x11->root)
            break;
    m_manager = x11->atom("MANAGER");
    m_selection = x11->atom(("_NET_SYSTEM_TRAY_S" + QByteArray::number(screen)).constData());
    if (m_manager != XCB_ATOM_NONE && m_selection != XCB_ATOM_NONE)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

XEmbedTrayWatch::~XEmbedTrayWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XEmbedTrayWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event sent by another client, as the announcement is; masking it
    // compares the bare type.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    // data32[1] names the selection a manager took (a clipboard manager announces itself too).
    if (client->type == m_manager && client->format == 32 && client->data.data32[1] == m_selection)
        QTimer::singleShot(0, this, &XEmbedTrayWatch::trayStarted);
    return false;
}
