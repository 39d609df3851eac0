/*
 * Builds the size-correction and tab-order dialogs and the helpers they use. SizeFixDialog takes
 * one mode per axis from two radio groups and checks any given value. It then runs fixSizes over
 * the bounds of the selected controls and hands the before and after rectangles to the document's
 * applyBounds. TabOrderDialog lists the windowed children of one container that store a tab order,
 * sorted by that order, and the arrow buttons reorder the rows. Its apply writes each row index as
 * TabOrder inside one asOneStep. The size dialog reads the selection when it applies, while the
 * tab-order dialog reads it once when it is built.
 */
#include "designer/sizetaborderdialogs.h"

#include "designer/designcontext.h"
#include "framework/error.h"
#include "skin/launcherform.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

// Each axis is decided on its own, and a mode outside 1..3 leaves that axis as it is. Example:
// widths 40, 60 and 50 all become 40 in mode 1, 60 in mode 2, and `width` in mode 3. Only the size
// changes: setWidth and setHeight keep each rectangle's top-left corner.
std::vector<QRect> fixSizes(const std::vector<QRect> &rects, int widthMode, int width, int heightMode, int height)
{
    std::vector<QRect> out = rects;
    if (rects.empty())
        return out;
    // Scans every rectangle for the minimum in mode 1 or the maximum otherwise, then returns
    // `given` instead in mode 3; `get` picks the dimension, so one lambda serves both axes.
    auto pick = [&](int mode, int given, auto get) {
        int v = get(rects.front());
        for (const QRect &r : rects)
            v = mode == 1 ? std::min(v, get(r)) : std::max(v, get(r));
        return mode == 3 ? given : v;
    };
    if (widthMode >= 1 && widthMode <= 3) {
        const int w = pick(widthMode, width, [](const QRect &r) { return r.width(); });
        for (QRect &r : out)
            r.setWidth(w);
    }
    if (heightMode >= 1 && heightMode <= 3) {
        const int h = pick(heightMode, height, [](const QRect &r) { return r.height(); });
        for (QRect &r : out)
            r.setHeight(h);
    }
    return out;
}

namespace {

// Only some launcher controls keep a tab order in the skin; the launcher orders the others (the account
// and password fields) itself, so offering them would be undone on reading the skin back.
bool storesTabOrder(const WinControl &control)
{
    // The property is looked up by name in the control's class info, so presence is decided per
    // class, not per instance.
    return control.classInfo().findProperty(QStringLiteral("TabOrder")) != nullptr;
}

// The container whose children the dialog orders: the selected container, the parent of a selected
// control without children, or the parent of the first windowed control of a multiple selection.
WinControl *tabOrderContainer(const DesignContext &designer)
{
    const auto &sel = designer.selection();
    // With exactly one component selected, that component decides; with several, the first
    // windowed one does.
    if (sel.size() == 1) {
        auto *control = dynamic_cast<Control *>(sel.front());
        auto *w = dynamic_cast<WinControl *>(control);
        if (!w) // a control without a window (an image, a label) orders nothing: its container's children
            return control ? control->parent() : nullptr;
        // A windowed control with children orders those children, and a childless one hands over
        // to its parent. The form is returned as itself even when it is empty, because its parent
        // is not taken.
        return w->controlCount() == 0 && w != designer.form() ? w->parent() : w;
    }
    // Other selected controls are not looked at, so a multiple selection spanning several
    // containers orders only the first windowed control's siblings; a selection with no windowed
    // control gives null.
    for (Component *c : sel)
        if (auto *w = dynamic_cast<WinControl *>(c))
            return w->parent();
    return nullptr;
}

// The designed windowed children of `container`, with or without a stored tab order.
std::vector<WinControl *> windowedChildren(const DesignContext &designer, WinControl *container, bool stored)
{
    std::vector<WinControl *> out;
    // Only children owned by the designed form count. The `stored` flag splits them, so the calls
    // with true and false give the listed rows and the names in the note.
    if (container)
        for (Control *c : container->controls())
            if (auto *w = dynamic_cast<WinControl *>(c);
                w && w->owner() == designer.form() && storesTabOrder(*w) == stored)
                out.push_back(w);
    return out;
}

QString tabOrderRowText(int index, const WinControl &control)
{
    // Example: row 2 holding a control named Edit1 reads "2:  Edit1". The number is the 0-based
    // row, which is the same value apply writes as TabOrder.
    return QStringLiteral("%1:  %2").arg(index).arg(control.name());
}

} // namespace

std::vector<WinControl *> tabOrderControls(const DesignContext &designer)
{
    std::vector<WinControl *> out = windowedChildren(designer, tabOrderContainer(designer), true);
    // stable_sort keeps the container's child order among equal tab orders, so duplicates always
    // list the same way.
    std::stable_sort(out.begin(), out.end(),
                     [](WinControl *a, WinControl *b) { return a->tabOrder() < b->tabOrder(); });
    return out;
}

