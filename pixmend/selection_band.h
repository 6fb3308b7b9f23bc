#pragma once

#include "imaging/operations/crop.h"
#include "pixmend/panels/selection_panel.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

#include <array>

namespace pixmend {

class ImageView;

// Where a press on the rubber band grabs it.
enum class BandZone { None, Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The ten commands that place the selection over the document.
enum class Placement {
    StretchToWidth,
    StretchToHeight,
    StretchToImage,
    AlignLeft,
    AlignRight,
    AlignTop,
    AlignBottom,
    CenterH,
    CenterV,
    CenterHV
};

// How document coordinates land in the view: viewport position = origin + document position x
// scale, each axis on its own (a scaled extent is rounded to whole pixels, so the two scales may
// differ in the last digits).
struct BandMapping {
    double originX = 0;
    double originY = 0;
    double scaleX = 1;
    double scaleY = 1;

    QPointF ToScreen(QPointF document) const;
    QPointF ToDocument(QPointF screen) const;

    // The mapping of a view as it shows its image now; the identity without an image.
    static BandMapping Of(const ImageView& view);
};

// The band as drawn: each side rounded to whole viewport pixels, right and bottom exclusive.
// The frame runs along columns left and LastColumn() and rows top and LastRow(). A rectangle
// typed with a negative width or height keeps its sides where they are, so right may lie left
// of left.
struct BandEdges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int LastColumn() const { return right - 1; }
    int LastRow() const { return bottom - 1; }
    int MiddleColumn() const { return (left + LastColumn()) / 2; }
    int MiddleRow() const { return (top + LastRow()) / 2; }
    friend bool operator==(const BandEdges&, const BandEdges&) = default;
};

// The selection rectangle and its rubber band's rules, apart from any widget: where the band is
// drawn and grabbed, how a drag moves or resizes it, and the commands that compute a rectangle.
// Rectangles are in document pixels (single precision, right and bottom exclusive); distances
// between the pointer and the band are in viewport pixels.
class SelectionBand {
public:
    // A mouse resize never makes a side shorter than this many document pixels (typed numbers
    // and the placing commands may).
    static constexpr float kMinimumSize = 16;
    // A pointer at most this many viewport pixels from a side or handle grabs it.
    static constexpr int kGrabDistance = 4;
    // Handles are squares reaching this far either way from their centre: x - 3 ... x + 2.
    static constexpr int kHandleSize = 3;
    // The smallest half width or height a symmetric (Ctrl) or proportional resize leaves.
    static constexpr float kMinimumHalfSize = 2;

    const imaging::SelectionRect& Rect() const { return rect_; }
    // Takes a rectangle as it is (no minimum size); a drag in progress ends.
    void SetRect(const imaging::SelectionRect& rect);

    BandEdges Edges(const BandMapping& mapping) const;
    BandZone ZoneAt(const BandMapping& mapping, QPoint point) const;

    // Starts a drag when the point lies in a zone; the rectangle now is the one the drag works
    // from. Returns the zone (None: no drag).
    BandZone Press(const BandMapping& mapping, QPoint point);
    bool Dragging() const { return zone_ != BandZone::None; }
    BandZone DragZone() const { return zone_; }
    // The pointer moved to point during a drag; symmetric is the Ctrl key. True when the
    // rectangle changed.
    bool DragTo(const BandMapping& mapping, QPoint point, bool symmetric);
    void Release() { zone_ = BandZone::None; }

    // The pointer over a zone.
    static Qt::CursorShape CursorFor(BandZone zone);

    // The centres of the eight handles: the corners top-left, top-right, bottom-left,
    // bottom-right, then the middles of the top, bottom, left and right sides. The bottom-right
    // one, kProportionalHandle, keeps the proportions when dragged and is drawn yellow.
    static std::array<QPoint, 8> HandleCentres(const BandEdges& edges);
    static constexpr int kProportionalHandle = 3;

    // The rectangle a drag makes from the old one before the resizing rules: a move puts the
    // top-left corner at the point and keeps the size; a dragged side goes to the point's
    // coordinate but stops kMinimumSize from the opposite side.
    static imaging::SelectionRect DraggedRect(const imaging::SelectionRect& old, BandZone zone, QPointF point);
    // The resizing rules applied to a dragged rectangle: with symmetric (Ctrl) the size changes
    // about the old centre; without it the bottom-right corner keeps the old proportions; a move
    // and every other zone keep next as it is.
    static imaging::SelectionRect SelectionResizing(const imaging::SelectionRect& old, imaging::SelectionRect next,
                                                    BandZone zone, bool symmetric);

    // A new selection around the document pixel centre: 64 x 64 on a document whose shorter
    // side is 256 or less, else 256 x 256. It may reach beyond the document.
    static imaging::SelectionRect Initial(QPointF centre, QSize document);
    // One of the placing commands on a document of the given size.
    static imaging::SelectionRect Placed(Placement placement, const imaging::SelectionRect& rect, QSize document);
    // The rectangle in whole pixels as the panel's edits show it (halves to even).
    static SelectionLocation LocationOf(const imaging::SelectionRect& rect);
    // The rectangle the edits describe, taken as typed.
    static imaging::SelectionRect FromLocation(const SelectionLocation& location);

private:
    imaging::SelectionRect rect_;
    BandZone zone_ = BandZone::None;
    imaging::SelectionRect old_;  // the rectangle when the drag started
    QPointF moveOffset_;          // pointer less the band's top-left corner, for a move
};

}  // namespace pixmend
