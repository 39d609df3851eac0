/*
 * Packs a document path for the already running instance and unpacks it there. Both directions
 * catch an Error from the code page conversion and give no data or an empty path instead of
 * throwing.
 */
#include "app/handoff.h"

#include "app/documenthost.h"
#include "framework/error.h"
#include "platform/ansicodepage.h"

#include <QFileInfo>

namespace vorn {

std::optional<SingleInstance::Data> handOffData(const QString &argument)
{
    if (argument.isEmpty() || documentTypeOf(argument) == DocumentType::Other)
        return std::nullopt;
    const QFileInfo file(argument);
    if (!file.isFile())
        return std::nullopt;
    try {
        QByteArray bytes = ansi::fromUnicode(file.absoluteFilePath());
        bytes.append('\0');
        // The size counts the appended zero byte, so a path whose bytes alone fill kMaxData
        // exactly is refused.
        if (bytes.size() > qsizetype(SingleInstance::kMaxData))
            return std::nullopt;
        return SingleInstance::Data{kHandOffTag, bytes};
    } catch (const Error &) {
        return std::nullopt; // no usable code page: nothing can be handed over
    }
}

QString handOffPath(quint64 tag, const QByteArray &bytes)
{
    if (tag != kHandOffTag)
        return {};
    const qsizetype end = bytes.indexOf('\0');
    try {
        return ansi::toUnicode(end < 0 ? bytes : bytes.left(end));
    } catch (const Error &) {
        return {};
    }
}

} // namespace vorn
