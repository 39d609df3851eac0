/*
 * Builds, for the current selection, a tree of PropertyNode objects per page (properties and
 * events), owned through m_roots. m_rows lists the visible nodes of each page in display order.
 * updateSelection clears and rebuilds both trees eagerly, reopens node types remembered in
 * m_expandedTypes, then has each attached display rebuild and refocus the remembered path.
 * setExpanded changes m_rows and that remembered type list, then rebuilds the displays.
 */
#include "propedit/propertiesmanager.h"

#include "framework/component.h"

#include <algorithm>

namespace vorn {

namespace {
// Deeper trees are not built: a chain of references can loop back (A refers to B, B to A).
constexpr int kMaxDepth = 8;

// The test is the editor's dynamic type, not its property's type kind.
bool isReferenceEditor(const PropertyEditor &e)
{
    return dynamic_cast<const ComponentReferenceEditor *>(&e) != nullptr;
}

// The walk goes from the given node up through every ancestor, so a component met higher up is
// never expanded again.
bool onPath(const PropertyNode *node, const Component *c)
{
    for (; node; node = node->parent)
        if (node->referenced == c)
            return true;
    return false;
}
} // namespace

PropertiesManager::PropertiesManager(const EditorSettings &settings) : m_settings(settings) {}

PropertiesManager::~PropertiesManager() = default;

void PropertiesManager::clear()
{
    for (int page = 0; page < 2; ++page) {
        m_rows[page].clear();
        m_roots[page].clear();
    }
}

bool PropertiesManager::accepts(Page page, const PropertyEditor &editor) const
{
    // On the properties page only the caller's filter decides; without one, everything is added.
    if (page == Properties)
        return !onAddProperty || onAddProperty(editor);
    const TypeKind kind = editor.prop().type->kind;
    if (kind == TypeKind::Class && !isReferenceEditor(editor))
        return false; // an owned object has no events of its own to show
    // Method-kind rows are added as they are when no event filter is set. Reference rows also
    // pass, so the events of a referenced component can be reached through them.
    if (kind == TypeKind::Method && onAddMethod)
        return onAddMethod(editor);
    return true;
}

PropertyNode *PropertiesManager::addNode(Page page, std::vector<std::unique_ptr<PropertyNode>> &list,
                                         PropertyNode *parent, std::unique_ptr<PropertyEditor> editor)
{
    auto node = std::make_unique<PropertyNode>();
    node->editor = std::move(editor);
    node->parent = parent;
    node->depth = parent ? parent->depth + 1 : 0;
    // The referenced component is captured when the node is made. buildChildren uses it to descend
    // into that component and to stop reference loops.
    if (auto *ref = dynamic_cast<ComponentReferenceEditor *>(node->editor.get()))
        node->referenced = ref->referenced();
    PropertyNode *raw = node.get();
    list.push_back(std::move(node));
    // Only root nodes are visible at first. Children join m_rows only when an ancestor is
    // expanded.
    if (!parent)
        m_rows[page].push_back(raw);
    // Building recurses here, so the whole tree down to kMaxDepth exists before anything is
    // expanded.
    buildChildren(page, *raw);
    return raw;
}

void PropertiesManager::buildChildren(Page page, PropertyNode &node)
{
    if (node.depth >= kMaxDepth)
        return;
    std::vector<std::unique_ptr<PropertyEditor>> children;
    if (node.referenced) {
        // Only ancestors are checked, so A then B then A stops at the second A, which gets no
        // children.
        if (onPath(node.parent, node.referenced))
            return;
        children =
            componentProperties(std::vector<Persistent *>{node.referenced},
                                page == Properties ? KindFilter::Properties : KindFilter::EventsPage, m_settings);
    } else if (page == Properties && (node.editor->attributes() & SubProperties)) {
        children = node.editor->subEditors();
    } else {
        return;
    }
    for (auto &child : children)
        if (accepts(page, *child))
            addNode(page, node.children, &node, std::move(child));
    // hasChildren reflects children that passed accepts, so a property whose sub-editors were all
    // filtered out shows no expander.
    node.hasChildren = !node.children.empty();
}

void PropertiesManager::updateSelection(const std::vector<Persistent *> &selection)
{
    if (m_hasSelection && selection == m_selection)
        return;
    const bool sameObject =
        m_hasSelection && selection.size() == 1 && m_selection.size() == 1 && selection.front() == m_selection.front();
    // The paths are read before clear(), because the displays' current rows belong to the trees
    // about to be destroyed.
    const QStringList paths[2] = {lastPath(Properties), lastPath(Events)};
    m_selection = selection;
    m_hasSelection = true;
    clear();
    for (auto &e : componentProperties(selection, KindFilter::Properties, m_settings))
        if (accepts(Properties, *e))
            addNode(Properties, m_roots[Properties], nullptr, std::move(e));
    for (auto &e : componentProperties(selection, KindFilter::EventsPage, m_settings))
        if (accepts(Events, *e))
            addNode(Events, m_roots[Events], nullptr, std::move(e));
    // Expansion follows tree order: a parent's children are inserted before their own remembered
    // expansions run.
    if (!m_expandedTypes.empty())
        for (int page = 0; page < 2; ++page)
            expandRemembered(Page(page), m_roots[page]);
    for (int page = 0; page < 2; ++page)
        if (m_display[page]) {
            m_display[page]->rebuild();
            m_display[page]->restorePath(paths[page], sameObject);
        }
}

void PropertiesManager::expandRemembered(Page page, std::vector<std::unique_ptr<PropertyNode>> &list)
{
    for (auto &node : list)
        if (node->hasChildren && isTypeExpanded(node->editor->prop().type)) {
            // Without telling the displays: they are rebuilt once the whole tree stands.
            node->expanded = true;
            auto &rows = m_rows[page];
            const auto it = std::find(rows.begin(), rows.end(), node.get());
            // A node is not found when an ancestor was not expanded. Then its rows are not shown,
            // but its expanded flag is still set.
            if (it != rows.end()) {
                size_t at = size_t(it - rows.begin()) + 1;
                insertRows(page, *node, at);
            }
            expandRemembered(page, node->children);
        }
}

// `at` is passed by reference, so after an expanded child's descendants are inserted, the next
// sibling goes after them. Nodes already present are skipped, so repeated calls do not duplicate
// rows.
void PropertiesManager::insertRows(Page page, PropertyNode &node, size_t &at)
{
    auto &rows = m_rows[page];
    for (auto &child : node.children) {
        if (std::find(rows.begin(), rows.end(), child.get()) != rows.end())
            continue;
        rows.insert(rows.begin() + std::ptrdiff_t(at++), child.get());
        if (child->expanded)
            insertRows(page, *child, at);
    }
}

bool PropertiesManager::isTypeExpanded(const TypeInfo *type) const
{
    return std::find(m_expandedTypes.begin(), m_expandedTypes.end(), type) != m_expandedTypes.end();
}

void PropertiesManager::setExpanded(PropertyNode *node, bool expanded)
{
    if (!node || !node->hasChildren || node->expanded == expanded)
        return;
    Page page = Properties;
    // The page is the one whose visible rows contain the node.
    for (int p = 0; p < 2; ++p)
        if (std::find(m_rows[p].begin(), m_rows[p].end(), node) != m_rows[p].end())
            page = Page(p);
    auto &rows = m_rows[page];
    node->expanded = expanded;
    const TypeInfo *type = node->editor->prop().type;
    if (expanded) {
        const auto it = std::find(rows.begin(), rows.end(), node);
        size_t at = size_t(it - rows.begin()) + 1;
        insertRows(page, *node, at);
        if (!isTypeExpanded(type))
            m_expandedTypes.push_back(type);
    } else {
        // Collapsing removes every descendant from the rows, however deep. The descendants keep
        // their own expanded flags, so insertRows restores their open subtrees on the next
        // expansion.
        std::function<void(PropertyNode &)> drop = [&](PropertyNode &n) {
            for (auto &child : n.children) {
                rows.erase(std::remove(rows.begin(), rows.end(), child.get()), rows.end());
                drop(*child);
            }
        };
        drop(*node);
        // The type is remembered and forgotten for all nodes of that type, so collapsing one
        // closes the type for later selections.
        m_expandedTypes.erase(std::remove(m_expandedTypes.begin(), m_expandedTypes.end(), type), m_expandedTypes.end());
    }
    rebuildDisplays();
}

void PropertiesManager::rebuildDisplays()
{
    for (PropertyDisplay *d : m_display)
        if (d)
            d->rebuild();
}

QStringList PropertiesManager::lastPath(Page page) const
{
    QStringList path;
    const PropertyNode *row = m_display[page] ? m_display[page]->currentRow() : nullptr;
    // Walking parents and prepending gives names from the root down. With no display or no current
    // row, the path is empty.
    for (; row; row = row->parent)
        path.prepend(row->editor->prop().name);
    return path;
}

void PropertiesManager::refreshValues()
{
    for (PropertyDisplay *d : m_display)
        if (d)
            d->refreshValues();
}

void PropertiesManager::forwardKey(QChar key)
{
    // Keys are dropped when no key target is set.
    if (m_keyTarget)
        m_keyTarget->editKey(key);
}

} // namespace vorn
