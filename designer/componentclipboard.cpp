#include "designer/componentclipboard.h"

#include "framework/error.h"
#include "framework/textform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

namespace vorn {

namespace {
// Text that starts like a component block, after white space, in any letter case.
bool looksLikeComponents(const QString &text)
{
    static const QRegularExpression start(QStringLiteral("^\\s*(object|inline)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return start.match(text).hasMatch();
}
} // namespace

QString componentListToText(const QByteArray &list)
{
    return streamListToText(list);
}

QByteArray textToComponentList(const QString &text)
{
    return textToStreamList(text);
}

void putComponentsOnClipboard(const QByteArray &list)
{
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kComponentListMime), list);
    try {
        mime->setText(componentListToText(list));
    } catch (const Error &) {
        // The list is ours and converts; should it not, the private format alone still pastes.
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool clipboardHasComponents()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    return mime->hasFormat(QString::fromLatin1(kComponentListMime)) ||
           mime->hasFormat(QString::fromLatin1(kComponentMime)) ||
           (mime->hasText() && looksLikeComponents(mime->text()));
}

QByteArray componentsFromClipboard()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return {};
    for (const char *format : {kComponentListMime, kComponentMime})
        if (mime->hasFormat(QString::fromLatin1(format)))
            return mime->data(QString::fromLatin1(format));
    if (mime->hasText() && looksLikeComponents(mime->text()))
        return textToComponentList(mime->text());
    return {};
}

} // namespace vorn
