/*
 * Qt widgets for the launcher's input controls: a line edit for edits, a tree for the server list,
 * a drop-down for combo boxes (with a hand-drawn flat variant for the resolution chooser) and a
 * placeholder pane for the web browser. Each peer builds its widget in the constructor and then
 * copies the control's properties into it in apply(), which PeerBase calls with one property name
 * or with an empty name for everything. The tree and the server drop-down show the fixed sample
 * rows in kSampleServers, so a skin shows filled rows while it is designed.
 */
#include "skin/peers/inputpeers.h"

#include "framework/colors.h"
#include "skin/launchercontrols.h"
#include "skin/peers/peerutil.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>

namespace vorn {

namespace {

// Background goes to both Base (the inside of edits, lists and boxes) and Window, and text colour
// to Text, WindowText and ButtonText, so each of these widget kinds picks up the control's two
// colours.
void setColors(QWidget *w, std::int32_t background, std::int32_t text)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, toQColor(background));
    pal.setColor(QPalette::Window, toQColor(background));
    pal.setColor(QPalette::Text, toQColor(text));
    pal.setColor(QPalette::WindowText, toQColor(text));
    pal.setColor(QPalette::ButtonText, toQColor(text));
    w->setPalette(pal);
}

// The server list as a launcher fills it, so that the operator judges fonts and colours on real rows.
const char *const kSampleServers[][3] = {
    {"电信专区", "一区 龙腾四海", "二区 风云再起"},
    {"网通专区", "一区 王者归来", nullptr},
};

// A combo box for resolution controls; when the control is not 3D it paints over the native look
// with a flat one.
class ResolutionBox : public QComboBox {
public:
    explicit ResolutionBox(TuResolutionCombobox &combo) : m_combo(combo) {}

protected:
    void paintEvent(QPaintEvent *e) override
    {
        // The native paint runs first and the flat look is drawn over it whole, so nothing of the
        // native frame shows through.
        QComboBox::paintEvent(e);
        if (m_combo.ctl3D())
            return;
        // A flat box: a thin frame filled white, the current text, and the button picture at the right.
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, Qt::white);
        p.setPen(QColor(127, 157, 185));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r.adjusted(4, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, currentText());
        // The button is 17 pixels wide and sits inside the frame line: for a 100-pixel box
        // r.right() is 99, so the button covers x 82 to 98 and leaves the frame at 99. The text
        // rectangle stops 20 pixels from the right so that it clears the button.
        const QRect button(r.right() - 18 + 1, r.top() + 1, 18 - 1, r.height() - 2);
        const QImage &pic = m_picture.image(m_combo.buttonPicture()->graphicData(), button.size(),
                                            QRect(QPoint(0, 0), button.size()), pictureBudgetOf(m_combo));
        if (m_picture.refused())
            drawRefusedPicture(p, button);
        else if (!pic.isNull())
            p.drawImage(button.topLeft(), pic);
    }

private:
    TuResolutionCombobox &m_combo;
    DisplayPicture m_picture; // the button picture at the size of the button
};

// Stands in for the browser: a white, grey-framed box labelled in its centre.
class WebPane : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(200, 200, 200));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QColor(150, 150, 150));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("网页区域"));
    }
};

} // namespace

EditPeer::EditPeer(TuEdit &edit) : PeerBase(edit, new QLineEdit)
{
    // The cast holds because the constructor above handed PeerBase a QLineEdit.
    auto *line = static_cast<QLineEdit *>(widget());
    line->setFrame(true);
    // textEdited fires only on the user's typing, never on setText, so writing the model's text
    // back in apply() cannot loop into here. The line edit is the context object, so the
    // connection ends when the line edit is destroyed.
    QObject::connect(line, &QLineEdit::textEdited, line, [&edit](const QString &t) { edit.setText(t); });
}

void EditPeer::apply(const QString &name)
{
    PeerBase::apply(name);
    auto &edit = static_cast<TuEdit &>(control());
    auto *line = static_cast<QLineEdit *>(widget());
    if (name.isEmpty() || name == QLatin1String("Caption")) {
        // Setting the same text again would move the cursor and drop the selection, so it is
        // skipped when the texts already match.
        if (line->text() != edit.text())
            line->setText(edit.text());
    }
    if (name.isEmpty()) {
        const QChar pc = edit.passwordChar();
        line->setEchoMode(pc.isNull() ? QLineEdit::Normal : QLineEdit::Password);
        if (!pc.isNull())
            line->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(pc.unicode()));
        // A maxLength of zero or less means no limit from the control; 32767 is the largest length
        // a QLineEdit accepts.
        line->setMaxLength(edit.maxLength() > 0 ? edit.maxLength() : 32767);
    }
    if (name.isEmpty() || name == QLatin1String("Color") || name == QLatin1String("Font"))
        setColors(line, edit.color(), edit.font()->color());
}

