#include "app/chineselocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace vorn {

namespace {

// Texts of Qt's dialogs that Qt's Chinese translation leaves in English: the kinds the file dialog gives
// folders and drives.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        struct Text {
            const char *context, *source, *chinese;
        };
        static const Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", "文件夹"},
            {"QAbstractFileIconProvider", "File Folder", "文件夹"},
            {"QAbstractFileIconProvider", "Drive", "驱动器"},
        };
        for (const Text &t : texts)
            if (context && source && std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0)
                return QString::fromUtf8(t.chinese);
        return {};
    }
};

} // namespace

void useChineseLocale()
{
    // The file dialog dates its files through QLocale::system(), which Qt takes from LC_ALL, LC_TIME or
    // LANG at its first use and keeps. Taken under a Chinese LC_ALL that is then put back, it is Chinese
    // for Qt, while the C library and the programs the desktop program starts keep the user's settings.
    const bool wasSet = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray previous = qgetenv("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    (void)QLocale::system();
    if (wasSet)
        qputenv("LC_ALL", previous);
    else
        qunsetenv("LC_ALL");
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

bool installChineseQtTexts(QCoreApplication *app)
{
    QCoreApplication::installTranslator(new MissingQtTexts(app));
    auto *translator = new QTranslator(app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace vorn
