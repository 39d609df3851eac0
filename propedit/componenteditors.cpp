/*
 * Decides what a component's double click and right-click verbs do, and keeps a single
 * process-wide registry that maps component classes to editor factories. The default editor picks
 * the event a double click should open from the component's event editors. The collection-owner
 * editor finds the component's collection properties and adds one verb for each. Those verbs go
 * through a shared opener that the host installs beforehand; if no opener is set, the verbs do
 * nothing.
 */
#include "propedit/componenteditors.h"

#include "framework/collection.h"
#include "propedit/designtimeeditors.h"

namespace vorn {

void ComponentEditor::edit()
{
    // With no verbs the base editor does nothing at all.
    if (verbCount() > 0)
        executeVerb(0);
}

namespace {

// Higher is better; the order in which an event is the one a double click means.
int eventRank(const QString &name)
{
    // The position in this list gives the rank: OnClick is 1, OnChanged 2, OnChange 3 and OnCreate
    // 4. Any other name ranks 0.
    static const char *const order[] = {"ONCLICK", "ONCHANGED", "ONCHANGE", "ONCREATE"};
    for (int i = 0; i < 4; ++i)
        if (name.compare(QLatin1String(order[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// The event a double click means: the best ranked one (a later one of equal rank wins), else the first.
std::unique_ptr<PropertyEditor> chooseEvent(Component *component)
{
    if (!component)
        return nullptr;
    // Built once and without document write hooks, because the editors here are only read or asked
    // to edit and are never written through directly.
    static const EditorSettings settings = designTimeSettings();
    auto editors = componentProperties(std::vector<Persistent *>{component}, KindFilter::All, settings);
    int first = -1, best = -1;
    for (int i = 0; i < int(editors.size()); ++i) {
        // Only method editors stand for events; all other properties are skipped.
        if (!dynamic_cast<MethodEditor *>(editors[size_t(i)].get()))
            continue;
        if (first < 0)
            first = i;
        const int rank = eventRank(editors[size_t(i)]->prop().name);
        // Because the test uses >=, a later event of equal rank replaces an earlier one. Events
        // with rank 0 only count through `first`.
        if (rank > 0 && (best < 0 || rank >= eventRank(editors[size_t(best)]->prop().name)))
            best = i;
    }
    const int pick = best >= 0 ? best : first;
    return pick >= 0 ? std::move(editors[size_t(pick)]) : nullptr;
}

CollectionOpener &opener()
{
    // Starts out empty until setCollectionOpener fills it. executeVerb checks it first, since
    // calling an empty std::function would throw.
    static CollectionOpener o;
    return o;
}

} // namespace

QString DefaultComponentEditor::chosenEvent() const
{
    auto e = chooseEvent(component());
    return e ? e->prop().name : QString();
}

void DefaultComponentEditor::edit()
{
    if (auto e = chooseEvent(component()))
        e->edit();
}

CollectionOwnerEditor::CollectionOwnerEditor(Component *component, IDesigner *designer)
    : DefaultComponentEditor(component, designer)
{
    if (!component)
        return;
    // Only owned class properties whose class derives from Collection count, in the order the
    // class declares them, so verb 0 is the first of them.
    for (const PropInfo *p : component->classInfo().properties())
        if (p->type->kind == TypeKind::Class && p->type->classInfo &&
            p->type->classInfo->inheritsFrom(&Collection::staticClassInfo()))
            m_collections << p->name;
}

void CollectionOwnerEditor::edit()
{
    if (verbCount() > 0)
        executeVerb(0);
    else
        DefaultComponentEditor::edit();
}

QString CollectionOwnerEditor::verbCaption(int index) const
{
    // For an index past the end, value() gives an empty name.
    return QStringLiteral("编辑 %1...").arg(m_collections.value(index));
}

void CollectionOwnerEditor::executeVerb(int index)
{
    if (index >= 0 && index < m_collections.size() && opener())
        opener()(designer(), component(), m_collections[index]);
}

std::unique_ptr<ComponentEditor> ComponentEditorRegistry::editorFor(Component *component, IDesigner *designer) const
{
    const Rec *best = nullptr;
    // Replaces `best` only with a strictly more derived class. Because of that, the first record
    // found for a class, which is the newest one, is kept, and older records of the same class
    // never replace it.
    for (const Rec &r : m_list) // newest first: among one class's registrations the newest stays
        if (component && component->classInfo().inheritsFrom(r.cls) &&
            (!best || (r.cls != best->cls && r.cls->inheritsFrom(best->cls))))
            best = &r;
    if (best)
        return best->factory(component, designer);
    // Components with no matching registration, and a null component, get the default editor.
    return std::make_unique<DefaultComponentEditor>(component, designer);
}

ComponentEditorRegistry &componentEditors()
{
    static ComponentEditorRegistry registry = [] {
        ComponentEditorRegistry r;
        // Registered for Component itself, so every component gets the collection-owner editor
        // unless a more derived registration exists.
        r.add(&Component::staticClassInfo(),
              [](Component *c, IDesigner *d) { return std::make_unique<CollectionOwnerEditor>(c, d); });
        return r;
    }();
    return registry;
}

void setCollectionOpener(CollectionOpener o)
{
    opener() = std::move(o);
}

const CollectionOpener &collectionOpener()
{
    return opener();
}

} // namespace vorn
