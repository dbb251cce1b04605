#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Tells when an XEmbed tray comes up: its manager takes the _NET_SYSTEM_TRAY_S<screen> selection
// and announces it with a MANAGER message to the root window, which Qt's X11 connection hears
// (Qt listens for it to move its own tray icons there). Without X11 nothing ever comes.
class XEmbedTrayWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit XEmbedTrayWatch(QObject *parent = nullptr);
    ~XEmbedTrayWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // Once Qt has handled the announcement too, so its icon is on its way there.
    void trayStarted();

private:
    quint32 m_manager = 0;   // the MANAGER atom; 0 off X11
    quint32 m_selection = 0; // the tray selection of the root window's screen
};
