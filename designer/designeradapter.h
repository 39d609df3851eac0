#pragma once
// The designer as the property editors and component editors see it (IDesigner): it reads the design
// context and runs the selection commands, and knows nothing else of the designer.
#include "designer/designcontracts.h"

namespace vorn {

class DesignContext;
class SelectionCommands;

class DesignerAdapter : public IDesigner {
public:
    DesignerAdapter(DesignContext &context, SelectionCommands &commands);

    DesignContext &context() const { return m_context; }

    // Changes reach every window through the document; this only draws the handles anew, since a written
    // property may have moved or resized a control.
    void modified() override;
    void getSelections(IDesignerSelections &list) const override;
    void selectComponent(Persistent *object) override;
    void setSelections(const IDesignerSelections &list) override;
    void getComponentNames(const ClassInfo &cls, const std::function<void(const QString &)> &proc) const override;
    Component *getComponent(const QString &name) const override;
    QString getComponentName(const Component *c) const override;
    Component *createComponent(const ClassInfo &cls, WinControl *parent, int left, int top, int width,
                               int height) override;
    void copySelection() override;
    void cutSelection() override;
    bool canPaste() const override;
    void pasteSelection() override;
    void deleteSelection() override;
    void clearSelection() override;
    QString uniqueName(const QString &base) const override;
    Component *getRoot() const override;

private:
    DesignContext &m_context;
    SelectionCommands &m_commands;
};

} // namespace vorn
