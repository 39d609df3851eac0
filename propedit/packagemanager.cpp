/*
 * Records which component classes each package registered, on which palette page and with which
 * bitmap, in m_packages, plus the classes registered without an icon in m_hidden. Both register
 * methods also add the classes to ClassRegistry. isClassHidden and componentBitmap answer from
 * these two lists. The constructor creates package 0 for the program, so m_current indexes a valid
 * package from the start.
 */
#include "propedit/packagemanager.h"

#include "framework/component.h"

#include <QFile>
#include <algorithm>

namespace vorn {

PackageManager::PackageManager()
{
    // Without this entry, registerComponents would index an empty vector.
    m_packages.push_back({}); // the program itself
}

PackageManager &PackageManager::instance()
{
    static PackageManager manager;
    return manager;
}

bool PackageManager::knows(const ClassInfo *cls) const
{
    for (const Package &p : m_packages)
        for (const ComponentRecord &r : p.components)
            if (r.cls == cls)
                return true;
    return false;
}

void PackageManager::registerComponents(const QString &page, const std::vector<const ClassInfo *> &classes)
{
    Package &current = m_packages[size_t(m_current)];
    for (const ClassInfo *cls : classes) {
        // Null classes and classes already recorded in any package are skipped. A second
        // registration neither moves a class to another page nor replaces its bitmap.
        if (!cls || knows(cls))
            continue;
        ClassRegistry::instance().add(cls);
        // The page name is cut to its first 255 characters.
        ComponentRecord record{page.left(255), cls, {}};
        const QString resource = QStringLiteral(":/palette/") + cls->name.toUpper();
        if (QFile::exists(resource))
            record.bitmap = QImage(resource);
        current.components.push_back(std::move(record));
    }
}

void PackageManager::registerNoIcon(const std::vector<const ClassInfo *> &classes)
{
    for (const ClassInfo *cls : classes)
        if (cls) {
            ClassRegistry::instance().add(cls);
            // The class is added to the registry every time, but listed as hidden only once.
            if (std::find(m_hidden.begin(), m_hidden.end(), cls) == m_hidden.end())
                m_hidden.push_back(cls);
        }
}

bool PackageManager::isClassHidden(const ClassInfo *cls) const
{
    // Each hidden class is tested with inheritsFrom, so hiding a class also hides its descendants.
    // A null class is never hidden.
    return cls &&
           std::any_of(m_hidden.begin(), m_hidden.end(), [&](const ClassInfo *h) { return cls->inheritsFrom(h); });
}

QImage PackageManager::componentBitmap(const Component &component) const
{
    // The match is on exact class identity: a descendant of a recorded class gets a null image.
    for (const Package &p : m_packages)
        for (const ComponentRecord &r : p.components)
            if (r.cls == &component.classInfo())
                return r.bitmap;
    return {};
}

} // namespace vorn
