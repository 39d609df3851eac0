/*
 * Undo-stack commands that change a skin document and report each change to its views through
 * emitChange. Every command keeps its targets as integer handles from the document's locate and
 * resolves them again on each apply, skipping handles that no longer resolve. DocumentCommand runs
 * the QUndoCommand protocol: the first redo, or an earlier prepare, does the work through
 * firstRedo; each later redo or undo replays it through apply and restores the selection saved for
 * that side. Property, item and bounds commands keep before and after snapshots and can merge a
 * following edit of the same targets. Insert and delete commands rebuild components from a written
 * component list.
 */
#include "designer/editcommands.h"

#include "framework/collection.h"
#include "framework/componentstream.h"
#include "framework/control.h"
#include "framework/propertyaccess.h"
#include "skin/launcherform.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace vorn {

namespace {

// A class-typed property whose class derives from Component points at another component. Snapshots
// hold it as text and never descend into it.
bool isReferenceProp(const PropInfo &p)
{
    return p.type->kind == TypeKind::Class && p.type->classInfo &&
           p.type->classInfo->inheritsFrom(&Component::staticClassInfo());
}

// Controls added to a form that is on screen get their widgets at once.
void realize(const std::vector<Component *> &components)
{
    // widget() is called only for this side effect, and only for controls whose parent already has
    // a peer; the others are left without widgets.
    for (Component *c : components)
        if (auto *control = dynamic_cast<Control *>(c))
            if (control->parent() && control->parent()->peer())
                control->widget();
}

// Tells the views, then deletes: children first, so that nothing is deleted twice through its parent.
void removeAll(SkinDocument &doc, const std::vector<Component *> &all)
{
    // Every removal is announced before any deletion, so views still see live components. Null
    // entries, from handles that no longer resolve, are not announced.
    for (Component *c : all)
        if (c)
            doc.emitChange({ChangeEvent::Removed, c, {}, {}, {}});
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        delete *it;
}

// Every component a component list writes for `top`, in the order it writes them.
void collectStreamed(Component *c, const Component &root, std::vector<Component *> &out)
{
    // Pre-order: a parent comes before its streamed children. removeAll's reverse walk and
    // DeleteCommand's m_all order both depend on this.
    out.push_back(c);
    for (Component *child : c->streamChildren(&root))
        collectStreamed(child, root, out);
}

} // namespace

// ---------------------------------------------------------------- DocumentCommand

DocumentCommand::DocumentCommand(SkinDocument &doc, const QString &text) : m_doc(doc)
{
    // Both sides start as the selection current at construction. Insert and delete commands later
    // replace m_selAfter.
    setText(text);
    m_selBefore = doc.locateAll(doc.currentSelection());
    m_selAfter = m_selBefore;
}

// The work happens here, before the command is pushed, so the redo that QUndoStack::push makes
// finds the state Prepared and does nothing.
void DocumentCommand::prepare()
{
    firstRedo();
    m_state = Prepared;
}

// The first redo after New or Prepared only marks the command Done and leaves the selection alone.
// Only a redo that follows an undo replays through apply and restores m_selAfter.
void DocumentCommand::redo()
{
    if (m_state != Done) {
        if (m_state == New)
            firstRedo();
        m_state = Done;
        return;
    }
    apply(true);
    m_doc.restoreSelection(m_selAfter);
}

void DocumentCommand::undo()
{
    apply(false);
    m_doc.restoreSelection(m_selBefore);
}

// Reads the property at `path` on the resolved target. The result is null when the target is gone
// or the value is not a Collection.
Collection *DocumentCommand::collectionAt(int target, const QString &path) const
{
    Component *c = m_doc.resolve(target);
    return c ? dynamic_cast<Collection *>(readProperty(*c, path).toObject()) : nullptr;
}

// The change names only the path; its before and after values are empty.
void DocumentCommand::announceProperty(int target, const QString &path)
{
    if (Component *c = m_doc.resolve(target))
        m_doc.emitChange({ChangeEvent::PropertyChanged, c, path, {}, {}});
}

// ---------------------------------------------------------------- PropertyCommand

PropertyCommand::PropertyCommand(SkinDocument &doc, const QString &text, const QString &path,
                                 std::vector<Entry> entries)
    : DocumentCommand(doc, text), m_path(path), m_entries(std::move(entries))
{
}

