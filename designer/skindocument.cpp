/*
 * Implements the edit operations of a skin document. Each edit checks its input, turns components
 * into integer locators with locate, and pushes a command onto the QUndoStack. Most commands are
 * applied once through prepare before being pushed, so an edit that throws leaves no history
 * entry. recordBounds and editCollection instead push steps for changes that are already in place.
 * Replacing the form clears the stack and emits Reset before and after the swap. asOneStep wraps
 * edits in a stack macro, counts nesting in m_stepDepth, and removes a failed or empty macro with
 * dropLastStep.
 */
#include "designer/skindocument.h"

#include "designer/editcommands.h"
#include "framework/collection.h"
#include "framework/control.h"
#include "framework/error.h"
#include "framework/picture.h"
#include "framework/propertyaccess.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <algorithm>

namespace vorn {

namespace {
QString stepText(const QString &text, const QString &path)
{
    // Example: an empty `text` with path "Font.Height" names the step "修改 Font.Height".
    return text.isEmpty() ? QStringLiteral("修改 %1").arg(path) : text;
}

// Runs a step's first application before it goes on the stack, so that a step that fails (and has
// changed nothing) never reaches the history.
void pushPrepared(QUndoStack &stack, std::unique_ptr<DocumentCommand> cmd)
{
    cmd->prepare();
    // The stack takes ownership only after prepare returns; if prepare throws, the unique_ptr
    // deletes the command.
    stack.push(cmd.release());
}
} // namespace

SkinDocument::SkinDocument(QObject *parent) : QObject(parent), m_form(newLauncherForm())
{
    // The clean signal is forwarded inverted, so undoing back to the saved index emits
    // modifiedChanged(false).
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { Q_EMIT modifiedChanged(!clean); });
}

SkinDocument::~SkinDocument()
{
    // Views let go of the form before it goes.
    m_undo.clear();
    Q_EMIT changed({ChangeEvent::Reset, nullptr, {}, {}, {}});
}

void SkinDocument::load(const QString &path)
{
    // loadSkinFile runs before replaceForm, so a read that throws leaves the form, path and
    // history untouched.
    replaceForm(loadSkinFile(path), path);
}

void SkinDocument::clear()
{
    replaceForm(newLauncherForm(), QString());
}

void SkinDocument::open(std::unique_ptr<TuForm> form)
{
    replaceForm(std::move(form), QString());
}

void SkinDocument::loadAsModified(const QString &path, const QString &savePath)
{
    replaceForm(loadSkinFile(path), savePath);
    // resetClean leaves the stack with no clean index, so the recovered design counts as modified
    // until saved, and no undo can make it clean.
    m_undo.resetClean();
}

void SkinDocument::replaceForm(std::unique_ptr<TuForm> form, const QString &path)
{
    // The history is cleared before the swap because its commands address components of the old
    // form by index.
    m_undo.clear();
    Q_EMIT changed({ChangeEvent::Reset, nullptr, {}, {}, {}});
    m_form = std::move(form);
    m_path = path;
    Q_EMIT changed({ChangeEvent::Reset, m_form.get(), {}, {}, {}});
    Q_EMIT filePathChanged(path);
    // clear leaves the stack clean, so this normally reports unmodified.
    Q_EMIT modifiedChanged(isModified());
}

void SkinDocument::save(const QString &path)
{
    // The write comes first, so if it throws, the clean state and the path stay as they were.
    writeSkinFile(*m_form, path);
    m_undo.setClean();
    // filePathChanged fires only for a new path, e.g. a save-as to another file.
    if (path != m_path) {
        m_path = path;
        Q_EMIT filePathChanged(path);
    }
}

int SkinDocument::locate(const Component *c) const
{
    // Null and the form both give -1, and a component not in the form's list gives -2; otherwise
    // the locator is its index, e.g. 2 for the third listed component.
    if (!c || c == m_form.get())
        return -1;
    const auto &list = m_form->components();
    const auto it = std::find(list.begin(), list.end(), c);
    return it == list.end() ? -2 : int(it - list.begin());
}

