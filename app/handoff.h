#pragma once
// What a second start of the program hands to the running one: the path named on its command line, as
// bytes in the system ANSI code page followed by one zero byte, under the tag 16888.
#include "platform/singleinstance.h"

#include <QString>

#include <optional>

namespace vorn {

constexpr quint64 kHandOffTag = 16888;
// The lock and socket name: one running program per user.
inline QString instanceName()
{
    return QStringLiteral("VornProjectBuilder_OstraVorn");
}

// The data for `argument`: only when it names an existing file whose extension is one of the three
// document extensions (exactly as written). The path is made absolute, as the running program has its own
// current folder. Characters the ANSI code page lacks become '?'.
std::optional<SingleInstance::Data> handOffData(const QString &argument);

// The path in received data: empty unless the tag is 16888. The text ends at the first zero byte (or with
// the data).
QString handOffPath(quint64 tag, const QByteArray &bytes);

} // namespace vorn
