// A text field in a window of its own, as the editor a user types in: prints "active" when its
// window gets the keyboard and "inactive" when it loses it, one line each, at once.
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <cstdio>

namespace {

class Report : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
            std::printf("%s\n", event->type() == QEvent::WindowActivate ? "active" : "inactive");
            std::fflush(stdout);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit editor;
    editor.setWindowTitle(QStringLiteral("focus-probe"));
    editor.resize(420, 60);
    Report report;
    editor.installEventFilter(&report);
    editor.show();
    return QApplication::exec();
}
