/*
 * Computes the designer's geometry on QRect values: align and size return changed copies, the
 * handle functions map each of the eight handle indices to the edges it moves, and the snap
 * functions find the nearest target line within a threshold. No state is kept between calls;
 * results come back as return values or through the references passed in. handleRect,
 * applyHandleMove and snapEdges all depend on the same handle index tests, so renumbering the
 * handles changes all three. Halves are rounded with roundHalfEven so that repeated commands do
 * not drift one way.
 */
#include "designer/layoutrules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace vorn::layout {

int roundHalfEven(double v)
{
    // std::nearbyint follows the current floating-point rounding mode, so a mode set elsewhere
    // with fesetround would change these results.
    return int(std::nearbyint(v));
} // the default rounding mode is to even

int minimumSelection(int code)
{
    switch (code) {
    case SpaceEquallyAcross:
    case SpaceEquallyDown:
        // With only two objects there is nothing between the outer pair to space.
        return 3;
    case CentreAcross:
    case CentreDown:
    case AlignToGrid:
    case NoEffect:
    case SendToBack:
    case BringToFront:
        return 1;
    default:
        return 2;
    }
}

namespace {

// Items 1..n-1 spread evenly between the outermost two, in the order of their positions.
void spaceEqually(std::vector<QRect> &r, bool across)
{
    const int n = int(r.size());
    auto pos = [&](int i) { return across ? r[size_t(i)].left() : r[size_t(i)].top(); };
    std::vector<int> order(static_cast<size_t>(n), 0);
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps selection order among items at the same position.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return pos(a) < pos(b); });
    const int first = pos(order.front()), last = pos(order.back());
    // The outer two never move, so the rounding error ends up in the last gap. Example: four lefts
    // spanning 0 to 10 give step round(3.33)=3, so the inner items go to 3 and 6 and the last gap
    // is 4.
    const int step = roundHalfEven(double(last - first) / (n - 1));
    for (int k = 1; k + 1 < n; ++k) {
        QRect &q = r[size_t(order[size_t(k)])];
        if (across)
            q.moveLeft(first + step * k);
        else
            q.moveTop(first + step * k);
    }
}

QRect boundingBox(const std::vector<QRect> &r)
{
    // Needs at least one rectangle; align only calls this with n at least 1.
    QRect box = r.front();
    for (const QRect &q : r)
        box = box.united(q);
    return box;
}

} // namespace

std::vector<QRect> align(int code, const std::vector<QRect> &rects, QSize container, int grid)
{
    std::vector<QRect> r = rects;
    const int n = int(r.size());
    if (n < minimumSelection(code) || n == 0)
        return r;
    // This is a copy taken before any change. Item 0 is never moved by the reference-based cases.
    const QRect ref = r.front();
    switch (code) {
    case AlignTops:
        for (int k = 1; k < n; ++k)
            r[size_t(k)].moveTop(ref.top());
        break;
    case AlignLefts:
        for (int k = 1; k < n; ++k)
            r[size_t(k)].moveLeft(ref.left());
        break;
    case AlignBottoms:
        for (int k = 1; k < n; ++k)
            r[size_t(k)].moveTop(ref.top() + ref.height() - r[size_t(k)].height());
        break;
    case AlignRights:
        for (int k = 1; k < n; ++k)
            r[size_t(k)].moveLeft(ref.left() + ref.width() - r[size_t(k)].width());
        break;
    case AlignVerticalCentres:
        for (int k = 1; k < n; ++k)
            r[size_t(k)].moveTop(ref.top() + ref.height() / 2 - r[size_t(k)].height() / 2);
        break;
    case AlignHorizontalCentres:
        for (int k = 1; k < n; ++k)
            r[size_t(k)].moveLeft(ref.left() + ref.width() / 2 - r[size_t(k)].width() / 2);
        break;
    case SpaceEquallyAcross:
        spaceEqually(r, true);
        break;
    case SpaceEquallyDown:
        spaceEqually(r, false);
        break;
    case CentreAcross:
    case CentreDown: {
        const QRect box = boundingBox(r);
        const bool across = code == CentreAcross;
        // Example: a container width of 101 rounds 50.5 to 50, and a box width of 41 rounds 20.5
        // to 20. With box left 7 the offset is 50-20-7=23, and the whole group shifts by it.
        const int offset =
            across ? roundHalfEven(container.width() / 2.0) - roundHalfEven(box.width() / 2.0) - box.left()
                   : roundHalfEven(container.height() / 2.0) - roundHalfEven(box.height() / 2.0) - box.top();
        for (QRect &q : r)
            q.translate(across ? offset : 0, across ? 0 : offset);
        break;
    }
    case IncreaseHorizontalSpacing:
    case DecreaseHorizontalSpacing:
        // Item k moves k pixels, so each gap between neighbours in selection order changes by
        // exactly one and item 0 stays.
        for (int k = 1; k < n; ++k)
            r[size_t(k)].translate(code == IncreaseHorizontalSpacing ? k : -k, 0);
        break;
    case IncreaseVerticalSpacing:
    case DecreaseVerticalSpacing:
        for (int k = 1; k < n; ++k)
            r[size_t(k)].translate(0, code == IncreaseVerticalSpacing ? k : -k);
        break;
    case RemoveHorizontalGaps:
        for (int k = 1; k < n; ++k) {
            const QRect &prev = r[size_t(k - 1)];
            // Each item is compared with the already moved previous one, so gaps close in a chain,
            // and overlaps are left alone. Example: items of width 10 at lefts 0, 30 and 50 end up
            // at 0, 10 and 20.
            if (prev.left() + prev.width() < r[size_t(k)].left())
                r[size_t(k)].moveLeft(prev.left() + prev.width());
        }
        break;
    case RemoveVerticalGaps:
        for (int k = 1; k < n; ++k) {
            const QRect &prev = r[size_t(k - 1)];
            if (prev.top() + prev.height() < r[size_t(k)].top())
                r[size_t(k)].moveTop(prev.top() + prev.height());
        }
        break;
    case AlignToGrid: {
        const int g = usableGrid(grid);
        for (QRect &q : r)
            q.moveTo(roundHalfEven(double(q.left()) / g) * g, roundHalfEven(double(q.top()) / g) * g);
        break;
    }
    default:
        break;
    }
    return r;
}

