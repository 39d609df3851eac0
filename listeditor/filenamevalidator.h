#pragma once
// Keeps a line edit free of characters that a Windows file name cannot hold (U+0000 to U+001F and
// " * / : < > ? \ |). Every input passes through it, pasted text included: such characters are dropped
// and the rest is kept, while editing keys such as Backspace work as usual.
#include <QValidator>

namespace vorn {

class FileNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;

    static bool isForbidden(QChar c);
    static QString cleaned(const QString &text);
};

} // namespace vorn