namespace {

// Flattens an object into (path, value) pairs in the order of its class's properties. Nested
// objects add a dotted prefix, so property Y of sub-object X becomes "X.Y". Read-only values and
// collections are left out, and recursion stops below depth 4. Two snapshots of one object
// therefore line up index by index, which the diffs in the commands rely on.
void snapshot(const Persistent &obj, const QString &prefix, PropertySnapshot &out, int depth = 0)
{
    for (const PropInfo *p : obj.classInfo().properties()) {
        const QString path = prefix + p->name;
        if (p->type->kind == TypeKind::Class) {
            if (isReferenceProp(*p)) {
                if (!p->isReadOnly())
                    out.push_back({path, valueToText(*p->type, p->get(obj))});
            } else if (Persistent *sub = p->get(obj).toObject(); sub && depth < 4 && !dynamic_cast<Collection *>(sub)) {
                snapshot(*sub, path + u'.', out, depth + 1);
            }
            continue;
        }
        if (!p->isReadOnly())
            out.push_back({path, p->get(obj)});
    }
}

// Whether a control takes its parent's font and colour is part of its state even where the class does not
// publish it (labels): a font written ends the taking, and undo must start it again.
const QString kParentFont = QStringLiteral("@ParentFont"), kParentColor = QStringLiteral("@ParentColor");

// Published properties come first; a control then gets the two hidden entries.
PropertySnapshot snapshotOf(const Component &c)
{
    PropertySnapshot out;
    snapshot(c, QString(), out);
    if (auto *control = dynamic_cast<const Control *>(&c)) {
        out.push_back({kParentFont, control->parentFont()});
        out.push_back({kParentColor, control->parentColor()});
    }
    return out;
}

// Paths starting with '@' are restored like any other but never announced to views.
bool isHidden(const QString &path)
{
    return path.startsWith(u'@');
}

// Writes the values of `target` that differ, again while a write still changes another (a property
// whose setter moves a second one); three rounds settle every case the component set has.
void restore(Persistent &c, const PropertySnapshot &target, const Component *root)
{
    // Example: the target holds A=1 and B=2, and writing A also resets B after B was already
    // checked. Round two writes B again, and round three writes nothing, so the loop returns. A
    // round with no write ends the loop early.
    for (int round = 0; round < 3; ++round) {
        bool wrote = false;
        for (const auto &[path, v] : target) {
            if (isHidden(path)) {
                auto *control = dynamic_cast<Control *>(&c);
                const bool want = v.toInt() != 0;
                if (control && path == kParentFont && control->parentFont() != want) {
                    control->setParentFont(want);
                    wrote = true;
                } else if (control && path == kParentColor && control->parentColor() != want) {
                    control->setParentColor(want);
                    wrote = true;
                }
                continue;
            }
            // References are compared as text and written back by looking the text up against
            // `root`.
            const PropertyRef ref = resolveProperty(c, path);
            const bool isRef = isReferenceProp(*ref.prop);
            const Value current =
                isRef ? Value(valueToText(*ref.prop->type, ref.prop->get(*ref.object))) : ref.prop->get(*ref.object);
            if (current == v)
                continue;
            writeProperty(c, path, isRef ? valueFromText(*ref.prop->type, v.toString(), root) : v);
            wrote = true;
        }
        if (!wrote)
            return;
    }
}

// Folds a later step's change into an earlier one: a value both touched keeps the earlier "before" and takes
// the later "after"; a value only the later one touched is added with both.
void mergeSnapshots(PropertySnapshot &before, PropertySnapshot &after, const PropertySnapshot &theirBefore,
                    const PropertySnapshot &theirAfter)
{
    // Example: mine has before {X:1} and after {X:2}; theirs has before {X:2, Y:5} and after {X:3,
    // Y:6}. The result is before {X:1, Y:5} and after {X:3, Y:6}.
    for (size_t k = 0; k < theirAfter.size(); ++k) {
        const QString &path = theirAfter[k].first;
        auto it = std::find_if(after.begin(), after.end(), [&](const auto &p) { return p.first == path; });
        if (it != after.end()) {
            it->second = theirAfter[k].second;
        } else {
            before.push_back(theirBefore[k]);
            after.push_back(theirAfter[k]);
        }
    }
}

} // namespace

