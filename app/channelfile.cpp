/*
 * Keeps the operator's chosen channel file in the program's settings under one key and reads the
 * channel options with that file searched first. readDesktopChannel catches a read failure into
 * DesktopChannel::error rather than letting it escape. originText turns the result into the
 * operator's text.
 */
#include "app/channelfile.h"

#include "framework/error.h"

#include <QDir>
#include <QSettings>

namespace vorn {

namespace {
const QString kChosenKey = QStringLiteral("build/channelFile");
} // namespace

QString chosenChannelFile()
{
    return QSettings().value(kChosenKey).toString();
}

void setChosenChannelFile(const QString &path)
{
    QSettings settings;
    // An empty path removes the key, so chosenChannelFile returns an empty string again.
    if (path.isEmpty())
        settings.remove(kChosenKey);
    else
        settings.setValue(kChosenKey, path);
}

QString DesktopChannel::originText() const
{
    // Checked in order: a read error, options found, a file without options, then no file at all.
    if (!error.isEmpty())
        return QStringLiteral("渠道文件有误：%1").arg(error);
    if (lookup.options)
        return QStringLiteral("渠道文件：%1").arg(QDir::toNativeSeparators(lookup.path));
    if (lookup.found())
        return QStringLiteral("渠道文件 %1 中没有渠道信息。").arg(QDir::toNativeSeparators(lookup.path));
    QStringList places;
    for (const QString &place : lookup.searched)
        places << QDir::toNativeSeparators(place);
    return QStringLiteral("未找到渠道文件 opt.txt，查找过：\n%1").arg(places.join(u'\n'));
}

DesktopChannel readDesktopChannel(const QStringList &places)
{
    QStringList all = places.isEmpty() ? channelOptionsSearchPaths() : places;
    if (const QString chosen = chosenChannelFile(); !chosen.isEmpty()) {
        // Removing the chosen file before prepending it searches it first and only once: places a,
        // chosen, b become chosen, a, b.
        all.removeAll(chosen);
        all.prepend(chosen);
    }
    DesktopChannel channel;
    try {
        channel.lookup = lookUpChannelOptions(all);
    } catch (const Error &e) {
        channel.error = e.message(); // names the file
    }
    return channel;
}

} // namespace vorn
