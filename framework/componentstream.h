#pragma once
// The binary component stream ("TPF0"): a root component with its properties and child records.
// Writer and reader work on the reflection layer only.
#include "framework/component.h"

#include <QStringList>

namespace vorn {

// Bounds of what a stream may make the reader build; a stream that needs more is refused.
struct StreamLimits {
    int maxComponents = 10000;       // components in one stream
    int maxCollectionItems = 100000; // items of one collection
};

// What reading skipped: properties that were unknown, of the wrong type or unresolvable.
struct ReadReport {
    QStringList skipped;
};

// Writes `root` and every component it streams as children (signature included).
QByteArray writeComponentStream(const Component &root);

// Reads a stream into the existing `root`: its properties go to root, each child record creates a
// component of the named class owned by root. Throws Error for a damaged stream, a missing signature,
// a root of another class, an unknown class or a control nested in a record that cannot parent it;
// property errors are skipped and listed in `report`.
void readComponentStream(const QByteArray &stream, Component &root, ReadReport *report = nullptr,
                         const StreamLimits &limits = {});
// The same for a stream that is read only to be checked: binary values (the bytes of pictures) are not
// copied, the components refer to the bytes of `stream` instead. So `root` and what it read must be gone
// before `stream` changes or goes. Pictures are most of a big skin, and copying them cost a check more
// than parsing the rest.
void checkComponentStream(const QByteArray &stream, Component &root, ReadReport *report = nullptr,
                          const StreamLimits &limits = {});

// Writes several components (never the root) with their children as a component list: each behind its
// own signature, the list ended by a zero byte. `root` is the form they belong to.
QByteArray writeComponentList(const std::vector<Component *> &components, const Component &root);

// Reads a component list into `owner` all or nothing: everything is read into a scratch owner first, so
// a damaged or refused stream adds nothing and changes nothing (Error is thrown). A name that `owner`
// already carries is replaced by a new one made from the class name; references resolve among the
// components read (following such renames), then among `owner`'s components, else they stay nil. The
// components of the list's top level that are controls are placed on `parent` (which must be owned by
// or be `owner`; null leaves them without parent). Returns the top-level components, in stream order.
std::vector<Component *> readComponentList(const QByteArray &stream, Component &owner, class WinControl *parent,
                                           ReadReport *report = nullptr, const StreamLimits &limits = {});

} // namespace vorn
