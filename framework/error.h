#pragma once
// The exception of expected failures that carry a message for the user (damaged files, bad values).
#include <QString>
#include <stdexcept>

namespace vorn {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vorn
