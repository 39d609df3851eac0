#pragma once
// The value of one published property, as the reflection layer hands it around: ordinals (integers,
// characters, enumerations, sets, Boolean) as int64, floats as double, strings and event names as text,
// objects and component references as a pointer.
#include <QString>
#include <cstdint>
#include <variant>

namespace vorn {

class Persistent;

class Value {
public:
    Value() = default;
    Value(std::int64_t v) : m_v(v) {}
    Value(int v) : m_v(std::int64_t(v)) {}
    Value(bool v) : m_v(std::int64_t(v ? 1 : 0)) {}
    Value(double v) : m_v(v) {}
    Value(const QString &v) : m_v(v) {}
    Value(const char *v) : m_v(QString::fromUtf8(v)) {}
    Value(Persistent *v) : m_v(v) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isOrdinal() const { return std::holds_alternative<std::int64_t>(m_v); }
    bool isFloat() const { return std::holds_alternative<double>(m_v); }
    bool isString() const { return std::holds_alternative<QString>(m_v); }
    bool isObject() const { return std::holds_alternative<Persistent *>(m_v); }

    std::int64_t toInt() const { return isOrdinal() ? std::get<std::int64_t>(m_v) : 0; }
    double toDouble() const
    {
        return isFloat() ? std::get<double>(m_v) : isOrdinal() ? double(std::get<std::int64_t>(m_v)) : 0.0;
    }
    QString toString() const { return isString() ? std::get<QString>(m_v) : QString(); }
    Persistent *toObject() const { return isObject() ? std::get<Persistent *>(m_v) : nullptr; }

    bool operator==(const Value &o) const { return m_v == o.m_v; }

private:
    std::variant<std::monostate, std::int64_t, double, QString, Persistent *> m_v;
};

} // namespace vorn
