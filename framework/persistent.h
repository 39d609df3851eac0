#pragma once
// Base of everything that has published properties.
#include "framework/classinfo.h"

#include <functional>

namespace vorn {

// Declares the class information accessors of a reflected class.
#define VORN_CLASS                                                                                                     \
public:                                                                                                                \
    static const ::vorn::ClassInfo &staticClassInfo();                                                                 \
    const ::vorn::ClassInfo &classInfo() const override                                                                \
    {                                                                                                                  \
        return staticClassInfo();                                                                                      \
    }                                                                                                                  \
                                                                                                                       \
private:

class Persistent {
public:
    virtual ~Persistent() = default;
    static const ClassInfo &staticClassInfo();
    virtual const ClassInfo &classInfo() const { return staticClassInfo(); }
    QString className() const { return classInfo().name; }
    bool inheritsFrom(const ClassInfo &cls) const { return classInfo().inheritsFrom(&cls); }

    // Copies every stored, writable published property of `source` that this class also publishes; owned
    // objects are copied through their own assign, component references are copied as references.
    virtual void assign(const Persistent &source);

    // Called after a published property changed its value. Objects held by another object (fonts,
    // margins, pictures) report through onChange to their holder.
    virtual void changed(const QString &propertyName);
    std::function<void()> onChange;

    // A stream is about to give properties of `owned`, an object this one holds (its font): the stream
    // describes that object whole, so what it leaves out is at its declared default (the reader resets
    // those after this call). A control ends taking its parent's font here.
    virtual void ownedObjectStreamed(Persistent &owned) { (void)owned; }

    // Reads and writes one property through its descriptor; set() also reports the change.
    Value property(const QString &name) const;
    bool setProperty(const QString &name, const Value &value);

protected:
    Persistent() = default;
    Persistent(const Persistent &) = delete;
    Persistent &operator=(const Persistent &) = delete;
};

} // namespace vorn
