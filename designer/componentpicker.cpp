#include "designer/componentpicker.h"

#include "designer/formdesigner.h"
#include "skin/launcherform.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace vorn {

namespace {

// The component's current name in bold, then its class in grey (the highlight's colour when current).
class PickerDelegate : public QStyledItemDelegate {
public:
    explicit PickerDelegate(ComponentPicker *picker) : QStyledItemDelegate(picker), m_picker(picker) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, p);
        const Component *c = m_picker->componentAt(index.row());
        if (!c)
            return;
        const bool current = option.state & QStyle::State_Selected;
        QFont bold = option.font;
        bold.setBold(true);
        const QRect r = option.rect.adjusted(2, 0, 0, 0);
        p->save();
        p->setFont(bold);
        p->setPen(current ? option.palette.highlightedText().color() : option.palette.text().color());
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, c->name());
        const int w = QFontMetrics(bold).horizontalAdvance(c->name());
        p->setFont(option.font);
        p->setPen(current ? option.palette.highlightedText().color() : QColor(0x80, 0x80, 0x80));
        p->drawText(r.adjusted(w + 12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, c->className());
        p->restore();
    }

private:
    ComponentPicker *m_picker;
};

} // namespace

ComponentPicker::ComponentPicker(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new PickerDelegate(this));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_following || !m_designer)
            return;
        if (Component *c = componentAt(index))
            m_designer->selectOnly(c); // the keyboard focus stays here
    });
}

void ComponentPicker::setDesigner(FormDesigner *designer)
{
    if (designer == m_designer)
        return;
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_designer = designer;
    if (designer) {
        m_connections << connect(&designer->document(), &SkinDocument::changed, this, &ComponentPicker::onChange)
                      << connect(designer, &FormDesigner::selectionChanged, this, &ComponentPicker::followSelection)
                      << connect(designer, &FormDesigner::designBegun, this, &ComponentPicker::refill);
    }
    refill();
}

Component *ComponentPicker::componentAt(int index) const
{
    return index >= 0 && index < count() ? static_cast<Component *>(itemData(index).value<void *>()) : nullptr;
}

int ComponentPicker::indexOf(const Component *c) const
{
    for (int i = 0; i < count(); ++i)
        if (componentAt(i) == c)
            return i;
    return -1;
}

void ComponentPicker::refill()
{
    m_following = true;
    clear();
    if (m_designer && m_designer->form()) {
        TuForm *form = m_designer->form();
        addItem(form->name(), QVariant::fromValue<void *>(form));
        for (Component *c : form->components())
            addItem(c->name(), QVariant::fromValue<void *>(c));
    }
    m_following = false;
    followSelection();
}

void ComponentPicker::onChange(const ChangeEvent &e)
{
    switch (e.kind) {
    case ChangeEvent::Reset:
        if (!e.component) {
            m_following = true;
            clear(); // the form goes; the designer's next start fills the list again
            m_following = false;
        }
        return;
    case ChangeEvent::Inserted:
        if (m_designer && m_designer->form() && e.component->owner() == m_designer->form() && indexOf(e.component) < 0)
            addItem(e.component->name(), QVariant::fromValue<void *>(e.component));
        return;
    case ChangeEvent::Removed:
        if (const int i = indexOf(e.component); i >= 0) {
            m_following = true;
            removeItem(i);
            m_following = false;
        }
        return;
    case ChangeEvent::Renamed:
        if (const int i = indexOf(e.component); i >= 0)
            setItemText(i, e.component->name());
        return;
    default:
        return;
    }
}

void ComponentPicker::followSelection()
{
    if (!m_designer)
        return;
    const auto &sel = m_designer->selection();
    m_following = true;
    setCurrentIndex(sel.size() == 1 ? indexOf(sel.front()) : -1);
    m_following = false;
}

} // namespace vorn
