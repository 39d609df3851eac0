#pragma once
// Components that are not controls have no area on the designed form, so the designer shows a stand-in for
// each: a 28 x 28 icon button with the component's name on a separate label centred underneath. The
// stand-in is selected, dragged, resized by its handles (which only move it) and deleted in the component's
// place, and its position is the component's design position. The name label is never a design target.
#include "framework/control.h"

#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_map>

class QWidget;

namespace vorn {

class SkinDocument;
struct ChangeEvent;

class ComponentPlaceholder : public Control {
public:
    static constexpr int kSize = 28;

    // Placed on `form` at the component's design position (clamped to the form).
    ComponentPlaceholder(Component &subject, WinControl &form, const QPixmap &icon);
    ~ComponentPlaceholder() override;

    Component *designSubject() override { return m_subject; }
    Component *subject() const { return m_subject; }
    const QPixmap &icon() const { return m_icon; }
    void setIcon(const QPixmap &icon);

    // Keeps the requested position inside the form, forces the size, writes the position into the
    // component's design position and centres the name label below.
    void setBounds(int left, int top, int width, int height) override;
    // Moves the stand-in to the component's design position (after an undo, say), clamped to the form.
    void followSubject();
    // The label shows the component's current name again.
    void refreshName();
    // The name label's widget and where it sits on the form (its left is centred under the stand-in).
    QWidget *nameLabel() const;
    QRect nameLabelRect() const;

protected:
    std::unique_ptr<ControlPeer> makeOwnPeer() override;

private:
    void placeLabel();
    Component *m_subject;
    WinControl &m_form;
    QPixmap m_icon;
    QPointer<QWidget> m_label;
};

// The designer's set of stand-ins for one designed form. It makes one for every component of the form
// that is not a control, and follows the document: inserted components get one, removed ones lose it, a
// rename relabels it, an undone move puts it back.
class PlaceholderManager {
public:
    using IconSource = std::function<QPixmap(const Component &)>;
    // Asked before a stand-in is made; answering false leaves the component without one (it can then not
    // be selected on the form).
    using CanShow = std::function<bool(const Component &)>;

    PlaceholderManager(WinControl &form, IconSource icons = {}, CanShow canShow = {});
    ~PlaceholderManager();

    // Makes stand-ins for every component the form owns that is not a control.
    void createAll();
    ComponentPlaceholder *create(Component &c);
    ComponentPlaceholder *find(const Component *c) const;
    void remove(const Component *c);
    void clear();
    void onDocumentChange(const ChangeEvent &e);

private:
    WinControl &m_form;
    IconSource m_icons;
    CanShow m_canShow;
    std::unordered_map<const Component *, std::unique_ptr<ComponentPlaceholder>> m_items;
};

} // namespace vorn
