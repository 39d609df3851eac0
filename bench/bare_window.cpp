// The floor the desktop program's start is compared with: a bare Qt widget window, shown and ended the same
// way (VORN_QUIT_WHEN_SHOWN: the event loop ends once the window has painted for the first time).
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class QuitOnFirstPaint : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QCoreApplication::exit(0);
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(1400, 900);
    QuitOnFirstPaint quitWhenShown;
    if (qEnvironmentVariableIsSet("VORN_QUIT_WHEN_SHOWN"))
        window.installEventFilter(&quitWhenShown);
    window.show();
    return app.exec();
}
