/*
 * Turns a decoded layered design into a launcher form in two passes. planLayers first sorts every
 * layer into skipped, background, picture or button state, and grows the union of the state layers
 * for each button group. checkWork then prices the whole import in pixels before any layer is
 * decoded. The second pass in importDesign decodes each kept layer, counts its PNG against the
 * picture budget, and either makes a TuImage or adds a state picture to the group's single
 * TuImageButton. importDesignFile wraps this around a mapped file and rechecks the file
 * afterwards; reportText and reportJson render the ImportReport filled along the way.
 */
#include "designimport/designimport.h"

#include "designimport/orareader.h"
#include "designimport/pngcodec.h"
#include "designimport/psdreader.h"
#include "framework/error.h"
#include "framework/picturebudget.h"
#include "platform/mappedfile.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vorn::design {

namespace {

// Indexed by the numbers stateOf returns, so the order must stay normal, hover, down, disabled.
const char *const kStateNames[] = {"normal", "hover", "down", "disabled"};

// Maps each English state word and its alternative spelling to 0..3 after trimming and
// lowercasing, so " Hover " gives 1; any other text gives -1.
int stateOf(const QString &text)
{
    static const QHash<QString, int> states = {{QStringLiteral("normal"), 0},   {QStringLiteral("正常"), 0},
                                               {QStringLiteral("hover"), 1},    {QStringLiteral("悬停"), 1},
                                               {QStringLiteral("down"), 2},     {QStringLiteral("按下"), 2},
                                               {QStringLiteral("disabled"), 3}, {QStringLiteral("禁用"), 3}};
    return states.value(text.trimmed().toLower(), -1);
}

// Registers the launcher classes before each palette walk. It then returns the first palette entry
// whose caption matches exactly or whose class name matches ignoring case, and null when none
// does.
const ClassInfo *classOf(const QString &text)
{
    registerLauncherClasses();
    for (const PaletteEntry &e : launcherPalette())
        if (e.caption == text || e.cls->name.compare(text, Qt::CaseInsensitive) == 0)
            return e.cls;
    return nullptr;
}

// State 0 and any number outside 1..3 fall to the normal picture.
ButtonPicture *statePicture(TuImageButton &button, int state)
{
    switch (state) {
    case 1:
        return button.pictureHot();
    case 2:
        return button.pictureDown();
    case 3:
        return button.pictureDisabled();
    default:
        return button.picture();
    }
}

// What the first pass decides for one layer, before any pixels are decoded.
struct Plan {
    enum Kind { Skip, Background, Picture, State } kind = Skip;
    QRect visible; // the layer's bounds within the canvas
    StateName state;
};

// The layer's picture over `target`: the file's own PNG when the layer covers exactly that, else cut or
// padded from its pixels.
QByteArray pictureOver(const LayeredDesign &design, int index, const QRect &target)
{
    const QRect bounds = design.layers[size_t(index)].bounds;
    // Only an exact match reuses the file's PNG; a layer cut to the canvas or padded to a button's
    // union is decoded and encoded again.
    if (bounds == target)
        return design.png(index);
    return encodePng(placeInto(design.pixels(index), bounds.topLeft(), target));
}

// The first pass fills each layer's reason in the report and returns one Plan per layer, in the
// design's bottom-first order. A layer is skipped for the first of these that applies: group,
// hidden, empty, no data, outside the canvas. The lowest remaining layer becomes the background;
// later layers become states when their names parse, else pictures.
std::vector<Plan> planLayers(const LayeredDesign &design, ImportReport &report, QHash<QString, QRect> &unions)
{
    QHash<QString, QString> given; // group and state -> the layer that gives that picture
    const QRect canvas(0, 0, design.width, design.height);
    std::vector<Plan> plans(design.layers.size());
    bool haveBackground = false;
    for (size_t i = 0; i < design.layers.size(); ++i) {
        const DesignLayer &layer = design.layers[i];
        ImportedLayer &out = report.layers[i];
        Plan &plan = plans[i];
        plan.visible = layer.bounds.intersected(canvas);
        if (layer.group)
            out.reason = QStringLiteral("a group, not a picture");
        else if (layer.hidden)
            out.reason = QStringLiteral("hidden");
        else if (layer.bounds.isEmpty())
            out.reason = QStringLiteral("no pixels");
        else if (layer.noData)
            out.reason = QStringLiteral("no pixel data in the file");
        else if (plan.visible.isEmpty())
            out.reason = QStringLiteral("outside the canvas");
        if (!out.reason.isEmpty())
            continue;
        if (plan.visible != layer.bounds)
            out.notes << QStringLiteral("cut to the canvas");
        // Layers are bottom first, so the background is the lowest shown layer; its name is never
        // parsed, so a CLASS@STATE name on it makes no button.
        if (!haveBackground) {
            haveBackground = true;
            plan.kind = Plan::Background;
            continue;
        }
        plan.state = parseStateName(layer.name);
        if (plan.state.cls) {
            // The key is the group plus the state number, e.g. "TuStartBtton#2@1" for a hover
            // picture; the lower layer keeps it, and any later layer with the same key is skipped.
            const QString key = plan.state.group + QLatin1Char('@') + QString::number(plan.state.state);
            if (given.contains(key)) {
                out.reason = QStringLiteral("the layer \"%1\" below already gives this picture").arg(given[key]);
                continue;
            }
            given.insert(key, layer.name);
            plan.kind = Plan::State;
            QRect &u = unions[plan.state.group];
            // A null QRect marks a group not seen yet. Example: normal at 10,10 100x40 and hover
            // at 8,8 104x44 give a union of 8,8 104x44, which becomes the bounds of the button and
            // of each of its pictures.
            u = u.isNull() ? plan.visible : u.united(plan.visible);
        } else {
            plan.kind = Plan::Picture;
            // A name with '@' that did not parse still places the layer as a picture, with the
            // problem as its reason; without '@' the problem is empty.
            out.reason = plan.state.problem;
        }
    }
    return plans;
}

qint64 area(const QRect &r)
{
    // Multiplied in 64 bits so that a large rectangle cannot overflow int.
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// Refuses, before any layer is decoded, a design whose layers would take more work than `maxWork` pixels:
// each shown layer is decoded (or checked) whole and its picture encoded at the size it is kept.
void checkWork(const LayeredDesign &design, const std::vector<Plan> &plans, const QHash<QString, QRect> &unions,
               qint64 maxWork)
{
    const QRect canvas(0, 0, design.width, design.height);
    qint64 work = 0;
    for (size_t i = 0; i < plans.size(); ++i) {
        const Plan &plan = plans[i];
        if (plan.kind == Plan::Skip)
            continue;
        // Each shown layer is decoded at its full bounds even when cut, then encoded at what is
        // kept: the canvas for the background, the group union for each state, the visible part
        // otherwise. E.g. a 2000x1000 picture layer half outside the canvas costs 2,000,000 +
        // 1,000,000 = 3,000,000.
        const QRect kept = plan.kind == Plan::Background ? canvas
                           : plan.kind == Plan::State    ? unions.value(plan.state.group)
                                                         : plan.visible;
        work += area(design.layers[i].bounds) + area(kept);
    }
    // The message rounds both figures down to whole millions.
    if (work > maxWork)
        throw Error(QStringLiteral("the layers of the design would take %1 million pixels to decode and encode, "
                                   "more than the %2 million one import may take")
                        .arg(work / 1000000)
                        .arg(maxWork / 1000000));
}

} // namespace

// Splits NAME@STATE at the last '@', and CLASS#KEY at the last '#' of the part before it, trimming
// each piece. A name without '@' returns an empty StateName with no problem. An unknown state, an
// unknown class, or a class not derived from TuImageButton returns one with only the problem set.
StateName parseStateName(const QString &name)
{
    StateName out;
    const qsizetype at = name.lastIndexOf(u'@');
    if (at < 0)
        return out;
    const int state = stateOf(name.mid(at + 1));
    if (state < 0) {
        out.problem = QStringLiteral("\"%1\" is not a state (normal, hover, down, disabled)").arg(name.mid(at + 1));
        return out;
    }
    const QString group = name.left(at).trimmed();
    const qsizetype hash = group.lastIndexOf(u'#');
    const QString cls = (hash < 0 ? group : group.left(hash)).trimmed();
    const ClassInfo *info = classOf(cls);
    if (!info) {
        out.problem = QStringLiteral("\"%1\" is not a launcher class").arg(cls);
        return out;
    }
    if (!info->inheritsFrom(&TuImageButton::staticClassInfo())) {
        out.problem = QStringLiteral("%1 has no state pictures").arg(info->name);
        return out;
    }
    out.cls = info;
    out.state = state;
    // Spelled either way, a class is one class: the key is its class name and the part after '#'.
    out.group = info->name + (hash < 0 ? QString() : QLatin1Char('#') + group.mid(hash + 1).trimmed());
    return out;
}

// Keeps ASCII letters and digits only; each run of other characters between kept ones becomes one
// '_', and runs at either end vanish. "Start game!" gives "Start_game", "2 logo" gives
// "Image_2_logo", and text with no ASCII letter or digit gives "Image". A taken name gets a number
// from 2 on appended: Image, Image2, Image3.
QString componentNameFor(const TuForm &form, const QString &text)
{
    QString base;
    bool gap = false;
    for (const QChar ch : text) {
        const bool ok = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9');
        if (ok) {
            if (gap && !base.isEmpty())
                base += u'_';
            base += ch;
        }
        gap = !ok;
    }
    if (base.isEmpty())
        base = QStringLiteral("Image");
    else if (base[0].isDigit())
        base.prepend(QStringLiteral("Image_"));
    // Truncation happens before any number suffix is added.
    base.truncate(60);
    QString name = base;
    for (int n = 2; form.findComponent(name); ++n)
        name = base + QString::number(n);
    return name;
}

std::unique_ptr<LayeredDesign> readDesign(QByteArrayView file)
{
    // These are the PSD signature and the ZIP local-header signature that OpenRaster archives
    // begin with.
    if (file.startsWith("8BPS"))
        return readPsd(file);
    if (file.startsWith("PK\x03\x04"))
        return readOra(file);
    throw Error(QStringLiteral("neither a Photoshop document (.psd) nor an OpenRaster design (.ora)"));
}

// The report is filled before planning, so every layer starts as "skipped" with the reader's
// notes; only layers the second pass reaches are overwritten. Nothing is decoded before checkWork
// has accepted the design. The report is handed out only once the form is built; any throw loses
// both.
std::unique_ptr<TuForm> importDesign(const LayeredDesign &design, ImportReport *reportOut,
                                     const ImportProgress &progress, qint64 maxWorkPixels)
{
    ImportReport report;
    report.width = design.width;
    report.height = design.height;
    report.layers.resize(design.layers.size());
    for (size_t i = 0; i < design.layers.size(); ++i) {
        report.layers[i].name = design.layers[i].name;
        report.layers[i].notes = design.layers[i].notes;
        report.layers[i].became = QStringLiteral("skipped");
    }
    QHash<QString, QRect> unions;
    const std::vector<Plan> plans = planLayers(design, report, unions);
    checkWork(design, plans, unions, maxWorkPixels);
    // The skin keeps every layer's picture, also where layers share one: all of them count.
    PictureBudget budget;

    auto form = newLauncherForm();
    form->setClientWidth(design.width);
    form->setClientHeight(design.height);
    QHash<QString, TuImageButton *> buttons;
    // Counts each picture against the budget as it is made, so a design over the budget stops at
    // the first picture that crosses it, and the error names that layer.
    const auto kept = [&](const QByteArray &picture, size_t i) {
        if (!budget.take(picture.size()))
            throw Error(QStringLiteral("%1: the pictures of the design take more than the %2 MB that the pictures "
                                       "of a skin may take (setting VORN_PICTURE_BUDGET_BYTES); refused at "
                                       "layer \"%3\"")
                            .arg(kPictureTooBig)
                            .arg(budget.limit() / 1000000)
                            .arg(design.layers[i].name));
        return picture;
    };
    for (size_t i = 0; i < plans.size(); ++i) {
        const Plan &plan = plans[i];
        ImportedLayer &out = report.layers[i];
        const int index = int(i);
        try {
            if (plan.kind == Plan::Background || plan.kind == Plan::Picture) {
                // The background is fixed to the whole canvas, so pictureOver pads or cuts its
                // layer to the canvas size.
                const QRect bounds =
                    plan.kind == Plan::Background ? QRect(0, 0, design.width, design.height) : plan.visible;
                auto *image = new TuImage(form.get());
                image->setName(plan.kind == Plan::Background ? componentNameFor(*form, QStringLiteral("Background"))
                                                             : componentNameFor(*form, design.layers[i].name));
                image->setParent(form.get());
                image->setBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
                image->picture()->setGraphic(QStringLiteral("TPngImage"), kept(pictureOver(design, index, bounds), i));
                out.became = plan.kind == Plan::Background ? QStringLiteral("background") : QStringLiteral("picture");
                out.component = image->name();
                out.className = image->classInfo().name;
                out.bounds = bounds;
            } else if (plan.kind == Plan::State) {
                // operator[] inserts a null pointer for a new group. The first state layer of a
                // group therefore creates its button at the group's union bounds, and later ones
                // reuse it.
                TuImageButton *&button = buttons[plan.state.group];
                const QRect bounds = unions.value(plan.state.group);
                if (!button) {
                    // The static_cast relies on parseStateName having accepted only classes that
                    // inherit from TuImageButton.
                    button = static_cast<TuImageButton *>(plan.state.cls->create(form.get()));
                    button->setName(form->uniqueName(plan.state.cls->name));
                    button->setParent(form.get());
                    button->setBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
                }
                out.component = button->name();
                out.className = plan.state.cls->name;
                out.state = QLatin1String(kStateNames[plan.state.state]);
                out.bounds = bounds;
                // The picture covers the button: a state drawn smaller is padded to the union.
                statePicture(*button, plan.state.state)->setData(kept(pictureOver(design, index, bounds), i));
                out.became = QStringLiteral("state");
            }
        } catch (const Error &e) {
            // A budget error already names its layer and is passed on unchanged; any other error
            // from this layer gets the layer name put in front.
            if (e.message().startsWith(kPictureTooBig))
                throw;
            throw Error(QStringLiteral("layer \"%1\": %2").arg(design.layers[i].name, e.message()));
        }
        // Called for every plan, skipped ones too, with done running from 1 to the layer count.
        if (progress && !progress(index + 1, int(plans.size())))
            throw Error(QStringLiteral("import cancelled"));
    }
    // A button whose layers gave no normal state gets a note on every layer that went into it.
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it)
        if (it.value()->picture()->isEmpty())
            for (ImportedLayer &l : report.layers)
                if (l.component == it.value()->name())
                    l.notes << QStringLiteral("%1 has no normal picture").arg(l.component);
    report.components = int(form->components().size());
    // When every layer is skipped, a form with no components is still built; only these warnings
    // tell the caller.
    if (design.layers.empty())
        report.warnings << QStringLiteral("the design has no layers: the skin has no pictures");
    else if (std::all_of(report.layers.cbegin(), report.layers.cend(),
                         [](const ImportedLayer &l) { return l.became == QLatin1String("skipped"); }))
        report.warnings << QStringLiteral("no layer of the design is shown (every one is hidden, empty or outside "
                                          "the canvas): the skin has no pictures");
    if (reportOut)
        *reportOut = std::move(report);
    return form;
}

