#pragma once
// Helpers to declare the published properties of a class in a few lines: fields, accessor pairs, owned
// objects and shared descriptors. Every setter made here reports the change through Persistent::changed.
#include "framework/persistent.h"

#include <QChar>
#include <memory>
#include <type_traits>

namespace vorn {

template <class T> Value toValue(const T &v)
{
    if constexpr (std::is_same_v<T, bool>)
        return Value(v);
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
        return Value(std::int64_t(v));
    else if constexpr (std::is_floating_point_v<T>)
        return Value(double(v));
    else if constexpr (std::is_same_v<T, QString>)
        return Value(v);
    else if constexpr (std::is_same_v<T, QChar>)
        return Value(std::int64_t(v.unicode()));
    else if constexpr (std::is_pointer_v<T>)
        return Value(static_cast<Persistent *>(const_cast<std::remove_const_t<std::remove_pointer_t<T>> *>(v)));
    else
        static_assert(sizeof(T) == 0, "unsupported property type");
}

template <class T> T fromValue(const Value &v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v.toInt() != 0;
    else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
        return T(v.toInt());
    else if constexpr (std::is_floating_point_v<T>)
        return T(v.toDouble());
    else if constexpr (std::is_same_v<T, QString>)
        return v.toString();
    else if constexpr (std::is_same_v<T, QChar>)
        return QChar(char16_t(v.toInt()));
    else if constexpr (std::is_pointer_v<T>)
        return dynamic_cast<T>(v.toObject());
    else
        static_assert(sizeof(T) == 0, "unsupported property type");
}

namespace detail {
inline PropInfo baseProp(const char *name, const TypeInfo *type, std::optional<Value> def)
{
    PropInfo p;
    p.name = QString::fromLatin1(name);
    p.type = type;
    p.defaultValue = std::move(def);
    return p;
}
} // namespace detail

// A property stored in a data member of C (or of a base of C); the setter assigns and reports the change.
template <class C, class T, class B>
PropInfo fieldProp(const char *name, const TypeInfo *type, T B::*member, std::optional<Value> def = {})
{
    static_assert(std::is_base_of_v<B, C>);
    PropInfo p = detail::baseProp(name, type, std::move(def));
    p.get = [member](const Persistent &o) { return toValue<T>(static_cast<const C &>(o).*member); };
    const QString n = p.name;
    p.set = [member, n](Persistent &o, const Value &v) {
        T nv = fromValue<T>(v);
        C &c = static_cast<C &>(o);
        if (!(c.*member == nv)) {
            c.*member = nv;
            c.changed(n);
        }
    };
    return p;
}

// A property read and written through member functions of C; the setter reports the change itself.
template <class C, class G, class S>
PropInfo accessorProp(const char *name, const TypeInfo *type, G getter, S setter, std::optional<Value> def = {})
{
    using T = std::decay_t<std::invoke_result_t<G, const C &>>;
    PropInfo p = detail::baseProp(name, type, std::move(def));
    p.get = [getter](const Persistent &o) { return toValue<T>(std::invoke(getter, static_cast<const C &>(o))); };
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
        p.set = [setter](Persistent &o, const Value &v) { std::invoke(setter, static_cast<C &>(o), fromValue<T>(v)); };
    return p;
}

// An owned object (font, margins, picture, collection) reached through a getter of C; written with a
// dotted prefix and set by assignment.
template <class C, class G> PropInfo objectProp(const char *name, const TypeInfo *type, G getter)
{
    PropInfo p = detail::baseProp(name, type, std::nullopt);
    p.get = [getter](const Persistent &o) {
        return Value(static_cast<Persistent *>(std::invoke(getter, static_cast<const C &>(o))));
    };
    p.set = [getter](Persistent &o, const Value &v) {
        Persistent *dst = std::invoke(getter, static_cast<const C &>(o));
        if (Persistent *src = v.toObject(); src && dst && src != dst)
            dst->assign(*src);
    };
    return p;
}

// An event: the name of its handler, written only when assigned.
template <class C> PropInfo eventProp(const char *name, const TypeInfo *type)
{
    PropInfo p = detail::baseProp(name, type, Value(QString()));
    const QString n = p.name;
    p.get = [n](const Persistent &o) { return Value(static_cast<const C &>(o).eventHandler(n)); };
    p.set = [n](Persistent &o, const Value &v) { static_cast<C &>(o).setEventHandler(n, v.toString()); };
    return p;
}

template <class C> class ClassBuilder {
public:
    ClassBuilder(const char *name, const ClassInfo *parent)
    {
        m_ci.name = QString::fromLatin1(name);
        m_ci.parent = parent;
    }

    // Instances can be created by class name (stream reader, designer palette).
    ClassBuilder &creatable()
    {
        m_ci.create = [](Component *owner) -> Persistent * { return new C(owner); };
        return *this;
    }

    template <class T, class B>
    ClassBuilder &field(const char *name, const TypeInfo *type, T B::*member, std::optional<Value> def = {})
    {
        return add(fieldProp<C>(name, type, member, std::move(def)));
    }

    template <class G, class S>
    ClassBuilder &prop(const char *name, const TypeInfo *type, G getter, S setter, std::optional<Value> def = {})
    {
        return add(accessorProp<C>(name, type, getter, setter, std::move(def)));
    }

    template <class G> ClassBuilder &object(const char *name, const TypeInfo *type, G getter)
    {
        return add(objectProp<C>(name, type, getter));
    }

    ClassBuilder &event(const char *name, const TypeInfo *type) { return add(eventProp<C>(name, type)); }

    // A descriptor shared by several classes (for example the common control properties).
    ClassBuilder &add(PropInfo p)
    {
        m_ci.ownProperties.push_back(std::move(p));
        return *this;
    }

    // Modify the descriptor added last.
    ClassBuilder &stored(std::function<bool(const C &)> pred)
    {
        m_ci.ownProperties.back().stored = [pred](const Persistent &o) { return pred(static_cast<const C &>(o)); };
        return *this;
    }
    ClassBuilder &notStored()
    {
        m_ci.ownProperties.back().stored = [](const Persistent &) { return false; };
        return *this;
    }
    ClassBuilder &defaultValue(std::optional<Value> v)
    {
        m_ci.ownProperties.back().defaultValue = std::move(v);
        return *this;
    }

    ClassBuilder &defined(DefinedProperty d)
    {
        m_ci.ownDefined.push_back(std::move(d));
        return *this;
    }

    ClassInfo build()
    {
        m_ci.finalize();
        return std::move(m_ci);
    }

private:
    ClassInfo m_ci;
};

} // namespace vorn
