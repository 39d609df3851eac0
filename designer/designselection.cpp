/*
 * Keeps the selected components in a vector, rejecting nulls and repeats. It emits changed only
 * when the list really differs.
 */
#include "designer/designselection.h"

#include <algorithm>

namespace vorn {

bool DesignSelection::contains(const Component *c) const
{
    return std::find(m_list.begin(), m_list.end(), c) != m_list.end();
}

void DesignSelection::add(Component *c)
{
    if (!c || contains(c))
        return;
    m_list.push_back(c);
    Q_EMIT changed();
}

bool DesignSelection::remove(Component *c)
{
    // std::erase removes every copy and returns how many it removed; zero means no change and no
    // signal.
    if (std::erase(m_list, c) == 0)
        return false;
    Q_EMIT changed();
    return true;
}

void DesignSelection::set(const std::vector<Component *> &list)
{
    std::vector<Component *> next;
    for (Component *c : list)
        if (c && std::find(next.begin(), next.end(), c) == next.end())
            next.push_back(c);
    // A cleaned list equal to the current one, such as {a,a,null} against {a}, sends no signal.
    if (next == m_list)
        return;
    m_list = std::move(next);
    Q_EMIT changed();
}

} // namespace vorn
