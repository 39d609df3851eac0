#include "designer/collectioncommand.h"

#include "framework/collection.h"
#include "framework/propertyaccess.h"
#include "skin/launcherform.h"

namespace vorn {

namespace {

bool isReferenceProp(const PropInfo &p)
{
    return p.type->kind == TypeKind::Class && p.type->classInfo &&
           p.type->classInfo->inheritsFrom(&Component::staticClassInfo());
}

void snapshotItem(const Persistent &obj, const QString &prefix, PropertySnapshot &out, int depth)
{
    for (const PropInfo *p : obj.classInfo().properties()) {
        const QString path = prefix + p->name;
        if (p->type->kind == TypeKind::Class) {
            if (isReferenceProp(*p)) {
                if (!p->isReadOnly())
                    out.push_back({path, valueToText(*p->type, p->get(obj))}); // by name, as elsewhere
            } else if (Persistent *sub = p->get(obj).toObject(); sub && depth < 4 && !dynamic_cast<Collection *>(sub)) {
                snapshotItem(*sub, path + u'.', out, depth + 1);
            }
            continue;
        }
        if (!p->isReadOnly())
            out.push_back({path, p->get(obj)});
    }
}

void restoreItem(Persistent &item, const PropertySnapshot &values, const Component *root)
{
    for (const auto &[path, v] : values) {
        const PropertyRef ref = resolveProperty(item, path);
        if (isReferenceProp(*ref.prop)) {
            if (valueToText(*ref.prop->type, ref.prop->get(*ref.object)) != v.toString())
                writeProperty(item, path, valueFromText(*ref.prop->type, v.toString(), root));
        } else if (!(ref.prop->get(*ref.object) == v)) {
            writeProperty(item, path, v);
        }
    }
}

} // namespace

CollectionSnapshot snapshotCollection(const Collection &collection)
{
    CollectionSnapshot out;
    out.reserve(size_t(collection.count()));
    for (int i = 0; i < collection.count(); ++i) {
        PropertySnapshot item;
        snapshotItem(*collection.item(i), QString(), item, 0);
        out.push_back(std::move(item));
    }
    return out;
}

void restoreCollection(Collection &collection, const CollectionSnapshot &snapshot, const Component *root)
{
    const int want = int(snapshot.size());
    while (collection.count() > want)
        collection.remove(collection.count() - 1);
    while (collection.count() < want)
        collection.add();
    for (int i = 0; i < want; ++i)
        restoreItem(*collection.item(i), snapshot[size_t(i)], root);
}

CollectionCommand::CollectionCommand(SkinDocument &doc, const QString &text, int owner, const QString &path,
                                     CollectionSnapshot before, CollectionSnapshot after, int mergeKey)
    : DocumentCommand(doc, text), m_owner(owner), m_path(path), m_before(std::move(before)), m_after(std::move(after)),
      m_mergeKey(mergeKey)
{
}

void CollectionCommand::apply(bool forward)
{
    Component *owner = m_doc.resolve(m_owner);
    if (!owner)
        return;
    auto *collection = dynamic_cast<Collection *>(readProperty(*owner, m_path).toObject());
    if (!collection)
        return;
    restoreCollection(*collection, forward ? m_after : m_before, m_doc.form());
    announce();
}

void CollectionCommand::announce()
{
    if (Component *owner = m_doc.resolve(m_owner))
        m_doc.emitChange({ChangeEvent::PropertyChanged, owner, m_path, {}, {}});
}

bool CollectionCommand::mergeWith(const QUndoCommand *other)
{
    const auto *o = static_cast<const CollectionCommand *>(other);
    if (o->m_owner != m_owner || o->m_path != m_path || o->m_mergeKey != m_mergeKey ||
        o->m_before.size() != m_after.size())
        return false;
    m_after = o->m_after;
    return true;
}

} // namespace vorn