// Each entry's value is written to its target, and full snapshots taken before and after are
// compared. Only the paths that changed are kept and announced, including other properties a
// setter moved. Reference values arrive as text and are resolved against the form.
void PropertyCommand::firstRedo()
{
    for (size_t n = 0; n < m_entries.size(); ++n) {
        Entry &e = m_entries[n];
        Component *c = m_doc.resolve(e.target);
        if (!c)
            continue;
        const PropertySnapshot before = snapshotOf(*c);
        try {
            const PropertyRef ref = resolveProperty(*c, m_path);
            const Value live =
                isReferenceProp(*ref.prop) ? valueFromText(*ref.prop->type, e.value.toString(), m_doc.form()) : e.value;
            writeProperty(*c, m_path, live);
        } catch (...) {
            // A target refused what the ones before it took: they are put back, so that the failed step
            // leaves the skin as it was.
            restore(*c, before, m_doc.form());
            // k runs from n-1 down to 0, undoing earlier targets newest first. Each put-back is
            // announced from its recorded after value to its before value.
            for (size_t k = n; k-- > 0;)
                if (Component *done = m_doc.resolve(m_entries[k].target)) {
                    restore(*done, m_entries[k].before, m_doc.form());
                    for (size_t i = 0; i < m_entries[k].before.size(); ++i)
                        if (!isHidden(m_entries[k].before[i].first))
                            m_doc.emitChange({ChangeEvent::PropertyChanged, done, m_entries[k].before[i].first,
                                              m_entries[k].after[i].second, m_entries[k].before[i].second});
                }
            throw;
        }
        const PropertySnapshot after = snapshotOf(*c);
        // The diff compares by position, so it relies on both snapshots listing the same paths in
        // the same order.
        for (size_t i = 0; i < before.size() && i < after.size(); ++i)
            if (!(before[i].second == after[i].second)) {
                e.before.push_back(before[i]);
                e.after.push_back(after[i]);
                if (!isHidden(before[i].first))
                    m_doc.emitChange(
                        {ChangeEvent::PropertyChanged, c, before[i].first, before[i].second, after[i].second});
            }
    }
}

void PropertyCommand::apply(bool forward)
{
    // Undo goes the other way round: a form's font comes back before the label that takes it over.
    std::vector<const Entry *> order;
    for (const Entry &e : m_entries)
        order.push_back(&e);
    if (!forward)
        std::reverse(order.begin(), order.end());
    for (const Entry *entry : order) {
        const Entry &e = *entry;
        Component *c = m_doc.resolve(e.target);
        if (!c)
            continue;
        // The whole recorded side is written back through restore. Then each non-hidden path is
        // announced with its from and to values.
        restore(*c, forward ? e.after : e.before, m_doc.form());
        const PropertySnapshot &from = forward ? e.before : e.after, &to = forward ? e.after : e.before;
        for (size_t i = 0; i < from.size() && i < to.size(); ++i)
            if (!isHidden(to[i].first))
                m_doc.emitChange({ChangeEvent::PropertyChanged, c, to[i].first, from[i].second, to[i].second});
    }
}

// The static_cast relies on QUndoStack offering only commands with a matching id(). A merge needs
// the same path and the same targets in the same order. This command keeps its first before values
// and takes the later value.
bool PropertyCommand::mergeWith(const QUndoCommand *other)
{
    const auto *o = static_cast<const PropertyCommand *>(other);
    if (o->m_path != m_path || o->m_entries.size() != m_entries.size())
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (o->m_entries[i].target != m_entries[i].target)
            return false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry &mine = m_entries[i];
        const Entry &theirs = o->m_entries[i];
        mine.value = theirs.value;
        mergeSnapshots(mine.before, mine.after, theirs.before, theirs.after);
    }
    return true;
}

// ---------------------------------------------------------------- BoundsCommand

BoundsCommand::BoundsCommand(SkinDocument &doc, const QString &text, std::vector<Entry> entries, bool applied,
                             MergeId merge)
    : DocumentCommand(doc, text), m_entries(std::move(entries)), m_applied(applied), m_merge(merge)
{
}

// m_applied means the live components already carry the new bounds, so the first redo only
// announces them.
void BoundsCommand::firstRedo()
{
    if (m_applied)
        announce(true);
    else
        apply(true);
}

// A control gets its full rectangle; a component without an area takes only its x and y.
void BoundsCommand::apply(bool forward)
{
    for (const Entry &e : m_entries) {
        const QRect r = forward ? e.after : e.before;
        Component *target = m_doc.resolve(e.target);
        if (auto *c = dynamic_cast<Control *>(target))
            c->setBounds(r.x(), r.y(), r.width(), r.height());
        else if (target) // a component without an area: its stand-in's place on the form
            target->setDesignPosition(r.x(), r.y());
    }
    announce(forward);
}