Component *SkinDocument::resolve(int locator) const
{
    if (locator == -1)
        return m_form.get();
    const auto &list = m_form->components();
    // -2 and any other out-of-range locator resolve to null.
    return locator >= 0 && size_t(locator) < list.size() ? list[size_t(locator)] : nullptr;
}

std::vector<int> SkinDocument::locateAll(const std::vector<Component *> &components) const
{
    std::vector<int> out;
    out.reserve(components.size());
    // One pass over the form's components instead of a search per component: selections can be large.
    QHash<const Component *, int> index;
    const auto &list = m_form->components();
    for (size_t i = 0; i < list.size(); ++i)
        index.insert(list[i], int(i));
    for (Component *c : components)
        out.push_back(c == m_form.get() ? -1 : index.value(c, -2));
    return out;
}

std::vector<Component *> SkinDocument::resolveAll(const std::vector<int> &locators) const
{
    std::vector<Component *> out;
    out.reserve(locators.size());
    // Locators that resolve to null are skipped, so the result can be shorter than the input.
    for (int l : locators)
        if (Component *c = resolve(l))
            out.push_back(c);
    return out;
}

std::vector<Component *> SkinDocument::currentSelection() const
{
    // Without an installed source, commands see an empty selection.
    return m_selectionSource ? m_selectionSource() : std::vector<Component *>{};
}

void SkinDocument::setProperty(const std::vector<Component *> &targets, const QString &path, const Value &value,
                               const QString &text)
{
    // "Name" is matched case-insensitively and routed to rename; an empty target list skips the
    // routing and then pushes nothing.
    if (path.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && !targets.empty()) {
        if (targets.size() > 1)
            throw Error(QStringLiteral("一个名称只能给一个组件"));
        return rename(targets.front(), value.toString()); // a rename is told as one
    }
    std::vector<PropertyCommand::Entry> entries;
    for (Component *c : targets) {
        const PropertyRef ref = resolveProperty(*c, path);
        // Read-only and unfitting values throw before any command exists, so a failure partway
        // through the targets has changed nothing.
        if (ref.prop->isReadOnly())
            throw Error(QStringLiteral("%1 是只读的").arg(path));
        checkValue(*ref.prop, value);
        Value before = ref.prop->get(*ref.object), after = value;
        const TypeInfo &t = *ref.prop->type;
        if (t.kind == TypeKind::Class) { // references travel by name through the history
            before = valueToText(t, before);
            after = valueToText(t, after);
        }
        // Targets already holding the value get no entry, so a write that changes nothing pushes
        // no step; each entry holds the target's locator and the new value.
        if (!(before == after))
            entries.push_back({locate(c), after, {}, {}});
    }
    if (!entries.empty())
        pushPrepared(m_undo, std::make_unique<PropertyCommand>(*this, stepText(text, path), path, std::move(entries)));
}

void SkinDocument::setPicture(const std::vector<Component *> &targets, const QString &path, const QByteArray &fileBytes,
                              const QString &text)
{
    std::vector<DataCommand::Entry> entries;
    for (Component *c : targets) {
        Persistent *obj = readProperty(*c, path).toObject();
        const DefinedProperty *d = obj ? obj->classInfo().findDefined(QStringLiteral("Data")) : nullptr;
        if (!d)
            throw Error(QStringLiteral("%1 holds no picture").arg(path));
        // A picture with no data counts as empty bytes, so clearing an already empty picture
        // pushes nothing.
        const QByteArray before = d->hasData(*obj) ? d->write(*obj) : QByteArray();
        QByteArray after = fileBytes;
        if (auto *picture = dynamic_cast<Picture *>(obj); picture && !fileBytes.isEmpty()) {
            // A picture streams its graphic class in front of the file: make that form from the file.
            Picture probe;
            if (!probe.loadFromBytes(fileBytes))
                throw Error(QStringLiteral("不是可以使用的图片文件"));
            // Comparing the probe's written form means loading the same file again gives equal
            // bytes and no step.
            after = d->write(probe);
        }
        if (before != after)
            entries.push_back({locate(c), before, after});
    }
    if (!entries.empty())
        pushPrepared(m_undo, std::make_unique<DataCommand>(*this, stepText(text, path), path, std::move(entries)));
}

