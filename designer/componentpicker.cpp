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
        if (m_following || !m_link.designer())
            return;
        if (Component *c = componentAt(index))
            m_link.designer()->selectOnly(c); // the keyboard focus stays here
    });
}

void ComponentPicker::setDesigner(FormDesigner *designer)
{
    if (!m_link.follow(
            designer, this, [this](const ChangeEvent &e) { onChange(e); }, [this] { followSelection(); }))
        return;
    refill();
}

Component *ComponentPicker::componentAt(int index) const
{
    return index >= 0 && index < count() ? itemData(index).value<ComponentRef>().get() : nullptr;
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
    FormDesigner *designer = m_link.designer();
    m_listed = designer ? designer->form() : nullptr;
    if (TuForm *form = designer ? designer->form() : nullptr) {
        addItem(form->name(), QVariant::fromValue(ComponentRef(form)));
        for (Component *c : form->components())
            addItem(c->name(), QVariant::fromValue(ComponentRef(c)));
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
            m_listed = nullptr;
            m_following = false;
        }
        return;
    case ChangeEvent::Inserted:
        if (FormDesigner *d = m_link.designer();
            d && d->form() && e.component->owner() == d->form() && indexOf(e.component) < 0) {
            // In the form's order: undo puts a deleted component back at its old place, not at the end.
            const int place = e.component->componentIndex();
            int row = 1; // after the form
            while (row < count() && componentAt(row) && componentAt(row)->componentIndex() < place)
                ++row;
            insertItem(row, e.component->name(), QVariant::fromValue(ComponentRef(e.component)));
        }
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
    FormDesigner *designer = m_link.designer();
    if (!designer)
        return;
    if (designer->form() != m_listed)
        return refill(); // the designer started (or stopped) designing a form: list that one
    const auto &sel = designer->selection();
    m_following = true;
    setCurrentIndex(sel.size() == 1 ? indexOf(sel.front()) : -1);
    m_following = false;
}

} // namespace vorn
