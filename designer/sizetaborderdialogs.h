#pragma once
// The two dialogs of the designer's right-click menu: "控件大小修正" (make the selected controls' widths and
// heights the smallest, the largest or a given one) and "控件Tab顺序" (the order in which the children of a
// container take the focus). Each applies as one undoable step.
#include <QDialog>
#include <QRect>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;

namespace vorn {

class Control;
class DesignContext;
class WinControl;

// 0 no change, 1 the smallest, 2 the largest, 3 the given value.
std::vector<QRect> fixSizes(const std::vector<QRect> &rects, int widthMode, int width, int heightMode, int height);

// The windowed children of the container the tab order dialog works on whose tab order the skin keeps, in
// tab order; empty when the selection names no container.
std::vector<WinControl *> tabOrderControls(const DesignContext &designer);

class SizeFixDialog : public QDialog {
    Q_OBJECT
public:
    SizeFixDialog(DesignContext &designer, QWidget *parent = nullptr);
    void setModes(int widthMode, int heightMode);
    void setValues(const QString &width, const QString &height);
    // Applies the chosen sizes as one step; false (and the dialog stays) for a value that is no number.
    bool apply();

private:
    DesignContext &m_designer;
    QButtonGroup *m_width, *m_height;
    QLineEdit *m_widthValue, *m_heightValue;
};

class TabOrderDialog : public QDialog {
    Q_OBJECT
public:
    TabOrderDialog(DesignContext &designer, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }
    // Tells which children keep the launcher's own order (hidden when there are none).
    QLabel *note() const { return m_note; }
    void moveCurrent(int delta);
    // Gives each listed control its row as tab order, as one step.
    void apply();

private:
    void numberRows(); // "index:  name"
    DesignContext &m_designer;
    QListWidget *m_list;
    QLabel *m_note;
    std::vector<WinControl *> m_controls;
};

} // namespace vorn