void SkinDocument::setCollection(Component *target, const QString &path, const Collection &content, const QString &text)
{
    auto *collection = target ? dynamic_cast<Collection *>(readProperty(*target, path).toObject()) : nullptr;
    // Item classes are compared by address, so both collections must share the same class info
    // object.
    if (!collection || &collection->itemClass() != &content.itemClass())
        throw Error(QStringLiteral("%1 is no collection of %2").arg(path, content.itemClass().name));
    // `before` copies the live items and `after` copies `content`; there is no equality check, so
    // an unchanged list still makes a step.
    std::unique_ptr<Collection> before = collection->makeScratch(), after = collection->makeScratch();
    before->assign(*collection);
    after->assign(content);
    pushPrepared(m_undo, std::make_unique<CollectionCommand>(*this, text, locate(target), path, std::move(before),
                                                             std::move(after)));
}

namespace {
// Unchanged rectangles are dropped, and each change is addressed by the locator of the control's
// designSubject rather than the control itself.
std::vector<BoundsCommand::Entry> boundsEntries(const SkinDocument &doc, const std::vector<BoundsChange> &changes)
{
    std::vector<BoundsCommand::Entry> entries;
    for (const BoundsChange &c : changes)
        if (c.before != c.after)
            entries.push_back({doc.locate(c.control->designSubject()), c.before, c.after});
    return entries;
}
} // namespace

void SkinDocument::recordBounds(const std::vector<BoundsChange> &changes, const QString &text, MergeId merge)
{
    // Pushed without prepare: the designer has already moved the controls, and `merge` is passed
    // on so consecutive nudges can merge.
    if (auto entries = boundsEntries(*this, changes); !entries.empty())
        m_undo.push(new BoundsCommand(*this, text, std::move(entries), true, merge));
}

void SkinDocument::applyBounds(const std::vector<BoundsChange> &changes, const QString &text)
{
    // QUndoStack::push calls redo, which here moves the controls; no merge id is given, so layout
    // steps never merge.
    if (auto entries = boundsEntries(*this, changes); !entries.empty())
        m_undo.push(new BoundsCommand(*this, text, std::move(entries), false, MergeId::None));
}

void SkinDocument::rename(Component *component, const QString &name)
{
    // Renaming to the current name does nothing, and an empty name skips the identifier check.
    if (name == component->name())
        return;
    if (!name.isEmpty() && !Component::isValidIdent(name))
        throw Error(QStringLiteral("“%1”不是有效的组件名称（以字母或下划线开头，只含字母、数字和下划线）").arg(name));
    if (Component *other = m_form->findComponent(name); other && other != component)
        throw Error(QStringLiteral("已经有名为“%1”的组件").arg(name));
    pushPrepared(m_undo, std::make_unique<RenameCommand>(*this, locate(component), component->name(), name));
}

std::vector<Component *> SkinDocument::insertComponents(const QByteArray &list, WinControl *parent, const QString &text)
{
    // A null parent becomes locator -2, which resolve turns into null.
    auto cmd = std::make_unique<InsertCommand>(*this, text, list, parent ? locate(parent) : -2);
    // prepare runs by hand so the inserted components can be read before the stack takes
    // ownership; a throw from prepare discards the command.
    cmd->prepare();
    const std::vector<Component *> inserted = cmd->inserted();
    m_undo.push(cmd.release());
    return inserted;
}

void SkinDocument::deleteComponents(const std::vector<Component *> &components, const QString &text)
{
    auto cmd = std::make_unique<DeleteCommand>(*this, text, components);
    // A delete that resolves to nothing pushes no step.
    if (!cmd->isEmpty())
        pushPrepared(m_undo, std::move(cmd));
}