TreeViewPeer::TreeViewPeer(TuTreeView &tree) : PeerBase(tree, new QTreeWidget)
{
    auto *view = static_cast<QTreeWidget *>(widget());
    view->header()->hide();
    // Root decoration follows showRoot() as it is.
    view->setRootIsDecorated(!tree.showRoot() ? false : true);
    view->setFrameShape(tree.borderStyle() ? QFrame::StyledPanel : QFrame::NoFrame);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setIndentation(14);
    for (const auto &group : kSampleServers) {
        auto *g = new QTreeWidgetItem(view, {QString::fromUtf8(group[0])});
        // A group takes at most two servers; a null entry ends it early, so the second group gets
        // one.
        for (int i = 1; i < 3 && group[i]; ++i)
            new QTreeWidgetItem(g, {QString::fromUtf8(group[i])});
        g->setExpanded(true);
    }
    // The first server of the first group starts out selected, so the highlight colours can be
    // judged too.
    if (QTreeWidgetItem *first = view->topLevelItem(0))
        if (first->childCount())
            view->setCurrentItem(first->child(0));
    // The viewport was created with the view; it routes input like the view itself.
}

void TreeViewPeer::apply(const QString &name)
{
    PeerBase::apply(name);
    auto &tree = static_cast<TuTreeView &>(control());
    if (name.isEmpty() || name == QLatin1String("Color") || name == QLatin1String("Font")) {
        auto *view = static_cast<QTreeWidget *>(widget());
        setColors(view, tree.color(), tree.font()->color());
        QPalette pal = view->palette();
        // The highlight is white at alpha 60 laid over the control's own background, and selected
        // text keeps the font colour, so a selected row stays in the skin's colours.
        pal.setColor(QPalette::Highlight, QColor(255, 255, 255, 60));
        pal.setColor(QPalette::HighlightedText, toQColor(tree.font()->color()));
        view->setPalette(pal);
        // Without auto-fill the viewport would not paint the Base colour that setColors set.
        view->viewport()->setAutoFillBackground(true);
    }
}

// A resolution combo gets the flat-painting ResolutionBox and every other combo a plain QComboBox;
// the cast to QComboBox gives both arms of the conditional one type.
ComboBoxPeer::ComboBoxPeer(TuComboBoxBase &combo)
    : PeerBase(combo, dynamic_cast<TuResolutionCombobox *>(&combo)
                          ? static_cast<QComboBox *>(new ResolutionBox(static_cast<TuResolutionCombobox &>(combo)))
                          : new QComboBox)
{
}

void ComboBoxPeer::apply(const QString &name)
{
    PeerBase::apply(name);
    auto &combo = static_cast<TuComboBoxBase &>(control());
    auto *box = static_cast<QComboBox *>(widget());
    if (name.isEmpty() || name == QLatin1String("Items") || name == QLatin1String("ItemIndex") ||
        name == QLatin1String("Caption")) {
        // The list is rebuilt whole for any of the three names, since the current index depends on
        // the items.
        QStringList items = combo.items()->strings();
        if (items.isEmpty() && dynamic_cast<TuServerCombobox *>(&combo))
            items = {QString::fromUtf8(kSampleServers[0][1]), QString::fromUtf8(kSampleServers[0][2])};
        box->clear();
        box->addItems(items);
        // A negative itemIndex selects the first item, or nothing when there are no items.
        box->setCurrentIndex(combo.itemIndex() >= 0 ? combo.itemIndex() : (items.isEmpty() ? -1 : 0));
        // dropDownCount is raised to at least 1; a count of 0 shows one row.
        box->setMaxVisibleItems(std::max(1, combo.dropDownCount()));
    }
    if (name.isEmpty() || name == QLatin1String("Color") || name == QLatin1String("Font"))
        setColors(box, combo.color(), combo.font()->color());
}

WebBrowserPeer::WebBrowserPeer(TuWebBrowser &web) : PeerBase(web, new WebPane) {}

} // namespace vorn
