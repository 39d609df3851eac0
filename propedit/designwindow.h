#pragma once
// Tool windows that follow a designer: they hear its document (an item deleted or inserted, the form
// replaced) and its selection (changed, or emptied because the design ended) and react by refreshing or
// closing. The toolbar
// variant adds a toolbar whose buttons show text labels when it is tall enough.
#include "designer/designcontracts.h"
#include "designer/designerlink.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QSplitter;
class QToolBar;

namespace vorn {

class FormDesigner;

class DesignWindow : public QWidget {
    Q_OBJECT
public:
    explicit DesignWindow(QWidget *parent = nullptr);

    void setDesigner(FormDesigner *designer);
    FormDesigner *designer() const { return m_link.designer(); }
    // True while the window is the active window (it follows activation).
    bool isActive() const { return m_active; }

protected:
    // What the window hears, all empty here.
    virtual void itemDeleted(Persistent *item) { Q_UNUSED(item); }
    virtual void itemInserted(Persistent *item) { Q_UNUSED(item); }
    virtual void selectionChanged() {}
    // The design ended or its form is being replaced.
    virtual void designerClosed() {}
    // Called when the window becomes the active window.
    virtual void activated() {}
    void changeEvent(QEvent *event) override;

private:
    void onDocumentChange(const ChangeEvent &e);
    void onSelectionChange();
    DesignerLink m_link;
    bool m_active = false;
};

// The six sizes of the toolbar, at 96 dots per inch.
struct ToolbarSizes {
    int smallToolbarHeight = 30, smallButtonHeight = 22, smallButtonWidth = 23;
    int largeThreshold = 44, largeButtonHeightBase = 36, largeButtonWidth = 56;
};

class ToolbarDesignWindow : public DesignWindow {
    Q_OBJECT
public:
    explicit ToolbarDesignWindow(QWidget *parent = nullptr);

    QToolBar *toolBar() const { return m_toolBar; }
    // The area below the toolbar; the window puts its content here.
    QWidget *content() const { return m_content; }
    bool largeButtons() const { return m_large; }
    void setLargeButtons(bool large);
    // The toolbar height a splitter drag asking for `requested` gives, from a toolbar now `current` high.
    static int snapToolbarHeight(int current, int requested, const ToolbarSizes &sizes = {});
    QAction *toolbarCmd() const { return m_toolbarCmd; }
    int toolbarHeight() const { return m_height; }
    QAction *textLabelsCmd() const { return m_textLabelsCmd; }

private:
    void applyHeight(int height);
    QToolBar *m_toolBar;
    QSplitter *m_splitter;
    QWidget *m_content;
    QAction *m_toolbarCmd, *m_textLabelsCmd;
    ToolbarSizes m_sizes;
    int m_height = 30; // the toolbar height last set, before a drag changes it
    bool m_large = false;
};

} // namespace vorn