// ---------------------------------------------------------------- size correction

SizeFixDialog::SizeFixDialog(DesignContext &designer, QWidget *parent) : QDialog(parent), m_designer(designer)
{
    setWindowTitle(QStringLiteral("控件大小修正"));
    // Builds one axis box: radio ids equal their position (0..3, the fixSizes modes), the first is
    // checked, and a value field sits below. The group and field are returned through the
    // reference parameters into the members.
    auto group = [this](const QString &title, const QStringList &entries, QButtonGroup *&buttons, QLineEdit *&value) {
        auto *box = new QGroupBox(title);
        auto *l = new QVBoxLayout(box);
        buttons = new QButtonGroup(this);
        for (int i = 0; i < entries.size(); ++i) {
            auto *b = new QRadioButton(entries[i]);
            buttons->addButton(b, i);
            l->addWidget(b);
        }
        buttons->button(0)->setChecked(true);
        value = new QLineEdit(QStringLiteral("0"));
        // QIntValidator still lets intermediate text stand while typing, so apply parses and
        // range-checks the text itself.
        value->setValidator(new QIntValidator(1, 32767, value)); // digits only
        l->addWidget(value);
        return box;
    };
    auto *grid = new QGridLayout(this);
    grid->addWidget(group(QStringLiteral("宽"),
                          {QStringLiteral("无变化"), QStringLiteral("修正到最小宽度"), QStringLiteral("修正到最大宽度"),
                           QStringLiteral("修正到指定宽度")},
                          m_width, m_widthValue),
                    0, 0);
    grid->addWidget(group(QStringLiteral("高"),
                          {QStringLiteral("无变化"), QStringLiteral("修正到最小高度"), QStringLiteral("修正到最大高度"),
                           QStringLiteral("修正到指定高度")},
                          m_height, m_heightValue),
                    0, 1);
    auto *box = new QDialogButtonBox;
    box->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    // The dialog closes only when apply succeeds; a bad value keeps it open with the offending
    // field focused and selected.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (apply())
            accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(box, 1, 0, 1, 2);
}

// Button ids are the fixSizes modes, so 0 is no change and 3 uses the given value.
void SizeFixDialog::setModes(int widthMode, int heightMode)
{
    m_width->button(widthMode)->setChecked(true);
    m_height->button(heightMode)->setChecked(true);
}

void SizeFixDialog::setValues(const QString &width, const QString &height)
{
    m_widthValue->setText(width);
    m_heightValue->setText(height);
}

bool SizeFixDialog::apply()
{
    // Both given values are checked before anything is applied: a bad one changes nothing and is told,
    // in the words the inspector uses for a bad whole number, naming the field.
    int given[2] = {0, 0};
    const struct {
        QButtonGroup *mode;
        QLineEdit *value;
        const char *name;
    } fields[] = {{m_width, m_widthValue, "宽"}, {m_height, m_heightValue, "高"}};
    // Only an axis in mode 3 reads its field. Other axes keep 0 in `given`, which fixSizes ignores
    // for them.
    for (int i = 0; i < 2; ++i) {
        if (fields[i].mode->checkedId() != 3)
            continue;
        const QString text = fields[i].value->text().trimmed();
        bool ok = false;
        // Example: "abc" fails toInt and the message quotes the text; "0" parses but is below 1,
        // so the range message is used instead.
        given[i] = text.toInt(&ok);
        QString problem;
        if (!ok)
            problem = QStringLiteral("“%1”不是有效的整数。").arg(text);
        else if (given[i] < 1 || given[i] > 32767) // 0 and negatives are whole numbers: say the range
            problem = QStringLiteral("数值必须在 %1 和 %2 之间").arg(1).arg(32767);
        if (!problem.isEmpty()) {
            // The message is prefixed with the axis name, e.g. "宽：…", and goes to the designer's
            // report. Checking stops at the first bad field, so the other is not reported.
            m_designer.report(QStringLiteral("%1：%2").arg(QString::fromUtf8(fields[i].name), problem));
            fields[i].value->setFocus();
            fields[i].value->selectAll();
            return false;
        }
    }
    const int w = given[0], h = given[1];
    std::vector<Control *> controls;
    std::vector<QRect> rects;
    // The form itself and non-control components are skipped, so the form is never resized.
    for (Component *c : m_designer.selection())
        if (auto *control = dynamic_cast<Control *>(c); control && control != m_designer.form()) {
            controls.push_back(control);
            rects.push_back(control->boundsRect());
        }
    // controls, rects and after stay index-aligned, so change i pairs each control with its own
    // old and new rectangle.
    const std::vector<QRect> after = fixSizes(rects, m_width->checkedId(), w, m_height->checkedId(), h);
    std::vector<BoundsChange> changes;
    for (size_t i = 0; i < controls.size(); ++i)
        changes.push_back({controls[i], rects[i], after[i]});
    // applyBounds drops entries whose rectangle did not change, so a run that changes nothing
    // pushes no step.
    m_designer.document().applyBounds(changes, QStringLiteral("控件大小修正"));
    return true;
}