void SkinDocument::editCollection(Component *owner, const QString &path, const std::function<void(Collection &)> &edit,
                                  const QString &text, int mergeKey)
{
    auto *collection = owner ? dynamic_cast<Collection *>(readProperty(*owner, path).toObject()) : nullptr;
    if (!collection)
        throw Error(QStringLiteral("%1 is not a collection").arg(path));
    // The snapshot is taken before `edit` runs so it can both restore on failure and serve as the
    // step's undo state.
    std::unique_ptr<Collection> before = collection->makeScratch();
    before->assign(*collection);
    try {
        edit(*collection);
    } catch (...) {
        collection->assign(*before); // the items as they were (new objects: the edit may have freed some)
        throw;
    }
    // An edit that left the items as they were pushes nothing.
    if (sameContent(*before, *collection))
        return;
    std::unique_ptr<Collection> after = collection->makeScratch();
    after->assign(*collection);
    // Pushed with the edit already made. The before and after snapshots let undo and redo swap the
    // whole list, and mergeKey is passed on.
    m_undo.push(
        new CollectionCommand(*this, text, locate(owner), path, std::move(before), std::move(after), true, mergeKey));
}

void SkinDocument::setItemProperty(Component *owner, const QString &collection,
                                   const std::vector<CollectionItem *> &items, const QString &path, const Value &value,
                                   const QString &text)
{
    auto *list = owner ? dynamic_cast<Collection *>(readProperty(*owner, collection).toObject()) : nullptr;
    if (!list)
        throw Error(QStringLiteral("%1 is not a collection").arg(collection));
    std::vector<int> indices;
    // `written` becomes the text form for class-typed properties and is the single value the
    // command stores for every item.
    Value written = value;
    for (CollectionItem *item : items) {
        // Every item must belong to this collection, and the check runs before anything is pushed.
        if (!item || item->collection() != list)
            throw Error(QStringLiteral("the item is not one of %1").arg(collection));
        const PropertyRef ref = resolveProperty(*item, path);
        if (ref.prop->isReadOnly())
            throw Error(QStringLiteral("%1 is read-only").arg(path));
        checkValue(*ref.prop, value);
        Value before = ref.prop->get(*ref.object), after = value;
        if (ref.prop->type->kind == TypeKind::Class) { // references travel by name through the history
            before = valueToText(*ref.prop->type, before);
            after = written = valueToText(*ref.prop->type, after);
        }
        if (!(before == after))
            indices.push_back(item->index());
    }
    if (!indices.empty())
        pushPrepared(m_undo, std::make_unique<ItemPropertyCommand>(*this, stepText(text, path), locate(owner),
                                                                   collection, path, std::move(indices), written));
}

void SkinDocument::changeZOrder(const std::vector<Control *> &controls, bool toFront, const QString &text)
{
    // An empty list pushes nothing.
    if (!controls.empty())
        pushPrepared(m_undo, std::make_unique<ZOrderCommand>(*this, text, controls, toFront));
}

void SkinDocument::asOneStep(const QString &text, const std::function<void()> &edits)
{
    if (m_stepDepth > 0)
        return edits(); // the outer step takes back everything should something fail
    // Depth raises m_stepDepth for the duration of this call and lowers it on every exit,
    // including a throw.
    struct Depth {
        int &d;
        explicit Depth(int &depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(m_stepDepth);
    m_undo.beginMacro(text);
    try {
        edits();
    } catch (...) {
        // The macro is closed first so the stack leaves macro mode; dropLastStep then undoes what
        // the edits did and removes the step.
        m_undo.endMacro();
        dropLastStep();
        throw;
    }
    m_undo.endMacro();
    // A macro with no children means every inner edit found nothing to change, e.g. setProperty
    // with the value already in place.
    if (m_undo.command(m_undo.index() - 1)->childCount() == 0)
        dropLastStep(); // nothing changed: no step, and the skin stays as modified as it was
}

// Takes back the step just pushed and removes it from the history, so that it cannot be redone.
void SkinDocument::dropLastStep()
{
    // index()-1 is the macro that endMacro has just closed.
    auto *step = const_cast<QUndoCommand *>(m_undo.command(m_undo.index() - 1));
    step->undo();
    step->setObsolete(true); // the stack removes an obsolete step instead of undoing it again
    // Moves the index back to where it was before the step, so the clean state is as it was before
    // asOneStep.
    m_undo.undo();
}

} // namespace vorn
