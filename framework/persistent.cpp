/*
 * Implements the base of reflected objects: the root class description, copying between objects by
 * published name, change reporting and property access by name. assign walks the source's
 * published properties and then its defined properties, and matches each one in this class by
 * name. get and set go through the property descriptors.
 */
#include "framework/persistent.h"

#include "framework/component.h"

namespace vorn {

const ClassInfo &Persistent::staticClassInfo()
{
    static const ClassInfo ci = [] {
        ClassInfo c;
        c.name = QStringLiteral("TPersistent");
        c.finalize();
        return c;
    }();
    return ci;
}

void Persistent::assign(const Persistent &source)
{
    const ClassInfo &mine = classInfo();
    for (const PropInfo *sp : source.classInfo().properties()) {
        const PropInfo *p = mine.findProperty(sp->name);
        // Copy what a stream would carry: the name and values taken from elsewhere stay.
        if (!p || p->type != sp->type || !sp->isStored(source))
            continue;
        const Value v = sp->get(source);
        // A component reference is copied as the pointer when writable. An owned object is copied
        // into this object's own instance through assign, and skipped when either side is null or
        // both are the same object.
        if (p->type->kind == TypeKind::Class) {
            Persistent *from = v.toObject();
            Persistent *to = p->get(*this).toObject();
            const bool isReference =
                p->type->classInfo && p->type->classInfo->inheritsFrom(&Component::staticClassInfo());
            if (isReference) {
                if (!p->isReadOnly())
                    p->set(*this, v);
            } else if (from && to && to != from) {
                to->assign(*from);
            }
            continue;
        }
        if (!p->isReadOnly())
            p->set(*this, v);
    }
    for (const DefinedProperty *sd : source.classInfo().definedProperties()) {
        const DefinedProperty *d = mine.findDefined(sd->name);
        if (!d)
            continue;
        if (d->kind != sd->kind)
            continue;
        // Defined properties travel in their streamed form. A source without data gives 0 or empty
        // bytes, which clears the target.
        if (d->kind == DefinedProperty::StringList)
            d->readList(*this, sd->writeList(source));
        else if (d->kind == DefinedProperty::Integer)
            d->readInt(*this, sd->hasData(source) ? sd->writeInt(source) : 0);
        else
            d->read(*this, sd->hasData(source) ? sd->write(source) : QByteArray(), nullptr);
    }
}

void Persistent::changed(const QString &)
{
    if (onChange)
        onChange();
}

Value Persistent::property(const QString &name) const
{
    const PropInfo *p = classInfo().findProperty(name);
    return p ? p->get(*this) : Value();
}

bool Persistent::setProperty(const QString &name, const Value &value)
{
    const PropInfo *p = classInfo().findProperty(name);
    if (!p || p->isReadOnly())
        return false;
    p->set(*this, value);
    return true;
}

} // namespace vorn
