#pragma once
// Turning an artist's layered design into a launcher form. The canvas gives the form's client size; the
// bottom visible layer becomes the picture component "Background" over the whole canvas, at the back;
// hidden layers are skipped. A layer named CLASS@STATE (a palette caption such as 开始游戏按钮 or a class
// name such as TuStartBtton; STATE normal/hover/down/disabled or 正常/悬停/按下/禁用) is one state picture
// of a button of that class at the union of its layers' bounds; CLASS#KEY@STATE tells two buttons of one
// class apart. Every other layer becomes a picture component at its place, named after the layer.
// See docs/design-import.md.
#include "designimport/layereddesign.h"

#include <QByteArrayView>
#include <functional>
#include <memory>

namespace vorn {
class ClassInfo;
class TuForm;
} // namespace vorn

namespace vorn::design {

// What a layer (or picture file) name asks for: a state picture of a button, or nothing in particular.
struct StateName {
    const ClassInfo *cls = nullptr; // null: not a CLASS@STATE name the import knows
    QString group;                  // the class and key, as written: the layers of one button share it
    int state = -1;                 // TuImageButton::State
    QString problem;                // why a name with '@' is not taken as one
};
StateName parseStateName(const QString &name);

// A name made from `text` that is a valid component name not yet used on `form`.
QString componentNameFor(const TuForm &form, const QString &text);

struct ImportedLayer {
    QString name;
    QString became;    // "background", "picture", "state" or "skipped"
    QString component; // the component it went into
    QString className;
    QString state;  // for "state": normal, hover, down, disabled
    QRect bounds;   // the component's bounds
    QString reason; // for "skipped", and why a CLASS@STATE name was placed as a picture
    QStringList notes;
};

struct ImportReport {
    int width = 0, height = 0;
    std::vector<ImportedLayer> layers; // bottom first, as in the design
    int components = 0;
    QStringList warnings; // about the design as a whole: no layers, nothing shown
};

// Called after each layer; returning false cancels the import (which then throws vorn::Error).
using ImportProgress = std::function<bool(int done, int total)>;

// Reads a PSD or OpenRaster design, told apart by its first bytes. Throws vorn::Error.
std::unique_ptr<LayeredDesign> readDesign(QByteArrayView file);

// Builds the launcher form of `design`. Throws vorn::Error for damaged layer data or when cancelled, for a
// design whose layers would take more than `maxWorkPixels` to decode and encode (before decoding any), and
// for pictures beyond the picture budget (VORN_PICTURE_BUDGET_BYTES; every layer's picture counts).
std::unique_ptr<TuForm> importDesign(const LayeredDesign &design, ImportReport *report,
                                     const ImportProgress &progress = {}, qint64 maxWorkPixels = kMaxWorkPixels);

// Reads the design in the file at `path` (mapped, not read into memory) and builds its launcher form. A
// file cut short or rewritten while it was read is refused ("changed while it was read"), whatever was
// made of it. Throws vorn::Error.
std::unique_ptr<TuForm> importDesignFile(const QString &path, ImportReport *report,
                                         const ImportProgress &progress = {});

// What each layer became, a line each; the warnings are not part of it.
QString reportText(const ImportReport &report);
QByteArray reportJson(const ImportReport &report);

} // namespace vorn::design
