#pragma once

#include <QWidget>

class QTimer;

// A window's one live message for screen readers: an empty notice, shown for a few seconds with
// the message as its name each time something is to be read out. A notice that shows is read out
// whatever has the keyboard. Draws nothing and takes no input.
class Announcer : public QWidget
{
    Q_OBJECT
public:
    // The announcer of the window that holds `widget`, made on first use.
    static Announcer *of(QWidget *widget);

    // A screen reader asks for the name when it comes to the notice: a message said before the last
    // one was read replaces it.
    void say(const QString &message);

private:
    // How long a message stays to be found after it was read out.
    static constexpr int shownMs = 5000;

    explicit Announcer(QWidget *window);

    QTimer *m_hide;
};
