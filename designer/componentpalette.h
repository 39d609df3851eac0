#pragma once
// The palette of launcher classes on the right of the skin editor: a click on an entry makes its class the
// one the next press on the designed form places; "<<点击取消组件选择>>" clears the choice. The entry stays
// highlighted until the component is placed or the choice is cleared.
#include <QListWidget>
#include <QPointer>

namespace vorn {

class ClassInfo;
class FormDesigner;

class ComponentPalette : public QListWidget {
    Q_OBJECT
public:
    static inline const QString kCancelCaption = QStringLiteral("<<点击取消组件选择>>");
    explicit ComponentPalette(QWidget *parent = nullptr);
    void setDesigner(FormDesigner *designer);
    // Chooses the entry with `caption` as a click would.
    void choose(const QString &caption);

private:
    void follow(const ClassInfo *cls);
    QPointer<FormDesigner> m_designer;
    QMetaObject::Connection m_connection;
};

} // namespace vorn
