#pragma once

#include <QObject>
#include <QStringList>

namespace TestSupport {

// What a screen reader reads out unasked while the log lives: the notices that show (widgets with
// the notification role), by their accessible names at the moment they show, in order. Qt tells
// AT-SPI of a widget in the same step that shows it, and a screen reader reads a notice that shows
// whatever has the keyboard.
class NoticeLog : public QObject
{
public:
    NoticeLog();
    ~NoticeLog() override;

    QStringList said() const { return m_said; }
    void clear() { m_said.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList m_said;
};

} // namespace TestSupport