std::vector<QRect> size(int code, const std::vector<QRect> &rects)
{
    std::vector<QRect> r = rects;
    // This does not check minimumSelection: a single rectangle comes back unchanged, and so does
    // every rectangle for codes other than the three size codes.
    if (r.empty())
        return r;
    const QRect ref = r.front();
    for (size_t k = 1; k < r.size(); ++k) {
        if (code == SameWidth || code == SameSize)
            r[k].setWidth(ref.width());
        if (code == SameHeight || code == SameSize)
            r[k].setHeight(ref.height());
    }
    return r;
}

// ---- grab handles ----

bool handleMovesLeft(int i)
{
    return i == 0 || i == 6 || i == 7;
}
bool handleMovesRight(int i)
{
    return i == 2 || i == 3 || i == 4;
}
bool handleMovesTop(int i)
{
    return i == 0 || i == 1 || i == 2;
}
bool handleMovesBottom(int i)
{
    return i == 4 || i == 5 || i == 6;
}
bool isCornerHandle(int i)
{
    // The middle handles (odd indices) each move a single edge.
    return i % 2 == 0;
}

QRect handleRect(const QRect &c, int index, int side)
{
    const int half = side / 2;
    const int L = c.left(), T = c.top(), W = c.width(), H = c.height();
    // Without a horizontal or vertical edge, the handle is centred along that side. Example: side
    // 6 on (10,10,40,20) with index 3 gives x=10+40-3=47 and y=10+(20-6)/2=17.
    int x = L + (W - side) / 2, y = T + (H - side) / 2;
    if (handleMovesLeft(index))
        x = L - half;
    else if (handleMovesRight(index))
        x = L + W - half;
    if (handleMovesTop(index))
        y = T - half;
    else if (handleMovesBottom(index))
        y = T + H - half;
    return {x, y, side, side};
}

bool applyHandleMove(int index, QRect &rect, QPoint &last, QPoint p)
{
    // The deltas are last minus mouse, so moving right gives a negative dx. For the left handle,
    // last.x 100 and mouse 105 give dx=-5, so L grows by 5 and W shrinks by 5.
    const int dx = last.x() - p.x(), dy = last.y() - p.y();
    // `last` is not updated here, so small moves add up until one axis reaches 2.
    if (std::abs(dx) < 2 && std::abs(dy) < 2)
        return false;
    const QRect before = rect;
    int L = rect.left(), T = rect.top(), W = rect.width(), H = rect.height();
    if (handleMovesLeft(index) && W + dx >= 2) {
        L -= dx;
        W += dx;
        last.setX(p.x());
    } else if (handleMovesRight(index) && W - dx >= 2) {
        W -= dx;
        last.setX(p.x());
    }
    if (handleMovesTop(index) && H + dy >= 2) {
        T -= dy;
        H += dy;
        last.setY(p.y());
    } else if (handleMovesBottom(index) && H - dy >= 2) {
        H -= dy;
        last.setY(p.y());
    }
    rect = QRect(L, T, W, H);
    return rect != before;
}

