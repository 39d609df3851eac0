#pragma once
// The geometry rules of the designer, on plain rectangles so that they can be checked without widgets:
// the layout commands (align, space, centre, grid, size), grab handle placement and handle resizing, and
// snapping to sibling edges.
#include <QLine>
#include <QRect>
#include <vector>

namespace vorn::layout {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int roundHalfEven(double v);

// Align command codes (AlignSelection).
enum AlignCode {
    AlignTops = 0,
    AlignLefts = 1,
    AlignBottoms = 2,
    AlignRights = 3,
    AlignVerticalCentres = 4,
    AlignHorizontalCentres = 5,
    SpaceEquallyAcross = 6,
    SpaceEquallyDown = 7,
    CentreAcross = 8,
    CentreDown = 9,
    IncreaseHorizontalSpacing = 10,
    DecreaseHorizontalSpacing = 11,
    RemoveHorizontalGaps = 12,
    IncreaseVerticalSpacing = 13,
    DecreaseVerticalSpacing = 14,
    RemoveVerticalGaps = 15,
    AlignToGrid = 16,
    NoEffect = 17,
    SendToBack = 18,
    BringToFront = 19,
};
enum SizeCode { SameWidth = 7, SameHeight = 8, SameSize = 9 };

// How many objects the command needs; fewer selected means the command does nothing at all.
int minimumSelection(int code);

// New bounds for `rects` (the selected controls, in selection order; item 0 is the reference) under an
// align command. `container` is the client size the centring commands centre in; `grid` the grid pitch.
// Spacing commands order the items by position between the outermost ones; centring centres the
// group's bounding box. Codes without a geometric effect (17 to 255) return the rectangles unchanged.
std::vector<QRect> align(int code, const std::vector<QRect> &rects, QSize container, int grid);
// New bounds under a size command: later items take the reference's width and/or height.
std::vector<QRect> size(int code, const std::vector<QRect> &rects);

// The grid pitch actually used: at least 2, so that a bad setting can neither loop nor divide by zero.
inline int usableGrid(int grid)
{
    return grid < 2 ? 2 : grid;
}

// ---- grab handles: index 0 top-left, clockwise to 7 left-middle ----
QRect handleRect(const QRect &control, int index, int side);
bool handleMovesLeft(int index);
bool handleMovesRight(int index);
bool handleMovesTop(int index);
bool handleMovesBottom(int index);
bool isCornerHandle(int index);

// One mouse move while resizing by handle `index`. `last` is the last applied mouse position; both
// coordinates of `rect` and `last` are in the same space. Moves below 2 pixels in both directions are
// ignored (they accumulate); an edge whose move would leave the control under 2 pixels is refused and its
// coordinate of `last` stays. Returns whether `rect` changed.
bool applyHandleMove(int index, QRect &rect, QPoint &last, QPoint mouse);

// ---- snapping ----
struct Snap {
    QPoint offset;             // to add to the moved rectangle (or edges)
    std::vector<QLine> guides; // lines to show, in the same space as the rectangles
};
// Snaps a moved rectangle's left, centre and right (top, middle, bottom) to the same lines of `targets`
// (siblings and the parent's client rectangle) within `threshold` pixels.
Snap snapMove(const QRect &moved, const std::vector<QRect> &targets, int threshold);
// Snaps the edges of `rect` that a handle moves to the lines of `targets`; returns the snapped rectangle.
QRect snapEdges(const QRect &rect, int handle, const std::vector<QRect> &targets, int threshold,
                std::vector<QLine> *guides);

} // namespace vorn::layout
