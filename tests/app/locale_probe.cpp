// Starts the desktop program's application object and prints what its language settings came to, one
// "name=value" a line, for the locale tests to run under different system languages. With an argument
// ("file", "colour" or "message") it shows that dialog instead, as the program shows it, for a look on a
// display.
#include "app/application.h"
#include "widgets/dialogs.h"

#include <QColorDialog>
#include <QDate>
#include <QDir>
#include <QFileIconProvider>
#include <QLocale>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const char *show = argc > 1 ? argv[1] : nullptr;
    if (!show)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    vorn::Application app(argc, argv);
    if (show) {
        if (std::strcmp(show, "file") == 0)
            vorn::dialogs::openFileName(nullptr, QStringLiteral("打开"), QDir::homePath(),
                                        QStringLiteral("登陆器皮肤文件 (*.vornskin);;所有文件 (*)"));
        else if (std::strcmp(show, "colour") == 0)
            QColorDialog::getColor(Qt::red, nullptr, QStringLiteral("颜色"));
        else
            vorn::dialogs::question(nullptr, QStringLiteral("确定退出配置器吗？"),
                                    vorn::dialogs::YesButton | vorn::dialogs::NoButton | vorn::dialogs::CancelButton);
        return 0;
    }
    const QDate date(2026, 3, 1);
    const QString lines[] = {
        QStringLiteral("default=") + QLocale().name(),
        QStringLiteral("system=") + QLocale::system().name(),
        QStringLiteral("systemDate=") + QLocale::system().toString(date, QLocale::LongFormat),
        QStringLiteral("qtText=") + QCoreApplication::translate("QFileDialog", "Look in:"),
        QStringLiteral("folderKind=") + QFileIconProvider().type(QFileInfo(QDir::tempPath())),
        QStringLiteral("LC_ALL=") + qEnvironmentVariable("LC_ALL", QStringLiteral("(unset)")),
        QStringLiteral("LANG=") + qEnvironmentVariable("LANG", QStringLiteral("(unset)")),
    };
    for (const QString &line : lines)
        std::printf("%s\n", line.toUtf8().constData());
    return 0;
}
