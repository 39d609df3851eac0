/*
 * Strips control characters and the listed punctuation from a line edit's text and moves the
 * cursor back by the number of characters removed before it, so every input comes out Acceptable.
 */
#include "listeditor/filenamevalidator.h"

namespace vorn {

bool FileNameValidator::isForbidden(QChar c)
{
    return c.unicode() < 0x20 || QStringView(u"\"*/:<>?\\|").contains(c);
}

QString FileNameValidator::cleaned(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isForbidden(c))
            out.append(c);
    return out;
}

QValidator::State FileNameValidator::validate(QString &input, int &pos) const
{
    int removedBeforeCursor = 0;
    // For example, input "a:b|c" with pos 4 counts 2 characters removed before the cursor, giving
    // "abc" and pos 2.
    for (int i = 0; i < input.size() && i < pos; ++i)
        if (isForbidden(input[i]))
            ++removedBeforeCursor;
    const QString clean = cleaned(input);
    if (clean.size() != input.size()) {
        input = clean;
        pos = std::max(0, pos - removedBeforeCursor);
    }
    return Acceptable;
}

} // namespace vorn