// Maps the file under a 2 GiB cap, then reads and imports it. file.intact() is checked both when
// anything throws and after success, so a changed file always yields the "changed" error rather
// than whatever its damage caused. Other errors get the path put in front.
std::unique_ptr<TuForm> importDesignFile(const QString &path, ImportReport *report, const ImportProgress &progress)
{
    // PSD files may be up to 2 GB; the design is mapped, and a page cut off under the mapping reads as zeros.
    constexpr qint64 kMaxDesignFileSize = qint64(2) << 30;
    MappedFile file;
    QString error;
    if (!file.open(path, &error, kMaxDesignFileSize))
        throw Error(error);
    // A design changed while it was read is neither the old one nor the new one. Asked first, since the
    // change may be what any other error comes from.
    const auto changed = [&] {
        return Error(QStringLiteral("%1 changed while it was read; nothing was written").arg(path));
    };
    std::unique_ptr<TuForm> form;
    try {
        const auto design = readDesign(file.bytes());
        form = importDesign(*design, report, progress);
    } catch (const Error &e) {
        if (!file.intact())
            throw changed();
        throw Error(QStringLiteral("%1: %2").arg(path, e.message()));
    }
    if (!file.intact())
        throw changed();
    return form;
}

// Writes one header line, then one line per layer: skipped layers with their reason, states with
// the state and the button, others with their kind, component and bounds; any reason on a shown
// layer and each note follow.
QString reportText(const ImportReport &report)
{
    QString text = QStringLiteral("canvas %1 x %2, %3 layers, %4 components\n")
                       .arg(report.width)
                       .arg(report.height)
                       .arg(report.layers.size())
                       .arg(report.components);
    for (const ImportedLayer &l : report.layers) {
        text += QStringLiteral("  \"%1\": ").arg(l.name);
        const QString where = QStringLiteral("%1,%2 %3x%4")
                                  .arg(l.bounds.x())
                                  .arg(l.bounds.y())
                                  .arg(l.bounds.width())
                                  .arg(l.bounds.height());
        if (l.became == QLatin1String("skipped"))
            text += QStringLiteral("skipped: %1").arg(l.reason);
        else if (l.became == QLatin1String("state"))
            text += QStringLiteral("%1 picture of %2 (%3) at %4").arg(l.state, l.component, l.className, where);
        else
            text += QStringLiteral("%1 %2 (%3) at %4").arg(l.became, l.component, l.className, where);
        // A shown layer carries a reason only when its CLASS@STATE name was not taken, so the line
        // ends with why, e.g. that the class is not a launcher class.
        if (l.became != QLatin1String("skipped") && !l.reason.isEmpty())
            text += QStringLiteral(" (%1)").arg(l.reason);
        for (const QString &n : l.notes)
            text += QStringLiteral("; %1").arg(n);
        text += u'\n';
    }
    return text;
}