// One change is emitted per differing edge value. Example: going from (10,10,50,20) to
// (15,10,50,20) emits only Left, from 10 to 15.
void BoundsCommand::announce(bool forward)
{
    for (const Entry &e : m_entries) {
        Component *c = m_doc.resolve(e.target);
        const QRect from = forward ? e.before : e.after, to = forward ? e.after : e.before;
        auto tell = [&](const char *name, int a, int b) {
            if (a != b)
                m_doc.emitChange({ChangeEvent::PropertyChanged, c, QString::fromLatin1(name), a, b});
        };
        tell("Left", from.x(), to.x());
        tell("Top", from.y(), to.y());
        tell("Width", from.width(), to.width());
        tell("Height", from.height(), to.height());
    }
}

// Merges only when every entry of the other command starts exactly where this one ends. Example: a
// move from 0 to 5 followed by one from 5 to 9 becomes 0 to 9. The targets must match in order.
bool BoundsCommand::mergeWith(const QUndoCommand *other)
{
    const auto *o = static_cast<const BoundsCommand *>(other);
    if (o->m_entries.size() != m_entries.size())
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (o->m_entries[i].target != m_entries[i].target || o->m_entries[i].before != m_entries[i].after)
            return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].after = o->m_entries[i].after;
    return true;
}

// ---------------------------------------------------------------- RenameCommand

RenameCommand::RenameCommand(SkinDocument &doc, int target, const QString &before, const QString &after)
    : DocumentCommand(doc, QStringLiteral("重命名 %1").arg(after)), m_target(target), m_before(before), m_after(after)
{
}

// A missing target makes both undo and redo do nothing, and nothing is announced.
void RenameCommand::apply(bool forward)
{
    Component *c = m_doc.resolve(m_target);
    if (!c)
        return;
    c->setName(forward ? m_after : m_before);
    m_doc.emitChange(
        {ChangeEvent::Renamed, c, QStringLiteral("Name"), forward ? m_before : m_after, forward ? m_after : m_before});
}

// ---------------------------------------------------------------- InsertCommand

InsertCommand::InsertCommand(SkinDocument &doc, const QString &text, const QByteArray &list, int parent)
    : DocumentCommand(doc, text), m_list(list), m_parent(parent)
{
}

// Reading the list appends to the form's components, so the tail past the old count holds
// everything created, children included. Only the first run records the handles and sets the
// selection to the new top-level components. Undo deletes that whole tail through removeAll.
void InsertCommand::apply(bool forward)
{
    TuForm &form = *m_doc.form();
    if (forward) {
        // The count before reading marks where the new components begin.
        const size_t before = form.components().size();
        auto *parent = dynamic_cast<WinControl *>(m_doc.resolve(m_parent));
        const std::vector<Component *> top = readComponentList(m_list, form, parent);
        const std::vector<Component *> all(form.components().begin() + qsizetype(before), form.components().end());
        if (m_all.empty()) {
            // From now on the step replays exactly what it made, names included.
            m_list = writeComponentList(top, form);
            m_top = m_doc.locateAll(top);
            m_all = m_doc.locateAll(all);
            m_selAfter = m_top;
        }
        realize(all);
        for (Component *c : all)
            m_doc.emitChange({ChangeEvent::Inserted, c, {}, {}, {}});
        return;
    }
    removeAll(m_doc, m_doc.resolveAll(m_all));
}

// ---------------------------------------------------------------- DeleteCommand

