#pragma once
// One transparent layer above the designed form that draws the grab handles and the snap guides. It
// takes no input: the designer sees every press through the form's controls and tests the handles itself.
#include <QWidget>

namespace vorn {

class FormDesigner;

class DesignOverlay : public QWidget {
    Q_OBJECT
public:
    DesignOverlay(FormDesigner &designer, QWidget *host);

    // Repaints only the parts that changed: the handles and guides drawn before and the ones to draw now.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRegion currentRegion() const;
    FormDesigner &m_designer;
    QRegion m_painted;
};

} // namespace vorn
