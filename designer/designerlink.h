#pragma once
// How a window follows a designer: it hears the designer's document change and its selection change,
// and nothing else. Following another designer cuts the old link first.
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <functional>

namespace vorn {

class FormDesigner;
struct ChangeEvent;

class DesignerLink {
public:
    DesignerLink() = default;
    DesignerLink(const DesignerLink &) = delete;
    DesignerLink &operator=(const DesignerLink &) = delete;
    ~DesignerLink() { cut(); }

    // Follows `designer` (null: none) on behalf of `receiver`, whose life bounds the link. False, and
    // nothing done, when `designer` is the one followed already.
    bool follow(FormDesigner *designer, QObject *receiver, std::function<void(const ChangeEvent &)> changed,
                std::function<void()> selectionChanged);
    FormDesigner *designer() const { return m_designer; }

private:
    void cut();
    QPointer<FormDesigner> m_designer;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vorn
