#include "app/application.h"

#include "framework/error.h"

#include "app/dialogs.h"

namespace vorn {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("vornbuilder"));
    setOrganizationName(QStringLiteral("vorn"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error &e) {
        showException(e.message());
    } catch (const std::exception &e) {
        showException(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void Application::showException(const QString &message)
{
    dialogs::error(activeWindow(), message);
}

} // namespace vorn
