#include "app/application.h"

#include "app/chineselocale.h"

#include "framework/error.h"
#include "framework/fontsubstitutes.h"
#include "skin/launcherform.h"
#include "skin/peers/peerbase.h"

#include <QImageReader>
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
    // The face of a Chinese Windows desktop, or its look-alike; Latin text in the same face.
    QFont font = drawingFont(QStringLiteral("微软雅黑"));
    font.setFamilies(font.families() << QStringLiteral("WenQuanYi Micro Hei") << QStringLiteral("Droid Sans Fallback")
                                     << QFont().defaultFamily());
    font.setPointSize(9);
    return font;
}

// The locale is made Chinese before the application object reads the system's; Qt's own dialogs (files,
// colours, questions) then speak Chinese with the rest of the program.
Application::Application(int &argc, char **argv) : QApplication((useChineseLocale(), argc), argv)
{
    setApplicationName(QStringLiteral("vornbuilder"));
    setOrganizationName(QStringLiteral("vorn"));
    // The program's title ("Ostra引擎版本管理系统") is the name of its desktop entry, which the desktop shows
    // for the program in its task switcher and menus. It is deliberately not the application display name:
    // Qt would append that to the caption of every window on Linux.
    setDesktopFileName(QStringLiteral("vornbuilder"));
    setStyle(new HintStyle);
    // The first window needs the image format plugins before it shows (the standard icons of its bars and
    // tabs are pictures): asking for the readable formats loads all of them, on a thread of their own
    // while the window is built. The loaded plugins serve every thread.
    m_imagePlugins = std::thread([] { QImageReader::supportedImageFormats(); });
    installChineseQtTexts(this);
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

Application::~Application()
{
    m_imagePlugins.join();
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
