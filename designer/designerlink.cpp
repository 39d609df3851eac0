/*
 * Keeps the two connections that tie a receiver to a designer's document changes and selection
 * changes. It cuts them whenever another designer is followed or the link is destroyed.
 */
#include "designer/designerlink.h"

#include "designer/formdesigner.h"

namespace vorn {

bool DesignerLink::follow(FormDesigner *designer, QObject *receiver, std::function<void(const ChangeEvent &)> changed,
                          std::function<void()> selectionChanged)
{
    if (designer == m_designer)
        return false;
    // The link is cut before switching, so the old designer's signals never reach the receiver.
    cut();
    m_designer = designer;
    if (designer) {
        m_connections << QObject::connect(&designer->document(), &SkinDocument::changed, receiver, std::move(changed))
                      << QObject::connect(designer, &FormDesigner::selectionChanged, receiver,
                                          std::move(selectionChanged));
    }
    return true;
}

void DesignerLink::cut()
{
    for (const auto &c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

} // namespace vorn