DeleteCommand::DeleteCommand(SkinDocument &doc, const QString &text, const std::vector<Component *> &components)
    : DocumentCommand(doc, text)
{
    // Only components owned by the form, other than the form itself, can be deleted. Nulls are
    // dropped, and duplicates fold into the set.
    TuForm &form = *doc.form();
    std::unordered_set<const Component *> chosen;
    for (Component *c : components)
        if (c && c != &form && c->owner() == &form)
            chosen.insert(c);
    // A component whose parent goes too is written (and restored) inside its parent.
    std::vector<Component *> top;
    // Walking the form's own list puts `top` in form order whatever order the caller chose.
    for (Component *c : form.components()) {
        if (!chosen.count(c))
            continue;
        bool inside = false;
        if (auto *control = dynamic_cast<Control *>(c))
            for (WinControl *p = control->parent(); p && !inside; p = p->parent())
                inside = chosen.count(p) > 0;
        if (!inside)
            top.push_back(c);
    }
    std::vector<Component *> all;
    for (Component *c : top) {
        collectStreamed(c, form, all);
        auto *control = dynamic_cast<Control *>(c);
        WinControl *parent = control ? control->parent() : nullptr;
        // A component without a control parent is stored with parent -2 and childIndex -1. On
        // undo, apply skips any placement whose parent does not resolve to a WinControl.
        int childIndex = -1;
        if (parent)
            childIndex = int(std::find(parent->controls().begin(), parent->controls().end(), control) -
                             parent->controls().begin());
        m_place.push_back({doc.locate(c), parent ? doc.locate(parent) : -2, childIndex});
    }
    // Handles are taken here, while every component still exists.
    m_top = doc.locateAll(top);
    m_all = doc.locateAll(all);
    m_list = writeComponentList(top, form);
    m_selAfter.clear();

    // References from what stays to what goes are cleared by the deletion; undo sets them again.
    const std::unordered_set<const Component *> going(all.begin(), all.end());
    // The holders are the form and every component that stays. Each writable reference into the
    // deleted set is recorded by holder handle, property name and target name, because undo makes
    // new objects that can only be found by name.
    std::vector<Component *> holders{&form};
    holders.insert(holders.end(), form.components().begin(), form.components().end());
    for (Component *h : holders) {
        if (going.count(h))
            continue;
        for (const PropInfo *p : h->classInfo().properties())
            if (isReferenceProp(*p) && !p->isReadOnly())
                if (auto *target = dynamic_cast<Component *>(p->get(*h).toObject()); target && going.count(target))
                    m_refs.push_back({doc.locate(h), p->name, target->name()});
    }
}

// Forward deletes everything recorded. Undo reads the list back with no parent and then restores
// positions, parents and references.
void DeleteCommand::apply(bool forward)
{
    TuForm &form = *m_doc.form();
    if (forward) {
        removeAll(m_doc, m_doc.resolveAll(m_all));
        return;
    }
    const size_t before = form.components().size();
    const std::vector<Component *> top = readComponentList(m_list, form, nullptr);
    std::vector<Component *> all(form.components().begin() + qsizetype(before), form.components().end());
    // Back to their places among the form's components, lowest place first.
    std::vector<std::pair<int, Component *>> places;
    for (size_t i = 0; i < all.size() && i < m_all.size(); ++i)
        places.push_back({m_all[i], all[i]});
    // The recorded handles serve here as positions in the form's component list. Moving the lowest
    // first keeps later moves from shifting places already set. Example: handles 3 and 7 go to 3
    // first, then to 7.
    std::sort(places.begin(), places.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[index, c] : places)
        form.moveComponent(c, index);
    // Back onto their parents, at their stacking places, lowest first.
    std::vector<std::pair<Placement, Component *>> onto;
    for (size_t i = 0; i < top.size() && i < m_place.size(); ++i)
        onto.push_back({m_place[i], top[i]});
    // Stacking indexes are applied lowest first for the same reason.
    std::sort(onto.begin(), onto.end(),
              [](const auto &a, const auto &b) { return a.first.childIndex < b.first.childIndex; });
    for (const auto &[place, c] : onto) {
        auto *control = dynamic_cast<Control *>(c);
        auto *parent = dynamic_cast<WinControl *>(m_doc.resolve(place.parent));
        if (!control || !parent)
            continue;
        control->setParent(parent);
        parent->setChildOrder(control, place.childIndex);
    }
    // A reference is set again only if its holder resolves and a component of the recorded name
    // exists.
    for (const Reference &r : m_refs)
        if (Component *h = m_doc.resolve(r.holder))
            if (Component *target = form.findComponent(r.target))
                writeProperty(*h, r.property, Value(static_cast<Persistent *>(target)));
    realize(all);
    for (Component *c : all)
        m_doc.emitChange({ChangeEvent::Inserted, c, {}, {}, {}});
}

// ---------------------------------------------------------------- DataCommand

DataCommand::DataCommand(SkinDocument &doc, const QString &text, const QString &path, std::vector<Entry> entries)
    : DocumentCommand(doc, text), m_path(path), m_entries(std::move(entries))
{
}

