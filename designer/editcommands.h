#pragma once
// The undoable steps of a skin document. Components are addressed by their index among the form's
// components (SkinDocument::locate), never by pointer: deleting and undoing makes new objects, and undo
// puts them back at the same indices.
#include "designer/skindocument.h"

#include <QUndoCommand>

namespace vorn {

// Common part: the selection before the step and after it, restored by undo and redo.
class DocumentCommand : public QUndoCommand {
public:
    DocumentCommand(SkinDocument &doc, const QString &text);
    void undo() final;
    void redo() final;
    // Makes the step's first application before it goes on the stack (it may throw, having changed
    // nothing); the stack's own first redo then does nothing.
    void prepare();

protected:
    virtual void apply(bool forward) = 0;
    // The first redo runs when the step is pushed; an edit the designer already made live skips it.
    virtual void firstRedo() { apply(true); }
    // The collection held by `path` of the component numbered `target`; null once either is gone.
    Collection *collectionAt(int target, const QString &path) const;
    // Tells the views that `path` of the component numbered `target` changed as a whole.
    void announceProperty(int target, const QString &path);
    SkinDocument &m_doc;
    std::vector<int> m_selBefore, m_selAfter;

private:
    enum { New, Prepared, Done } m_state = New;
};

// Property values by path; component references as names, so that they survive delete and undo.
using PropertySnapshot = std::vector<std::pair<QString, Value>>;

class PropertyCommand : public DocumentCommand {
public:
    struct Entry {
        int target;
        Value value; // what the step writes
        // Every property the write changed, the written one and those that follow it (a font written
        // ends the taking of the parent's font), before and after: undo and redo put all of them back.
        PropertySnapshot before, after;
    };
    PropertyCommand(SkinDocument &doc, const QString &text, const QString &path, std::vector<Entry> entries);
    int id() const override { return int(MergeId::PropertyWrite); }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(bool forward) override;
    void firstRedo() override;
    QString m_path;
    std::vector<Entry> m_entries;
};

class BoundsCommand : public DocumentCommand {
public:
    struct Entry {
        int target;
        QRect before, after;
    };
    BoundsCommand(SkinDocument &doc, const QString &text, std::vector<Entry> entries, bool applied, MergeId merge);
    int id() const override { return int(m_merge); }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(bool forward) override;
    void firstRedo() override;
    void announce(bool forward);
    std::vector<Entry> m_entries;
    bool m_applied;
    MergeId m_merge;
};

class RenameCommand : public DocumentCommand {
public:
    RenameCommand(SkinDocument &doc, int target, const QString &before, const QString &after);

private:
    void apply(bool forward) override;
    int m_target;
    QString m_before, m_after;
};

// Components read from a component list (create, paste, duplicate).
class InsertCommand : public DocumentCommand {
public:
    InsertCommand(SkinDocument &doc, const QString &text, const QByteArray &list, int parent);
    std::vector<Component *> inserted() const { return m_doc.resolveAll(m_top); }

private:
    void apply(bool forward) override;
    QByteArray m_list;
    int m_parent;
    std::vector<int> m_top, m_all;
};

class DeleteCommand : public DocumentCommand {
public:
    DeleteCommand(SkinDocument &doc, const QString &text, const std::vector<Component *> &components);
    bool isEmpty() const { return m_top.empty(); }

private:
    struct Placement {
        int ownerIndex, parent, childIndex;
    };
    struct Reference {
        int holder;
        QString property, target;
    };
    void apply(bool forward) override;
    QByteArray m_list;
    std::vector<int> m_top;         // top-level deleted components, ascending
    std::vector<Placement> m_place; // per top-level component
    std::vector<int> m_all;         // every deleted component in stream order, as it was
    std::vector<Reference> m_refs;  // references from components that stay
};

// The bytes an owned object streams besides its properties (a picture's image file).
class DataCommand : public DocumentCommand {
public:
    struct Entry {
        int target;
        QByteArray before, after; // as the object streams them
    };
    DataCommand(SkinDocument &doc, const QString &text, const QString &path, std::vector<Entry> entries);

private:
    void apply(bool forward) override;
    QString m_path;
    std::vector<Entry> m_entries;
};

// The items of a collection property ("EmbeddedFiles"), replaced as a whole: before and after are copies.
// The live collection is written in place (items in range keep their objects, surplus ones go, missing
// ones are added), so whoever holds its items (an open collection editor) keeps valid objects.
class CollectionCommand : public DocumentCommand {
public:
    // `applied`: the edit already happened live; `mergeKey` above zero merges consecutive steps with the
    // same key on the same collection (typing into an item's text).
    CollectionCommand(SkinDocument &doc, const QString &text, int target, const QString &path,
                      std::unique_ptr<Collection> before, std::unique_ptr<Collection> after, bool applied = false,
                      int mergeKey = 0);
    ~CollectionCommand() override;
    int id() const override { return m_mergeKey > 0 ? int(MergeId::CollectionEdit) : int(MergeId::None); }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(bool forward) override;
    void firstRedo() override;
    int m_target;
    QString m_path;
    std::unique_ptr<Collection> m_before, m_after;
    bool m_applied;
    int m_mergeKey;
};

// One property written on some items of a collection property. Only those items travel through the
// history, by index, with every value of theirs the write changed before and after, so that a write costs
// the same in a collection of ten items or of ten thousand. Consecutive writes of the same property to the
// same items merge (typing into an item's text).
class ItemPropertyCommand : public DocumentCommand {
public:
    struct Entry {
        int item;
        PropertySnapshot before, after;
    };
    // `value`: references as names, like PropertyCommand.
    ItemPropertyCommand(SkinDocument &doc, const QString &text, int target, const QString &collection,
                        const QString &path, std::vector<int> items, const Value &value);
    int id() const override { return int(MergeId::ItemPropertyWrite); }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(bool forward) override;
    void firstRedo() override;
    int m_target;
    QString m_collection, m_path;
    Value m_value;
    std::vector<Entry> m_entries;
};

// True when two objects hold the same published values (owned objects and collection items compared the
// same way, references by identity).
bool sameContent(const Persistent &a, const Persistent &b);

class ZOrderCommand : public DocumentCommand {
public:
    ZOrderCommand(SkinDocument &doc, const QString &text, const std::vector<Control *> &controls, bool toFront);

private:
    void apply(bool forward) override;
    std::vector<std::pair<int, int>> m_moves; // control, stacking index before
    bool m_toFront;
};

} // namespace vorn
