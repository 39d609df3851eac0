#pragma once
// A skin being edited: the launcher form, its undo stack and the one change signal every view listens to.
// Every edit, from whichever window, is a command on the undo stack; "modified" is the stack's clean state,
// so undoing back to the saved state clears it, and saving changes nothing in the form.
#include "framework/component.h"
#include "framework/value.h"

#include <QObject>
#include <QRect>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <vector>

namespace vorn {

class Collection;
class CollectionItem;
class Control;
class TuForm;
class WinControl;

// What changed in the document. The component of a removal is still alive while the signal runs. Reset
// comes twice around replacing the form: first with no component (forget every pointer into the old
// form), then with the new form.
struct ChangeEvent {
    enum Kind { PropertyChanged, Inserted, Removed, Renamed, Reordered, Reset };
    Kind kind = PropertyChanged;
    Component *component = nullptr;
    QString property; // published name or dotted path ("Left", "Font.Height"); "Name" for a rename
    Value oldValue, newValue;
};

// A bounds change of one control, as the designer's drags, nudges and layout commands make them. For the
// stand-in of a component without an area, the change is recorded as that component's design position.
struct BoundsChange {
    Control *control = nullptr;
    QRect before, after;
};

// The ids by which consecutive steps of one kind merge on the undo stack (QUndoCommand::id).
enum class MergeId : int {
    None = -1,
    PropertyWrite = 1,      // the same property of the same targets
    NudgeMove = 101,        // keyboard moves of the same controls
    NudgeSize = 102,        // keyboard resizes of the same controls
    CollectionEdit = 300,   // typing into the same items of one collection
    ItemPropertyWrite = 301 // the same property of the same items of one collection
};

class SkinDocument : public QObject {
    Q_OBJECT
public:
    // A document holding a new, empty launcher form.
    explicit SkinDocument(QObject *parent = nullptr);
    ~SkinDocument() override;

    TuForm *form() const { return m_form.get(); }
    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    QString filePath() const { return m_path; }

    // Replaces the form by the skin at `path` and forgets the undo history. Throws Error and keeps the
    // form, the path and the history when the file cannot be read.
    void load(const QString &path);
    // Replaces the form by a new, empty one with no path: a new skin is untitled, and 保存 asks for one.
    void clear();
    // Replaces the form by `form`, with no path (untitled, like a new skin), and forgets the undo history.
    void open(std::unique_ptr<TuForm> form);
    // Loads the skin at `path` (a recovered design) as unsaved changes to the skin at `savePath` (empty:
    // untitled). Throws Error like load.
    void loadAsModified(const QString &path, const QString &savePath);
    // Writes the skin to `path` through a temporary file and makes it the document's path; the form
    // itself is not changed. Throws Error when writing fails (the document stays modified).
    void save(const QString &path);

    // The objects selected in the designer; commands remember them so that undo and redo restore them.
    void setSelectionSource(std::function<std::vector<Component *>()> source) { m_selectionSource = std::move(source); }

    // ---- edits: each pushes one undoable step (and applies it) ----
    // Writes `value` to the property at `path` of every target; consecutive writes to the same property
    // of the same targets merge into one step. Throws Error (nothing changed) for a value that does not fit.
    // `text` names the step in the undo history (windows pass the name their row shows); empty names it
    // after the path.
    void setProperty(const std::vector<Component *> &targets, const QString &path, const Value &value,
                     const QString &text = {});
    // Replaces the image file of the owned picture at `path` ("Picture", "PictureHot" ...) of every target;
    // empty bytes clear it. Throws Error (nothing changed) for bytes that are no known picture format.
    void setPicture(const std::vector<Component *> &targets, const QString &path, const QByteArray &fileBytes,
                    const QString &text = {});
    // Records bounds changes the designer already applied live (a drag, a handle resize); `merge` lets
    // consecutive steps of the same kind on the same controls merge (keyboard nudges).
    void recordBounds(const std::vector<BoundsChange> &changes, const QString &text, MergeId merge = MergeId::None);
    // Applies and records bounds changes (layout commands, dialogs).
    void applyBounds(const std::vector<BoundsChange> &changes, const QString &text);
    // Throws Error for a name that is not an identifier or that another component carries.
    void rename(Component *component, const QString &name);
    // Reads a component list (see readComponentList) into the form, controls placed on `parent`; the
    // components read become the selection of the step. Throws Error and changes nothing on damage.
    std::vector<Component *> insertComponents(const QByteArray &list, WinControl *parent, const QString &text);
    // Deletes the components (never the form); components whose parent is deleted too go with it.
    void deleteComponents(const std::vector<Component *> &components, const QString &text);
    // Runs `edit` on the collection at `path` of `owner` (add, delete, move items, write their properties)
    // and records the result as one step; `mergeKey` above zero merges consecutive edits with the same key
    // (typing into an item's text). When `edit` throws, the collection is put back and the error passes on.
    void editCollection(Component *owner, const QString &path, const std::function<void(Collection &)> &edit,
                        const QString &text, int mergeKey = 0);
    // Writes `value` to the property at `path` of each of `items`, items of the collection at `collection`
    // of `owner`, as one step that keeps only those items' values: its cost does not grow with the
    // collection. Consecutive writes of the same property to the same items merge. Throws Error (nothing
    // changed) for an item of another collection or a value that does not fit. `text` as for setProperty.
    void setItemProperty(Component *owner, const QString &collection, const std::vector<CollectionItem *> &items,
                         const QString &path, const Value &value, const QString &text = {});
    // Replaces the items of the collection at `path` of `target` with copies of `content`'s items, as one
    // step (also when they are equal: the operator saved the list). Throws Error when `path` is no
    // collection of the same item class.
    void setCollection(Component *target, const QString &path, const Collection &content, const QString &text);
    // Moves each control, in the order given, to the top (front) or bottom of its parent's stacking order.
    void changeZOrder(const std::vector<Control *> &controls, bool toFront, const QString &text);

    // Runs `edits` (calls of the edits above) as one undo step called `text`. When one of them throws,
    // what the ones before it did is undone, no step remains, and the error passes on. A step that changed
    // nothing is not kept. Called again inside `edits`, the inner edits join the outer step.
    void asOneStep(const QString &text, const std::function<void()> &edits);

    // ---- for the commands ----
    // A stable address of a component for the undo history: its index among the form's components (-1 for
    // the form itself). Undo puts components back where they were, so the indices stay valid.
    int locate(const Component *c) const;
    Component *resolve(int locator) const;
    std::vector<int> locateAll(const std::vector<Component *> &components) const;
    std::vector<Component *> resolveAll(const std::vector<int> &locators) const;
    std::vector<Component *> currentSelection() const;
    void emitChange(const ChangeEvent &event) { Q_EMIT changed(event); }
    void restoreSelection(const std::vector<int> &locators) { Q_EMIT selectionRestored(resolveAll(locators)); }

Q_SIGNALS:
    void changed(const vorn::ChangeEvent &event);
    void modifiedChanged(bool modified);
    void filePathChanged(const QString &path);
    // An undo or redo step brings back the selection that went with it.
    void selectionRestored(const std::vector<vorn::Component *> &selection);

private:
    void replaceForm(std::unique_ptr<TuForm> form, const QString &path);
    std::unique_ptr<TuForm> m_form;
    QUndoStack m_undo;
    QString m_path;
    void dropLastStep();
    std::function<std::vector<Component *>()> m_selectionSource;
    int m_stepDepth = 0; // asOneStep calls running
};

} // namespace vorn
