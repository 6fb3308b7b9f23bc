/*
 * Draws the selection's frame and eight handles over an image view and turns the viewport's mouse
 * events into SelectionBand drags. The widget is a child of the viewport that lets mouse events
 * through, and it watches the viewport with an event filter that acts only while the band is
 * attached. Attach hands it a rectangle and shows it; Detach releases any drag and hides it. Each
 * press, move and paint asks BandMapping::Of for the view's current mapping, so zoom and scrolling
 * need no stored state here. ImageRectChanged only resizes the widget to the viewport and
 * repaints.
 */
#include "pixmend/rubber_band.h"

#include "pixmend/image_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <array>

namespace pixmend {

RubberBand::RubberBand(ImageView* view) : QWidget(view->viewport()), view_(view)
{
    setObjectName(QStringLiteral("RubberBand"));
    // The view's viewport receives the mouse; the band watches it there, so a press outside the
    // band still reaches the view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    view_->viewport()->installEventFilter(this);
    connect(view_, &ImageView::ImageRectChanged, this, &RubberBand::FollowView);
    // Covers the viewport from the start, so the first Attach can draw anywhere in it.
    FollowView();
}

RubberBand::~RubberBand() = default;

void RubberBand::Attach(const imaging::SelectionRect& rect)
{
    band_.SetRect(rect);
    attached_ = true;
    FollowView();
    // Puts the band above the viewport's other children, so nothing drawn there hides its frame.
    raise();
    show();
    // Hover moves set the pointer for the zone under it.
    view_->viewport()->setMouseTracking(true);
}

void RubberBand::Detach()
{
    attached_ = false;
    // Ends any drag in progress before the band stops receiving events.
    band_.Release();
    hide();
    view_->viewport()->setMouseTracking(false);
    view_->viewport()->unsetCursor();
    view_->viewport()->update();
}

void RubberBand::SetRect(const imaging::SelectionRect& rect)
{
    band_.SetRect(rect);
    update();
}

void RubberBand::FollowView()
{
    setGeometry(view_->viewport()->rect());
    update();
}

bool RubberBand::eventFilter(QObject* watched, QEvent* event)
{
    // While detached, or for any other watched object, every event goes on to its target
    // untouched.
    if (!attached_ || watched != view_->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: return MousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: return MouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease: return MouseRelease(static_cast<QMouseEvent*>(event));
    default: return false;
    }
}

bool RubberBand::MousePress(QMouseEvent* event)
{
    // The middle button pans the view, wherever it is pressed.
    if (event->button() == Qt::MiddleButton)
        return false;
    // A press that grabs a zone is consumed, so the view does not also act on it. A press that
    // grabs nothing (None) passes on to the view.
    return band_.Press(BandMapping::Of(*view_), event->position().toPoint()) != BandZone::None;
}

bool RubberBand::MouseMove(QMouseEvent* event)
{
    const BandMapping mapping = BandMapping::Of(*view_);
    const QPoint point = event->position().toPoint();
    // Without a drag, a move only sets the cursor for the zone under the pointer and is passed on.
    // During a middle-button pan the cursor is left as it is.
    if (!band_.Dragging()) {
        if (event->buttons().testFlag(Qt::MiddleButton))
            return false;
        view_->viewport()->setCursor(SelectionBand::CursorFor(band_.ZoneAt(mapping, point)));
        return false;
    }
    // Repaints and emits Changed only when DragTo reports a different rectangle.
    if (band_.DragTo(mapping, point, event->modifiers().testFlag(Qt::ControlModifier))) {
        update();
        emit Changed(band_.Rect());
    }
    return true;
}

bool RubberBand::MouseRelease(QMouseEvent* /*event*/)
{
    // A release that ends no band drag goes on to the view.
    if (!band_.Dragging())
        return false;
    band_.Release();
    return true;
}

void RubberBand::paintEvent(QPaintEvent* /*event*/)
{
    const BandEdges e = band_.Edges(BandMapping::Of(*view_));
    QPainter painter(this);

    // The frame: two white pixels, two black, counted along each side from its top or left end.
    // Only the part inside the view is walked, so an enlarged band costs no more than a small one.
    QPolygon white;
    QPolygon black;
    const auto side = [&](bool horizontal, int fixed, int from, int to) {
        const int limit = horizontal ? width() : height();
        // Each end is clamped to one pixel outside the widget, so a band far larger than the view
        // walks only what can show. For example, with width 150 a side from -5000 to 9000 walks -1
        // to 150.
        const int first = std::max(std::min(from, to), -1);
        const int last = std::min(std::max(from, to), limit);
        // The dash phase is counted from the side's true start, not from the clamped one, so the
        // pattern stays put while the band scrolls. With start 10, pixels 10 and 11 are white, 12
        // and 13 black, and 14 white again.
        const int start = std::min(from, to);
        for (int i = first; i <= last; ++i) {
            const QPoint p = horizontal ? QPoint(i, fixed) : QPoint(fixed, i);
            (((i - start) / 2) % 2 == 0 ? white : black).append(p);
        }
    };
    // Top and bottom rows come first, then the left and right columns; the corner pixels are
    // walked twice.
    side(true, e.top, e.left, e.LastColumn());
    side(true, e.LastRow(), e.left, e.LastColumn());
    side(false, e.left, e.top, e.LastRow());
    side(false, e.LastColumn(), e.top, e.LastRow());
    // A pen of width 0 is Qt's one-pixel cosmetic pen, whatever the painter's transform.
    painter.setPen(QPen(Qt::white, 0));
    painter.drawPoints(white);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawPoints(black);

    const std::array<QPoint, 8> handles = SelectionBand::HandleCentres(e);
    // With kHandleSize 3 each square is 6 pixels wide, from centre - 3 to centre + 2.
    constexpr int size = 2 * SelectionBand::kHandleSize;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const QRect square(handles[i].x() - SelectionBand::kHandleSize, handles[i].y() - SelectionBand::kHandleSize,
                           size, size);
        const QColor fill = int(i) == SelectionBand::kProportionalHandle ? QColor(255, 255, 0) : QColor(Qt::white);
        // A one-pixel black border goes down first, then the fill inside it.
        painter.fillRect(square, Qt::black);
        painter.fillRect(square.adjusted(1, 1, -1, -1), fill);
    }
}

}  // namespace pixmend
