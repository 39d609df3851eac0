#pragma once
// The white area the designed form sits on, with a margin around it. It holds the keyboard focus for the
// design (the designed controls take none) and hands keys to the designer.
#include <QWidget>

namespace vorn {

class FormDesigner;

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 12;

    explicit DesignCanvas(QWidget *parent = nullptr);
    void setDesigner(FormDesigner *designer) { m_designer = designer; }
    // Puts the form's widget at the margin and sizes the canvas around it.
    void showForm(QWidget *formWidget);
    void fitToForm();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FormDesigner *m_designer = nullptr;
    QWidget *m_formWidget = nullptr;
};

} // namespace vorn
