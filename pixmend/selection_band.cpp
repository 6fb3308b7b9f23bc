/*
 * Holds the selection rectangle's geometry rules: mapping between document and viewport
 * coordinates, rounding the rectangle to drawn edges, finding the zone under the pointer, and
 * turning a drag into a new rectangle. A drag runs Press, then DragTo for each move, then Release.
 * Press records the starting rectangle in old_ and, for a move, the pointer's offset from the
 * top-left corner. Every DragTo recomputes from old_ rather than from the last result, so rounding
 * does not pile up. DraggedRect applies the pointer and the minimum size; SelectionResizing then
 * applies the Ctrl symmetric or bottom-right proportional rule.
 */
#include "pixmend/selection_band.h"

#include "pixmend/image_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pixmend {

namespace {

// Far beyond any view or document, yet with room to add and subtract within an int.
constexpr double kCoordinateLimit = double(1 << 29);

// Nearest whole number, halves to even; NaN counts as 0 and the far ends are held back, so that a
// rectangle stretched beyond reason still converts without overflow.
int Whole(double value)
{
    // Checked first because std::clamp passes NaN through, and converting NaN to int is undefined.
    if (std::isnan(value))
        return 0;
    // The limit is 2^29, so the sum or difference of two results stays within int. For example,
    // 1e12 becomes 536870912, and under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

// The grab reach is inclusive: with kGrabDistance 4, pointer positions 96 through 104 grab an edge
// at 100.
bool Near(int a, int b) { return std::abs(a - b) <= SelectionBand::kGrabDistance; }

bool SameRect(const imaging::SelectionRect& a, const imaging::SelectionRect& b)
{
    // The comparison is exact, so any change in a coordinate counts as a new rectangle.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A corner zone counts for both of its sides, so one set of checks serves both sides and corners.
bool DragsLeft(BandZone zone) { return zone == BandZone::Left || zone == BandZone::TopLeft || zone == BandZone::BottomLeft; }
bool DragsRight(BandZone zone)
{
    return zone == BandZone::Right || zone == BandZone::TopRight || zone == BandZone::BottomRight;
}
bool DragsTop(BandZone zone) { return zone == BandZone::Top || zone == BandZone::TopLeft || zone == BandZone::TopRight; }
bool DragsBottom(BandZone zone)
{
    return zone == BandZone::Bottom || zone == BandZone::BottomLeft || zone == BandZone::BottomRight;
}

// The width that keeps the old proportions for a new height. A rectangle typed with no height has
// no proportions: the dragged width then stands, rather than an infinite one.
float ProportionalWidth(float height, float oldWidth, float oldHeight, float fallback, bool heightFirst)
{
    // A zero old height gives infinity, or NaN when the old width is 0 too; both fall back. For
    // example, old 100 x 50 with a new height of 80 gives a width of 160.
    const float width = heightFirst ? height * oldWidth / oldHeight : oldWidth / oldHeight * height;
    return std::isfinite(width) ? width : fallback;
}

}  // namespace

// ---- BandMapping --------------------------------------------------------------------------------

QPointF BandMapping::ToScreen(QPointF document) const
{
    // For example, with origin 10 and scale 0.5, document x 100 lands at viewport x 60.
    return {originX + document.x() * scaleX, originY + document.y() * scaleY};
}

QPointF BandMapping::ToDocument(QPointF screen) const
{
    return {(screen.x() - originX) / scaleX, (screen.y() - originY) / scaleY};
}

BandMapping BandMapping::Of(const ImageView& view)
{
    const QRect rect = view.ImageRect();
    const imaging::Image* image = view.ShownImage();
    // Without a shown image the identity is returned. This also keeps a zero image size out of the
    // divisions below.
    if (rect.isNull() || image == nullptr || image->Empty())
        return {};
    // The scale is the drawn extent over the image size: an image 300 wide drawn 150 wide gives
    // scaleX 0.5.
    return {double(rect.x()), double(rect.y()), double(rect.width()) / image->Width(),
            double(rect.height()) / image->Height()};
}

// ---- SelectionBand ------------------------------------------------------------------------------

void SelectionBand::SetRect(const imaging::SelectionRect& rect)
{
    rect_ = rect;
    zone_ = BandZone::None;
}

BandEdges SelectionBand::Edges(const BandMapping& mapping) const
{
    // Right and bottom stay exclusive, so a band from 0 to 100 at scale 1 has its last column at
    // 99.
    const QPointF topLeft = mapping.ToScreen({rect_.left, rect_.top});
    const QPointF bottomRight = mapping.ToScreen({rect_.right, rect_.bottom});
    return {Whole(topLeft.x()), Whole(topLeft.y()), Whole(bottomRight.x()), Whole(bottomRight.y())};
}

BandZone SelectionBand::ZoneAt(const BandMapping& mapping, QPoint point) const
{
    const BandEdges e = Edges(mapping);
    const int x = point.x();
    const int y = point.y();
    // Corners before sides, so a small band can still be resized both ways.
    if (Near(x, e.LastColumn()) && Near(y, e.LastRow()))
        return BandZone::BottomRight;
    if (Near(x, e.left) && Near(y, e.LastRow()))
        return BandZone::BottomLeft;
    if (Near(x, e.LastColumn()) && Near(y, e.top))
        return BandZone::TopRight;
    if (Near(x, e.left) && Near(y, e.top))
        return BandZone::TopLeft;
    // A side zone needs the pointer near that side's middle handle, not just anywhere along the
    // side.
    if (Near(x, e.LastColumn()) && Near(y, e.MiddleRow()))
        return BandZone::Right;
    if (Near(x, e.MiddleColumn()) && Near(y, e.LastRow()))
        return BandZone::Bottom;
    if (Near(x, e.left) && Near(y, e.MiddleRow()))
        return BandZone::Left;
    if (Near(y, e.top) && Near(x, e.MiddleColumn()))
        return BandZone::Top;
    // The move zone covers the drawn band, frame included. Anything beyond grab reach outside it
    // is None.
    if (x >= e.left && x <= e.LastColumn() && y >= e.top && y <= e.LastRow())
        return BandZone::Move;
    return BandZone::None;
}

BandZone SelectionBand::Press(const BandMapping& mapping, QPoint point)
{
    zone_ = ZoneAt(mapping, point);
    // Recorded even when nothing is grabbed; DragTo uses it only while zone_ is not None.
    old_ = rect_;
    if (zone_ == BandZone::Move)
        moveOffset_ = QPointF(point) - mapping.ToScreen({rect_.left, rect_.top});
    return zone_;
}

bool SelectionBand::DragTo(const BandMapping& mapping, QPoint point, bool symmetric)
{
    if (!Dragging())
        return false;
    QPointF pointer = point;
    // For a move, the pointer is shifted back to where the top-left corner belongs before it is
    // mapped to document pixels.
    if (zone_ == BandZone::Move)
        pointer -= moveOffset_;
    const imaging::SelectionRect next =
        SelectionResizing(old_, DraggedRect(old_, zone_, mapping.ToDocument(pointer)), zone_, symmetric);
    // Returning false here lets the widget skip the repaint and Changed.
    if (SameRect(next, rect_))
        return false;
    rect_ = next;
    return true;
}

Qt::CursorShape SelectionBand::CursorFor(BandZone zone)
{
    switch (zone) {
    case BandZone::Left:
    case BandZone::Right: return Qt::SizeHorCursor;
    case BandZone::Top:
    case BandZone::Bottom: return Qt::SizeVerCursor;
    case BandZone::TopLeft:
    case BandZone::BottomRight: return Qt::SizeFDiagCursor;
    case BandZone::TopRight:
    case BandZone::BottomLeft: return Qt::SizeBDiagCursor;
    case BandZone::Move:
    case BandZone::None: break;
    }
    return Qt::ArrowCursor;
}

std::array<QPoint, 8> SelectionBand::HandleCentres(const BandEdges& e)
{
    // Index 3, the bottom-right corner, must stay kProportionalHandle, which paintEvent fills
    // yellow.
    return {QPoint(e.left, e.top),          QPoint(e.LastColumn(), e.top),     QPoint(e.left, e.LastRow()),
            QPoint(e.LastColumn(), e.LastRow()), QPoint(e.MiddleColumn(), e.top), QPoint(e.MiddleColumn(), e.LastRow()),
            QPoint(e.left, e.MiddleRow()),  QPoint(e.LastColumn(), e.MiddleRow())};
}

imaging::SelectionRect SelectionBand::DraggedRect(const imaging::SelectionRect& old, BandZone zone, QPointF point)
{
    const float x = float(point.x());
    const float y = float(point.y());
    imaging::SelectionRect next = old;
    if (zone == BandZone::Move) {
        next = {x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
        return next;
    }
    if (DragsLeft(zone))
        next.left = std::min(x, old.right - kMinimumSize);
    if (DragsRight(zone))
        next.right = std::max(x, old.left + kMinimumSize);
    if (DragsTop(zone))
        next.top = std::min(y, old.bottom - kMinimumSize);
    if (DragsBottom(zone))
        next.bottom = std::max(y, old.top + kMinimumSize);
    return next;
}

imaging::SelectionRect SelectionBand::SelectionResizing(const imaging::SelectionRect& old, imaging::SelectionRect next,
                                                        BandZone zone, bool symmetric)
{
    if (zone == BandZone::Move || zone == BandZone::None)
        return next;
    const float oldWidth = old.right - old.left;
    const float oldHeight = old.bottom - old.top;
    if (symmetric) {
        // The centre comes from old, so the opposite side mirrors the dragged one. For example,
        // old 0 to 100 with the right side dragged to 120 gives half width 70, so the sides become
        // -20 and 120.
        const float cx = (old.left + old.right) / 2;
        const float cy = (old.top + old.bottom) / 2;
        float hw = oldWidth / 2;
        float hh = oldHeight / 2;
        if (DragsLeft(zone))
            hw = cx - next.left;
        if (DragsRight(zone))
            hw = next.right - cx;
        if (DragsTop(zone))
            hh = cy - next.top;
        if (DragsBottom(zone))
            hh = next.bottom - cy;
        // Ctrl on the bottom-right handle also keeps the proportions, taking the half height as
        // the lead.
        if (zone == BandZone::BottomRight)
            hw = ProportionalWidth(hh, oldWidth, oldHeight, hw, true);
        // DraggedRect measures its minimum from the opposite side, which moves too in a symmetric
        // drag, so a half size can reach zero or below. This floor keeps each side at least 4
        // pixels.
        hw = std::max(hw, kMinimumHalfSize);
        hh = std::max(hh, kMinimumHalfSize);
        return {cx - hw, cy - hh, cx + hw, cy + hh};
    }
    if (zone == BandZone::BottomRight) {
        // The height leads here. For example, old 200 x 100 with the bottom dragged to 150 below
        // the top gives a width of 300.
        const float h = next.bottom - next.top;
        const float w = ProportionalWidth(h, oldWidth, oldHeight, next.right - next.left, false);
        // The result is anchored at the old top-left corner, with the same half-size floor as the
        // symmetric case.
        next.right = old.left + std::max(w, kMinimumHalfSize);
        next.bottom = old.top + std::max(h, kMinimumHalfSize);
    }
    return next;
}

imaging::SelectionRect SelectionBand::Initial(QPointF centre, QSize document)
{
    // For example, centre (100.7, 50.2) on a 1000 x 800 document floors to (100, 50); half is 128,
    // giving -28 to 228 across and -78 to 178 down.
    const float cx = float(std::floor(centre.x()));
    const float cy = float(std::floor(centre.y()));
    const float half = std::min(document.width(), document.height()) <= 256 ? 32.0f : 128.0f;
    return {cx - half, cy - half, cx + half, cy + half};
}

imaging::SelectionRect SelectionBand::Placed(Placement placement, const imaging::SelectionRect& r, QSize document)
{
    const float w = float(document.width());
    const float h = float(document.height());
    const float width = r.right - r.left;
    const float height = r.bottom - r.top;
    // A centred position may be fractional: width 101 on a document 300 wide gives x 99.5.
    const float x = (w - width) / 2;
    const float y = (h - height) / 2;
    switch (placement) {
    case Placement::AlignLeft: return {0, r.top, width, r.bottom};
    case Placement::AlignRight: return {w - width, r.top, w, r.bottom};
    case Placement::AlignTop: return {r.left, 0, r.right, height};
    case Placement::AlignBottom: return {r.left, h - height, r.right, h};
    case Placement::StretchToWidth: return {0, r.top, w, r.bottom};
    case Placement::StretchToHeight: return {r.left, 0, r.right, h};
    case Placement::StretchToImage: return {0, 0, w, h};
    case Placement::CenterH: return {x, r.top, x + width, r.bottom};
    case Placement::CenterV: return {r.left, y, r.right, y + height};
    case Placement::CenterHV: return {x, y, x + width, y + height};
    }
    // Reached only for a value outside the enumeration; the rectangle is then kept as it is.
    return r;
}

// The width comes from the difference of the sides, not from the rounded sides. For example, left
// 0.5 and right 3.5 give left 0 and width 3, where the rounded sides 0 and 4 would give 4.
SelectionLocation SelectionBand::LocationOf(const imaging::SelectionRect& r)
{
    // Differences of single-precision sides are exact in double precision.
    return {Whole(r.left), Whole(r.top), Whole(double(r.right) - double(r.left)),
            Whole(double(r.bottom) - double(r.top))};
}

imaging::SelectionRect SelectionBand::FromLocation(const SelectionLocation& l)
{
    // The width is added in int before conversion, so a typed negative width leaves right to the
    // left of left.
    return {float(l.left), float(l.top), float(l.left + l.width), float(l.top + l.height)};
}

}  // namespace pixmend
