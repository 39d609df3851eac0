#include "app/application.h"

#include "framework/error.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"

#include <QProxyStyle>
#include <QWidget>

#include "widgets/dialogs.h"

namespace vorn {

namespace {

// Hints come up after 100 milliseconds rather than the toolkit's usual delay: the designer's grid of
// names is read through them.
class HintStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 100;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

QFont Application::uiFont()
{
    // Chinese text in a Chinese face, whichever the system has; Latin text in the same face.
    QFont font(QStringLiteral("Microsoft YaHei"), 9);
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("Droid Sans Fallback"), QFont().defaultFamily()});
    return font;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("vornbuilder"));
    setOrganizationName(QStringLiteral("vorn"));
    setStyle(new HintStyle);
    setFont(uiFont());
    installLauncherPeers();
    setPeerErrorReporter(&Application::showException);
    // A launcher's minimise button minimises the whole program, every window of it.
    setMinimizeApplicationHandler([] {
        for (QWidget *w : topLevelWidgets())
            if (w->isVisible())
                w->showMinimized();
    });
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
