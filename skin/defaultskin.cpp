#include "skin/defaultskin.h"

#include "framework/componentstream.h"
#include "framework/error.h"
#include "skin/launcherclasses.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <QFile>

namespace vorn {

QByteArray defaultSkinStream()
{
    QFile file(QStringLiteral(":/FILE_SKIN"));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("the program carries no default skin"));
    return file.readAll();
}

// The resource holds the plain stream so that it follows whatever skin password is in force.
QByteArray defaultSkinBytes()
{
    return encodeSkinLayers(defaultSkinStream());
}

std::unique_ptr<TuForm> defaultSkinForm()
{
    registerLauncherClasses();
    auto form = newLauncherForm();
    readComponentStream(defaultSkinStream(), *form);
    return form;
}

} // namespace vorn
