#pragma once
// The package manager: which component classes were registered by which package (the program itself is
// the only one here), their palette pages and bitmaps, and the classes registered without an icon. It
// answers the designer's two questions: is a class hidden, and which palette bitmap a component has.
#include "framework/classinfo.h"

#include <QImage>
#include <QStringList>
#include <vector>

namespace vorn {

class Component;

class PackageManager {
public:
    struct ComponentRecord {
        QString page; // palette page, at most 255 characters
        const ClassInfo *cls = nullptr;
        QImage bitmap;
    };
    struct Package {
        QString fileName, description; // the program's own package has no file
        QStringList units, requiredPackages;
        std::vector<ComponentRecord> components;
    };

    PackageManager();
    // The one of the program, made at start-up.
    static PackageManager &instance();

    const std::vector<Package> &packages() const { return m_packages; }
    // Registers classes for streaming and records them on `page` for the current package; a class some
    // package already knows is left as it is. The bitmap is the resource ":/palette/<CLASS NAME>" (upper
    // case) when the program carries one.
    void registerComponents(const QString &page, const std::vector<const ClassInfo *> &classes);
    // Registers classes for streaming that the palette does not show.
    void registerNoIcon(const std::vector<const ClassInfo *> &classes);
    // True when the class is, or descends from, a class registered without an icon.
    bool isClassHidden(const ClassInfo *cls) const;
    // The bitmap of the first record of exactly the component's class, or a null image.
    QImage componentBitmap(const Component &component) const;
    // The registration group of registrations made now: the package being loaded, else the program's (0).
    int currentGroup() const { return m_current; }

private:
    bool knows(const ClassInfo *cls) const;
    std::vector<Package> m_packages;
    std::vector<const ClassInfo *> m_hidden;
    int m_current = 0;
};

} // namespace vorn
