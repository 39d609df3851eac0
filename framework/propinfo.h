#pragma once
// A published property: its name, type and accessors. The streaming code, the text form and the inspector
// reach every property through these descriptors only.
#include "framework/typeinfo.h"
#include "framework/value.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

namespace vorn {

class Persistent;

struct PropInfo {
    QString name;
    const TypeInfo *type = nullptr;
    std::function<Value(const Persistent &)> get;
    std::function<void(Persistent &, const Value &)> set; // empty for read-only properties
    std::function<bool(const Persistent &)> stored;       // empty: always stored
    std::optional<Value> defaultValue;                    // none: always written
    std::optional<int> index;                             // index specifier passed to shared accessors

    bool isReadOnly() const { return !set; }
    bool isStored(const Persistent &obj) const { return !stored || stored(obj); }
    // True when the current value equals the declared default (never true without a default).
    bool hasDefaultValue(const Persistent &obj) const { return defaultValue && get(obj) == *defaultValue; }
};

// Data a class streams outside its published properties: the bytes of a picture ("Picture.Data", a binary
// value), the lines of a string list ("Items.Strings", a list of strings) or a number the inspector does not
// show (where a non-visual component sits on the designed form).
struct DefinedProperty {
    enum Kind { Binary, StringList, Integer };
    QString name;
    Kind kind = Binary;
    std::function<bool(const Persistent &)> hasData;
    std::function<QByteArray(const Persistent &)> write;
    // Returns false with a message when the bytes are not acceptable; the object is then left unchanged.
    // Empty bytes clear the data. The bytes are handed over, so a picture keeps them without a copy.
    std::function<bool(Persistent &, QByteArray, QString *error)> read;
    std::function<QStringList(const Persistent &)> writeList;
    std::function<void(Persistent &, const QStringList &)> readList;
    std::function<std::int64_t(const Persistent &)> writeInt;
    std::function<void(Persistent &, std::int64_t)> readInt;
};

} // namespace vorn