// ---- snapping ----

namespace {

// The best match of any of `lines` against any target line, within the threshold.
struct Match {
    // INT_MAX means no match yet, and callers test for it.
    int delta = INT_MAX;
    int at = 0;   // the target line's coordinate
    QRect target; // the rectangle that line belongs to
};

void best(const std::vector<int> &lines, const std::vector<QRect> &targets, bool vertical, int threshold, Match &m)
{
    for (const QRect &t : targets) {
        const int a = vertical ? t.left() : t.top();
        const int s = vertical ? t.width() : t.height();
        for (int tl : {a, a + s / 2, a + s})
            for (int l : lines) {
                // The delta is target minus line, so adding it puts the line on the target.
                // Example: a left of 98 against a target at 100 gives 2.
                const int d = tl - l;
                // Strict less-than keeps the first match on ties: targets in order, then start
                // before middle before end. A Match passed into several calls keeps the overall
                // best.
                if (std::abs(d) <= threshold && std::abs(d) < std::abs(m.delta)) {
                    m.delta = d;
                    m.at = tl;
                    m.target = t;
                }
            }
    }
}

QLine guideLine(bool vertical, int at, const QRect &a, const QRect &b)
{
    // The guide spans both rectangles so that it joins the snapped one to the line it met.
    const QRect u = a.united(b);
    return vertical ? QLine(at, u.top(), at, u.top() + u.height()) : QLine(u.left(), at, u.left() + u.width(), at);
}

} // namespace

Snap snapMove(const QRect &moved, const std::vector<QRect> &targets, int threshold)
{
    Snap s;
    Match mx, my;
    best({moved.left(), moved.left() + moved.width() / 2, moved.left() + moved.width()}, targets, true, threshold, mx);
    best({moved.top(), moved.top() + moved.height() / 2, moved.top() + moved.height()}, targets, false, threshold, my);
    // The guides are built from the snapped position, so they match where the rectangle ends up.
    const QRect snapped = moved.translated(mx.delta == INT_MAX ? 0 : mx.delta, my.delta == INT_MAX ? 0 : my.delta);
    if (mx.delta != INT_MAX) {
        s.offset.setX(mx.delta);
        s.guides.push_back(guideLine(true, mx.at, snapped, mx.target));
    }
    if (my.delta != INT_MAX) {
        s.offset.setY(my.delta);
        s.guides.push_back(guideLine(false, my.at, snapped, my.target));
    }
    return s;
}

QRect snapEdges(const QRect &rect, int handle, const std::vector<QRect> &targets, int threshold,
                std::vector<QLine> *guides)
{
    // R and B are one past the last pixel, the same lines the targets use.
    int L = rect.left(), T = rect.top(), R = rect.left() + rect.width(), B = rect.top() + rect.height();
    Match mx, my;
    if (handleMovesLeft(handle))
        best({L}, targets, true, threshold, mx);
    if (handleMovesRight(handle))
        best({R}, targets, true, threshold, mx);
    if (handleMovesTop(handle))
        best({T}, targets, false, threshold, my);
    if (handleMovesBottom(handle))
        best({B}, targets, false, threshold, my);
    if (mx.delta != INT_MAX) {
        // A snap that would leave the rectangle under 2 pixels is dropped, along with its guide,
        // matching the minimum in applyHandleMove.
        if (handleMovesLeft(handle) && R - (L + mx.delta) >= 2)
            L += mx.delta;
        else if (handleMovesRight(handle) && R + mx.delta - L >= 2)
            R += mx.delta;
        else
            mx.delta = INT_MAX;
    }
    if (my.delta != INT_MAX) {
        if (handleMovesTop(handle) && B - (T + my.delta) >= 2)
            T += my.delta;
        else if (handleMovesBottom(handle) && B + my.delta - T >= 2)
            B += my.delta;
        else
            my.delta = INT_MAX;
    }
    const QRect out(L, T, R - L, B - T);
    // Guides are written only when the caller passes a vector.
    if (guides) {
        if (mx.delta != INT_MAX)
            guides->push_back(guideLine(true, mx.at, out, mx.target));
        if (my.delta != INT_MAX)
            guides->push_back(guideLine(false, my.at, out, my.target));
    }
    return out;
}

} // namespace vorn::layout
