/*
 * Turns picture files dropped on the designed form into one document change. readPictures loads
 * and checks each file and reports the ones it refuses. dropPictures then does one of two things.
 * It either sets a single state picture on the button under the drop point, found with controlAt
 * and quarterState, or it builds new components under a scratch owner, writes them out with
 * writeComponentList and inserts that list into the form through the document in one call.
 */
#include "designer/picturedrop.h"

#include "designer/formdesigner.h"
#include "designimport/designimport.h"
#include "framework/componentstream.h"
#include "framework/error.h"
#include "framework/picture.h"
#include "platform/inputfile.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <QFileInfo>
#include <QHash>

namespace vorn {

namespace {

// 64 shifted left by 20 bits, i.e. 64 MiB, passed to openInputFile as the size limit. When the
// open fails, the bytes stay empty and the file is refused below.
constexpr qint64 kMaxDroppedPicture = qint64(64) << 20;
// Indexed by quarterState's result, so the order must stay top left, top right, bottom left,
// bottom right.
const char *const kStateProperties[] = {"Picture", "PictureHot", "PictureDown", "PictureDisabled"};

struct Dropped {
    QString path, base;
    QByteArray bytes;
    QSize size;
};

std::vector<Dropped> readPictures(FormDesigner &designer, const QStringList &paths)
{
    std::vector<Dropped> out;
    QStringList refused;
    for (const QString &path : paths) {
        QFile file;
        QString error;
        // base is the file name without its last suffix: "icon.v2.png" gives "icon.v2".
        Dropped d{path, QFileInfo(path).completeBaseName(), {}, {}};
        if (openInputFile(file, path, &error, kMaxDroppedPicture))
            d.bytes = file.readAll();
        d.size = decodeImage(d.bytes).size();
        // A file is kept only if its bytes have a known graphic class and decode to a non-empty
        // size. A file that could not be read has empty bytes and fails both tests.
        if (Picture::graphicClassOf(d.bytes).isEmpty() || d.size.isEmpty())
            refused << QFileInfo(path).fileName();
        else
            out.push_back(std::move(d));
    }
    if (!refused.isEmpty())
        designer.report(QStringLiteral("不是可用的图片, 已忽略: %1").arg(refused.join(QStringLiteral(", "))));
    return out;
}

// The state a point inside a button's area picks.
int quarterState(const Control &button, QPoint formPoint)
{
    QPoint p = formPoint;
    // Subtracts the offsets of the button and of each ancestor below the form, turning the form
    // point into button coordinates.
    for (const Control *c = &button; c && !dynamic_cast<const CustomForm *>(c); c = c->parent())
        p -= QPoint(c->left(), c->top());
    // A point exactly on the middle counts as right or bottom: on an 80 x 40 button, local (40,
    // 10) is right and top, which gives state 1.
    const bool right = p.x() * 2 >= button.width(), bottom = p.y() * 2 >= button.height();
    return bottom ? (right ? 3 : 2) : (right ? 1 : 0);
}

Control *controlAt(WinControl &parent, QPoint point)
{
    const std::vector<Control *> &controls = parent.controls();
    // Walked from last to first so the control painted on top wins; invisible controls are
    // skipped.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if ((*it)->visible() && (*it)->boundsRect().contains(point)) {
            // The point is shifted into the container's own coordinates. If none of the
            // container's children is hit, the container itself is returned.
            if (auto *w = dynamic_cast<WinControl *>(*it); w && !w->controls().empty())
                if (Control *inner = controlAt(*w, point - w->boundsRect().topLeft()))
                    return inner;
            return *it;
        }
    return nullptr;
}

} // namespace

bool isDroppablePicture(const QString &path)
{
    static const QStringList suffixes = {"png", "jpg", "jpeg", "bmp", "gif"};
    // Compares only the last suffix, ignoring case: "a.PNG" passes, "a.png.txt" does not.
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

int dropPictures(FormDesigner &designer, const QStringList &paths, QPoint formPoint)
{
    TuForm *form = designer.form();
    if (!form)
        return 0;
    const std::vector<Dropped> pictures = readPictures(designer, paths);
    if (pictures.empty())
        return 0;
    SkinDocument &doc = designer.document();

    // One file onto a picture button: the state of the quarter it fell on.
    auto *button = dynamic_cast<TuImageButton *>(controlAt(*form, formPoint));
    // A single file whose name parses as a state picture skips this branch, even when dropped on a
    // button, and makes a new button instead.
    if (button && pictures.size() == 1 && !design::parseStateName(pictures[0].base).cls) {
        const int state = quarterState(*button, formPoint);
        doc.setPicture({button}, QLatin1String(kStateProperties[state]), pictures[0].bytes, QStringLiteral("放置图片"));
        designer.selectOnly(button);
        return 1;
    }

    // Everything else becomes new components, read in as one list: one step.
    Component scratch;
    auto names = newLauncherForm(); // names taken so far: the form's and the new ones
    for (Component *c : form->components())
        (new Component(names.get()))->setName(c->name());
    std::vector<Component *> made;
    QHash<QString, TuImageButton *> buttons;
    QPoint at = formPoint;
    for (const Dropped &d : pictures) {
        const design::StateName state = design::parseStateName(d.base);
        if (state.cls) {
            TuImageButton *&b = buttons[state.group];
            if (!b) {
                b = static_cast<TuImageButton *>(state.cls->create(&scratch));
                b->setName(names->uniqueName(state.cls->name));
                (new Component(names.get()))->setName(b->name());
                // Starts at zero size; each state file below grows it to the largest picture of
                // its group.
                b->setBounds(at.x(), at.y(), 0, 0);
                made.push_back(b);
                // Each new component sits 12 pixels right of and below the previous one, so they
                // do not cover each other.
                at += QPoint(12, 12);
            }
            b->setBounds(b->left(), b->top(), qMax(b->width(), d.size.width()), qMax(b->height(), d.size.height()));
            ButtonPicture *states[] = {b->picture(), b->pictureHot(), b->pictureDown(), b->pictureDisabled()};
            // state.state indexes the four pictures in the order of this array.
            states[state.state]->setData(d.bytes);
            continue;
        }
        auto *image = new TuImage(&scratch);
        image->setName(design::componentNameFor(*names, d.base));
        (new Component(names.get()))->setName(image->name());
        image->setBounds(at.x(), at.y(), d.size.width(), d.size.height());
        image->picture()->loadFromBytes(d.bytes);
        made.push_back(image);
        at += QPoint(12, 12);
    }
    try {
        const std::vector<Component *> inserted =
            doc.insertComponents(writeComponentList(made, scratch), form, QStringLiteral("放置图片"));
        designer.setSelection(inserted);
        // Counts files, not components: three state files that make one button return 3.
        return int(pictures.size());
    } catch (const Error &e) {
        designer.report(e.message());
        return 0;
    }
}

} // namespace vorn
