#pragma once
// Connects the component editors to a designer: the verbs of the selected component's editor at the top
// of the right-click menu (the designer adds the separator and its fixed commands below them), and the
// default verb on a double click.
#include "propedit/componenteditors.h"

#include <QObject>
#include <memory>

class QMenu;

namespace vorn {

class FormDesigner;

class VerbMenu : public QObject {
    Q_OBJECT
public:
    explicit VerbMenu(FormDesigner &designer, QObject *parent = nullptr);
    ~VerbMenu() override;
    // The editor of the last request; it stays until the next one.
    ComponentEditor *lastEditor() const { return m_editor.get(); }

private:
    void addVerbs(QMenu *menu);
    void doubleClicked(Component *component);
    FormDesigner &m_designer;
    std::unique_ptr<ComponentEditor> m_editor;
};

} // namespace vorn