// ---------------------------------------------------------------- tab order

TabOrderDialog::TabOrderDialog(DesignContext &designer, QWidget *parent) : QDialog(parent), m_designer(designer)
{
    setWindowTitle(QStringLiteral("控件Tab顺序"));
    resize(345, 300);
    m_list = new QListWidget;
    // The rows are fixed here, and a selection change while the dialog is open does not refresh
    // them.
    m_controls = tabOrderControls(designer);
    for (WinControl *w : m_controls) {
        auto *item = new QListWidgetItem(m_list);
        // Each row keeps its control as a ComponentRef in UserRole. numberRows, row clicks and
        // apply all read it back from there, so row order, not m_controls, decides the result.
        item->setData(Qt::UserRole, QVariant::fromValue(ComponentRef(w)));
    }
    numberRows();
    QStringList others;
    // Children that store no tab order are named in the note instead of being listed as rows.
    for (WinControl *w : windowedChildren(designer, tabOrderContainer(designer), false))
        others << w->name();
    m_note = new QLabel;
    m_note->setWordWrap(true);
    if (!others.isEmpty())
        m_note->setText(
            QStringLiteral("%1 不保存Tab顺序，启动器按自身的顺序切换。").arg(others.join(QStringLiteral("、"))));
    else if (m_controls.empty())
        m_note->setText(QStringLiteral("这里没有可以设置Tab顺序的控件。"));
    // The note shows when some children are unlisted or there is nothing to order; otherwise it
    // stays hidden.
    m_note->setVisible(!others.isEmpty() || m_controls.empty());
    auto *up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    auto *down = new QToolButton;
    down->setArrowType(Qt::DownArrow);
    connect(up, &QToolButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QToolButton::clicked, this, [this] { moveCurrent(1); });
    // A click selects only that control in the designer, and only when the stored reference still
    // yields a component.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (Component *c = item->data(Qt::UserRole).value<ComponentRef>().get())
            m_designer.selectOnly(c);
    });
    auto *arrows = new QVBoxLayout;
    arrows->addWidget(up);
    arrows->addWidget(down);
    arrows->addStretch();
    auto *box = new QDialogButtonBox;
    box->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("关闭(&C)"), QDialogButtonBox::RejectRole);
    // OK applies, then closes; apply returns nothing to check.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *grid = new QGridLayout(this);
    grid->addLayout(arrows, 0, 0);
    grid->addWidget(m_list, 0, 1);
    grid->addWidget(m_note, 1, 0, 1, 2);
    grid->addWidget(box, 2, 0, 1, 2);
}

void TabOrderDialog::moveCurrent(int delta)
{
    // delta is -1 for up and 1 for down. With no current row, or a target past either end, nothing
    // happens; e.g. row 0 moved up stops at the to < 0 test.
    const int row = m_list->currentRow();
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= m_list->count())
        return;
    // The item is taken out and reinserted so its stored reference travels with it. The current
    // row follows it, and the rows are renumbered because both rows it passed changed index.
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
    numberRows();
}

void TabOrderDialog::numberRows()
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        // A row whose reference no longer yields a WinControl keeps its old text.
        if (auto *w = item->data(Qt::UserRole).value<ComponentRef>().as<WinControl>())
            item->setText(tabOrderRowText(i, *w));
    }
}

void TabOrderDialog::apply()
{
    // Row i becomes tab order i, written only where it differs. With stored orders 0, 1, 2, moving
    // row 2 up writes 1 and 2 for those two controls only.
    SkinDocument &doc = m_designer.document();
    std::vector<std::pair<WinControl *, int>> changes;
    for (int i = 0; i < m_list->count(); ++i) {
        auto *w = m_list->item(i)->data(Qt::UserRole).value<ComponentRef>().as<WinControl>();
        if (w && w->tabOrder() != i)
            changes.push_back({w, i});
    }
    if (changes.empty())
        return; // nothing changed: no step, and the skin stays unmodified
    // All writes go through setProperty inside one asOneStep, so they undo together, and a failing
    // write takes back the ones before it.
    doc.asOneStep(QStringLiteral("Tab顺序"), [&] {
        for (const auto &[w, order] : changes)
            doc.setProperty({w}, QStringLiteral("TabOrder"), order);
    });
}

} // namespace vorn
