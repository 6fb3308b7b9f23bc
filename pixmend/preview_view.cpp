#include "pixmend/preview_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace pixmend {

PreviewView::PreviewView(QWidget* parent) : ImageView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFixedSize(kPreviewFrameSize, kPreviewFrameSize);
    viewport()->setCursor(Qt::SizeAllCursor);
    // Hover moves keep the last pointer position current, so a drag starts from where it is.
    viewport()->setMouseTracking(true);
}

void PreviewView::mousePressEvent(QMouseEvent* event)
{
    dragging_ = true;
    last_ = event->position().toPoint();
    event->accept();
}

void PreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if (!ShownImage() || ShownImage()->Empty()) {
        event->ignore();
        return;
    }
    const QPoint position = event->position().toPoint();
    // The scroll position grows by how far the pointer went back, so the picture follows it.
    if (dragging_)
        ScrollBy(last_.x() - position.x(), last_.y() - position.y());
    last_ = position;
    event->accept();
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    event->accept();
}

void PreviewView::wheelEvent(QWheelEvent* event)
{
    QAbstractScrollArea::wheelEvent(event);
}

bool PreviewView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        dragging_ = false;
    return ImageView::viewportEvent(event);
}

}  // namespace pixmend
