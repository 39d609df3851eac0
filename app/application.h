#pragma once
// The desktop program's application object: an exception that escapes an event handler is shown in one
// error dialog and the program keeps running.
#include <QApplication>
#include <QFont>

#include <thread>

namespace vorn {

class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    ~Application() override;
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an unexpected failure; the default shows a message box with the caption "错误".
    static void showException(const QString &message);

    // The face of the program's windows: 9 points of a Chinese font the system has.
    static QFont uiFont();

private:
    std::thread m_imagePlugins;
};

} // namespace vorn