// Finds the object at `path` and its defined property "Data", then has it read the stored before
// or after data. Targets without that property are skipped.
void DataCommand::apply(bool forward)
{
    for (const Entry &e : m_entries) {
        Component *c = m_doc.resolve(e.target);
        Persistent *obj = c ? readProperty(*c, m_path).toObject() : nullptr;
        const DefinedProperty *d = obj ? obj->classInfo().findDefined(QStringLiteral("Data")) : nullptr;
        if (!d)
            continue;
        d->read(*obj, forward ? e.after : e.before, nullptr);
        m_doc.emitChange({ChangeEvent::PropertyChanged, c, m_path, {}, {}});
    }
}

// ---------------------------------------------------------------- CollectionCommand

CollectionCommand::CollectionCommand(SkinDocument &doc, const QString &text, int target, const QString &path,
                                     std::unique_ptr<Collection> before, std::unique_ptr<Collection> after,
                                     bool applied, int mergeKey)
    : DocumentCommand(doc, text), m_target(target), m_path(path), m_before(std::move(before)),
      m_after(std::move(after)), m_applied(applied), m_mergeKey(mergeKey)
{
}

CollectionCommand::~CollectionCommand() = default;

namespace {
// Shrinks from the end, grows with add, then copies item by item. The live collection object is
// kept, not replaced.
void assignInPlace(Collection &live, const Collection &source)
{
    while (live.count() > source.count())
        live.remove(live.count() - 1);
    while (live.count() < source.count())
        live.add();
    for (int i = 0; i < source.count(); ++i)
        live.item(i)->assign(*source.item(i));
}
} // namespace

// Same split as BoundsCommand: a change already made on the live collection is only announced.
void CollectionCommand::firstRedo()
{
    if (m_applied)
        announceProperty(m_target, m_path);
    else
        apply(true);
}

void CollectionCommand::apply(bool forward)
{
    Collection *collection = collectionAt(m_target, m_path);
    if (!collection)
        return;
    assignInPlace(*collection, forward ? *m_after : *m_before);
    announceProperty(m_target, m_path);
}

// Needs the same target, path and merge key. The later after is copied into a fresh scratch
// collection because the other command owns its own and QUndoStack deletes it after a merge.
// m_before stays the first one.
bool CollectionCommand::mergeWith(const QUndoCommand *other)
{
    const auto *o = static_cast<const CollectionCommand *>(other);
    if (o->m_target != m_target || o->m_path != m_path || o->m_mergeKey != m_mergeKey)
        return false;
    m_after = o->m_after->makeScratch();
    m_after->assign(*o->m_after);
    return true;
}

// ---------------------------------------------------------------- ItemPropertyCommand

ItemPropertyCommand::ItemPropertyCommand(SkinDocument &doc, const QString &text, int target, const QString &collection,
                                         const QString &path, std::vector<int> items, const Value &value)
    : DocumentCommand(doc, text), m_target(target), m_collection(collection), m_path(path), m_value(value)
{
    // Snapshots start empty; firstRedo fills them with only the values that changed.
    for (int index : items)
        m_entries.push_back({index, {}, {}});
}

// An index with no item is skipped. `done` counts the entries already handled, so the catch knows
// which items to put back.
void ItemPropertyCommand::firstRedo()
{
    Collection *items = collectionAt(m_target, m_collection);
    if (!items)
        return;
    size_t done = 0;
    try {
        for (; done < m_entries.size(); ++done) {
            Entry &e = m_entries[done];
            CollectionItem *item = items->item(e.item);
            if (!item)
                continue;
            PropertySnapshot before;
            snapshot(*item, QString(), before);
            const PropertyRef ref = resolveProperty(*item, m_path);
            writeProperty(*item, m_path,
                          isReferenceProp(*ref.prop) ? valueFromText(*ref.prop->type, m_value.toString(), m_doc.form())
                                                     : m_value);
            PropertySnapshot after;
            snapshot(*item, QString(), after);
            for (size_t i = 0; i < before.size() && i < after.size(); ++i)
                if (!(before[i].second == after[i].second)) {
                    e.before.push_back(before[i]);
                    e.after.push_back(after[i]);
                }
        }
    } catch (...) {
        // The items written before the one that refused get their values back: the step never happened.
        for (size_t i = done; i-- > 0;)
            if (CollectionItem *item = items->item(m_entries[i].item))
                restore(*item, m_entries[i].before, m_doc.form());
        throw;
    }
    announceProperty(m_target, m_collection);
}

