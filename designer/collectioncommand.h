#pragma once
// Undoable edits of a collection owned by a component (the form's embedded files and any other collection
// property): the items are kept as their published values before and after the edit, so adding,
// deleting, moving and editing items are all the same kind of step.
#include "designer/editcommands.h"

namespace vorn {

class Collection;

// The published values of every item, in item order.
using CollectionSnapshot = std::vector<PropertySnapshot>;
CollectionSnapshot snapshotCollection(const Collection &collection);
// Makes the collection hold the snapshot's items. Items that stay in range are written in place, so
// whoever holds them (an open editor) keeps valid objects; surplus items go, missing ones are added.
void restoreCollection(Collection &collection, const CollectionSnapshot &snapshot, const Component *root);

class CollectionCommand : public DocumentCommand {
public:
    CollectionCommand(SkinDocument &doc, const QString &text, int owner, const QString &path, CollectionSnapshot before,
                      CollectionSnapshot after, int mergeKey);
    int id() const override { return m_mergeKey > 0 ? 300 : -1; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(bool forward) override;
    void firstRedo() override { announce(); } // the edit ran live
    void announce();
    int m_owner;
    QString m_path;
    CollectionSnapshot m_before, m_after;
    int m_mergeKey;
};

} // namespace vorn
