#pragma once
// The bridge between the designer's selection and a property display: on every selection change it builds
// the property tree and the event tree common to the selected objects from the design-time editors, keeps
// the visible rows of each page in display order, remembers which property types the operator expanded
// (they open again for the next selection) and the path to the focused row (the focus returns to the same
// property). Displays attach through PropertyDisplay.
#include "propedit/designtimeeditors.h"

#include <QChar>
#include <functional>
#include <memory>
#include <vector>

namespace vorn {

class IDesigner;

struct PropertyNode {
    std::unique_ptr<PropertyEditor> editor;
    PropertyNode *parent = nullptr;
    std::vector<std::unique_ptr<PropertyNode>> children; // empty until the node is found to have children
    bool hasChildren = false;
    bool expanded = false;
    int depth = 0;
    Component *referenced = nullptr; // the component a reference row points to
};

// What the manager asks of a display, in this order of use.
class PropertyDisplay {
public:
    virtual ~PropertyDisplay() = default;
    // Focuses the row at `path` (property names from a root row down) if it is still there.
    virtual void restorePath(const QStringList &path, bool sameObject) = 0;
    virtual void rebuild() = 0;
    virtual void editKey(QChar key) = 0;
    virtual void refreshValues() = 0;
    virtual PropertyNode *currentRow() const = 0;
};

class PropertiesManager {
public:
    enum Page { Properties, Events };
    explicit PropertiesManager(const EditorSettings &settings);
    ~PropertiesManager();

    void setDesigner(IDesigner *designer) { m_designer = designer; }
    IDesigner *designer() const { return m_designer; }

    // Rebuilds both trees for a new selection; nothing when it equals the held one (same objects, same
    // order).
    void updateSelection(const std::vector<Persistent *> &selection);
    const std::vector<Persistent *> &selection() const { return m_selection; }
    const std::vector<std::unique_ptr<PropertyNode>> &roots(Page page) const { return m_roots[page]; }
    // The visible rows of a page in display order.
    const std::vector<PropertyNode *> &rows(Page page) const { return m_rows[page]; }

    void setExpanded(PropertyNode *node, bool expanded);
    bool isTypeExpanded(const TypeInfo *type) const;

    // The names from the root row down to the display's current row; empty without one.
    QStringList lastPath(Page page) const;

    void setDisplay(Page page, PropertyDisplay *display) { m_display[page] = display; }
    void setKeyTarget(PropertyDisplay *display) { m_keyTarget = display; }
    void refreshValues();
    // Characters typed on the designed form go to the key target.
    void forwardKey(QChar key);

    // Filters asked before a property or an event row is added (true: add it).
    std::function<bool(const PropertyEditor &)> onAddProperty, onAddMethod;

private:
    void clear();
    PropertyNode *addNode(Page page, std::vector<std::unique_ptr<PropertyNode>> &list, PropertyNode *parent,
                          std::unique_ptr<PropertyEditor> editor);
    void buildChildren(Page page, PropertyNode &node);
    bool accepts(Page page, const PropertyEditor &editor) const;
    void expandRemembered(Page page, std::vector<std::unique_ptr<PropertyNode>> &list);
    void insertRows(Page page, PropertyNode &node, size_t &at);
    void rebuildDisplays();

    const EditorSettings &m_settings;
    IDesigner *m_designer = nullptr;
    std::vector<Persistent *> m_selection;
    bool m_hasSelection = false;
    std::vector<std::unique_ptr<PropertyNode>> m_roots[2];
    std::vector<PropertyNode *> m_rows[2];
    std::vector<const TypeInfo *> m_expandedTypes;
    PropertyDisplay *m_display[2] = {nullptr, nullptr};
    PropertyDisplay *m_keyTarget = nullptr;
};

} // namespace vorn