// Undo walks the items in reverse, matching the order PropertyCommand uses.
void ItemPropertyCommand::apply(bool forward)
{
    Collection *items = collectionAt(m_target, m_collection);
    if (!items)
        return;
    if (forward) {
        for (const Entry &e : m_entries)
            if (CollectionItem *item = items->item(e.item))
                restore(*item, e.after, m_doc.form());
    } else {
        for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
            if (CollectionItem *item = items->item(it->item))
                restore(*item, it->before, m_doc.form());
    }
    announceProperty(m_target, m_collection);
}

// A merge needs the same target, collection, path and item indexes in the same order. It keeps
// this command's first before values.
bool ItemPropertyCommand::mergeWith(const QUndoCommand *other)
{
    const auto *o = static_cast<const ItemPropertyCommand *>(other);
    if (o->m_target != m_target || o->m_collection != m_collection || o->m_path != m_path ||
        o->m_entries.size() != m_entries.size())
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (o->m_entries[i].item != m_entries[i].item)
            return false;
    m_value = o->m_value;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry &mine = m_entries[i];
        const Entry &theirs = o->m_entries[i];
        mergeSnapshots(mine.before, mine.after, theirs.before, theirs.after);
    }
    return true;
}

// Structural equality. The classes must be identical; collections are compared item by item,
// nested objects recursively, and references and plain values by Value equality.
bool sameContent(const Persistent &a, const Persistent &b)
{
    if (&a.classInfo() != &b.classInfo())
        return false;
    const auto *ca = dynamic_cast<const Collection *>(&a);
    if (const auto *cb = dynamic_cast<const Collection *>(&b); ca || cb) {
        if (!ca || !cb || ca->count() != cb->count())
            return false;
        for (int i = 0; i < ca->count(); ++i)
            if (!sameContent(*ca->item(i), *cb->item(i)))
                return false;
        return true;
    }
    for (const PropInfo *p : a.classInfo().properties()) {
        const Value va = p->get(a), vb = p->get(b);
        if (p->type->kind == TypeKind::Class && !isReferenceProp(*p)) {
            Persistent *oa = va.toObject(), *ob = vb.toObject();
            // Two nulls count as equal, while null against an object does not.
            if (oa && ob ? !sameContent(*oa, *ob) : oa != ob)
                return false;
        } else if (!(va == vb)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- ZOrderCommand

ZOrderCommand::ZOrderCommand(SkinDocument &doc, const QString &text, const std::vector<Control *> &controls,
                             bool toFront)
    : DocumentCommand(doc, text), m_toFront(toFront)
{
    // Each move is undone against the order the moves before it left, so replay them on copies.
    std::map<WinControl *, std::vector<Control *>> orders;
    // Example: children [A,B,C], bring A then B to the front. A is recorded at 0 and the copy
    // becomes [B,C,A]; B is recorded at 0 and it becomes [C,A,B]. Undo in reverse puts B back at
    // 0, giving [B,C,A], then A at 0, giving [A,B,C]. Controls without a parent are skipped.
    for (Control *c : controls) {
        WinControl *p = c ? c->parent() : nullptr;
        if (!p)
            continue;
        auto [it, fresh] = orders.try_emplace(p, p->controls());
        std::vector<Control *> &order = it->second;
        const auto at = std::find(order.begin(), order.end(), c);
        m_moves.push_back({doc.locate(c), int(at - order.begin())});
        order.erase(at);
        order.insert(toFront ? order.end() : order.begin(), c);
    }
}

// Forward sends each control to INT_MAX or 0, the top or bottom of its parent's order. Undo
// restores the recorded indexes in reverse, so each one meets the order its own move left.
void ZOrderCommand::apply(bool forward)
{
    auto move = [&](int target, int index) {
        auto *c = dynamic_cast<Control *>(m_doc.resolve(target));
        if (!c || !c->parent())
            return;
        c->parent()->setChildOrder(c, index);
        m_doc.emitChange({ChangeEvent::Reordered, c, {}, {}, {}});
    };
    if (forward) {
        for (const auto &[target, index] : m_moves)
            move(target, m_toFront ? INT_MAX : 0);
    } else {
        for (auto it = m_moves.rbegin(); it != m_moves.rend(); ++it)
            move(it->first, it->second);
    }
}

} // namespace vorn
