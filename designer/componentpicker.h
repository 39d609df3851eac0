#pragma once
// The drop-down above the inspector that names every component of the designed form: the form first,
// then the components it owns, in that order; new ones are appended. It follows the document (inserts,
// removals, renames) and the designer's selection, and choosing an item selects that component.
#include "designer/designerlink.h"

#include <QComboBox>

namespace vorn {

class Component;
class FormDesigner;
struct ChangeEvent;

class ComponentPicker : public QComboBox {
    Q_OBJECT
public:
    explicit ComponentPicker(QWidget *parent = nullptr);
    // Follows `designer` and its document; null empties the list.
    void setDesigner(FormDesigner *designer);
    // Empties the list and fills it from the designed form.
    void refill();
    Component *componentAt(int index) const;

private:
    void onChange(const ChangeEvent &e);
    void followSelection();
    int indexOf(const Component *c) const;

    DesignerLink m_link;
    const Component *m_listed = nullptr; // the form the list was filled from
    bool m_following = false;
};

} // namespace vorn
