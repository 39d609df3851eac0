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

} // namespace vorn
