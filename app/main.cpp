// vornbuilder: the desktop program.
#include "app/application.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    vorn::Application app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("登陆器配置器"));
    auto *label = new QLabel(QStringLiteral("登陆器配置器"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
