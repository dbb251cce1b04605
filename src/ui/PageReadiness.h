#pragma once

#include <QObject>
#include <functional>

class QWidget;

// A page that works out what it shows off the main thread says so while it does, and the
// dashboard brings it on screen once it is ready: complete, rather than filled in late.
class PageReadiness : public QObject
{
    Q_OBJECT
public:
    static void setPreparing(QWidget *page, bool preparing);
    static bool isPreparing(const QWidget *page);
    // Runs `then` once `page` is ready, at once when it is, as long as `context` lives.
    static void whenReady(QWidget *page, QObject *context, std::function<void()> then);

    // From this many incidents on, a pass over them takes longer than a frame: pages make it on
    // another thread. Tests lower it, so that a few incidents take the same road.
    static qsizetype workElsewhereFrom();
    static void setWorkElsewhereFrom(qsizetype incidents);

Q_SIGNALS:
    void ready();

private:
    using QObject::QObject;
    static PageReadiness *of(const QWidget *page);
    bool m_preparing = false;
};