// Unlike reportText, this writes the warnings too, but only when there are some. Component, class
// and bounds appear only for layers not skipped; state, reason and notes appear only when
// non-empty.
QByteArray reportJson(const ImportReport &report)
{
    QJsonArray layers;
    for (const ImportedLayer &l : report.layers) {
        QJsonObject o{{QStringLiteral("name"), l.name}, {QStringLiteral("became"), l.became}};
        if (l.became != QLatin1String("skipped")) {
            o.insert(QStringLiteral("component"), l.component);
            o.insert(QStringLiteral("class"), l.className);
            o.insert(QStringLiteral("bounds"),
                     QJsonArray{l.bounds.x(), l.bounds.y(), l.bounds.width(), l.bounds.height()});
        }
        if (!l.state.isEmpty())
            o.insert(QStringLiteral("state"), l.state);
        if (!l.reason.isEmpty())
            o.insert(QStringLiteral("reason"), l.reason);
        if (!l.notes.isEmpty())
            o.insert(QStringLiteral("notes"), QJsonArray::fromStringList(l.notes));
        layers.append(o);
    }
    const QJsonObject root{{QStringLiteral("width"), report.width},
                           {QStringLiteral("height"), report.height},
                           {QStringLiteral("components"), report.components},
                           {QStringLiteral("layers"), layers}};
    QJsonObject out = root;
    if (!report.warnings.isEmpty())
        out.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(report.warnings));
    return QJsonDocument(out).toJson(QJsonDocument::Indented);
}

} // namespace vorn::design
