#include "pixmend/image_view.h"

#include "imaging/resampling/reduce.h"
#include "imaging/resampling/resample.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <system_error>
#include <utility>

namespace pixmend {

namespace {

// The largest scaled extent laid out, so that positions and scroll ranges stay well inside int
// however far an image is enlarged.
constexpr double kMaximumScaledExtent = double(1 << 30);

// Arrow keys and the wheel's smallest step scroll by this many pixels.
constexpr int kSingleStep = 20;

// A scroll bar whose thickness can be set: the scroll area lays its bars out by their size hint.
class ViewScrollBar : public QScrollBar {
public:
    ViewScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

    void SetThickness(int thickness)
    {
        thickness_ = thickness;
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        QSize hint = QScrollBar::sizeHint();
        if (thickness_ > 0) {
            if (orientation() == Qt::Horizontal)
                hint.setHeight(thickness_);
            else
                hint.setWidth(thickness_);
        }
        return hint;
    }

private:
    int thickness_ = 0;
};

int ScaledExtent(int length, double scale)
{
    return static_cast<int>(std::clamp(std::round(double(length) * scale), 1.0, kMaximumScaledExtent));
}

bool Shows(const imaging::Image* image) { return image != nullptr && !image->Empty(); }

}  // namespace

double FitScale(QSize control, QSize image)
{
    if (control.isEmpty() || image.isEmpty())
        return 1.0;
    return 0.98 * std::min(double(control.width()) / double(image.width()),
                           double(control.height()) / double(image.height()));
}

double PreviewFitScale(QSize image)
{
    if (image.isEmpty())
        return 1.0;
    return double(kPreviewFrameSize) / double(std::max(image.width(), image.height()));
}

// ---------------------------------------------------------------------------------------------

ImageView::ImageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBar(new ViewScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new ViewScrollBar(Qt::Vertical, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setSingleStep(kSingleStep);
    verticalScrollBar()->setSingleStep(kSingleStep);
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel of the viewport is painted from the buffer; nothing needs erasing first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
}

ImageView::~ImageView()
{
    FinishReading();
}

void ImageView::SetImage(const imaging::Image* image)
{
    FinishReading();
    image_ = image;
    Refresh();
}

void ImageView::FinishReading()
{
    if (!reducer_.joinable())
        return;
    reducer_.join();
    reducing_.reset();
    // Its call from the event loop, still to come, finds nothing to take; the next paint starts
    // again from the pixels as they are then.
    ++generation_;
    viewport()->update();
}

void ImageView::Refresh()
{
    // A copy being made may be of the pixels as they were.
    FinishReading();
    reduced_ = imaging::Image();
    reducedFactor_ = 0;
    Relayout();
}

void ImageView::Relayout()
{
    UpdateScrollBars();
    Invalidate();
}

void ImageView::SetScale(double scale)
{
    // Written so that NaN fails the comparison and is raised too.
    if (!(scale >= kMinimumViewScale))
        scale = kMinimumViewScale;
    if (scale == scale_)
        return;
    scale_ = scale;
    Relayout();
}

void ImageView::SetFilter(imaging::StretchFilter filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    Invalidate();
}

void ImageView::SetScrollBarThickness(int thickness)
{
    thickness = std::max(0, thickness);
    if (thickness == thickness_)
        return;
    thickness_ = thickness;
    static_cast<ViewScrollBar*>(horizontalScrollBar())->SetThickness(thickness);
    static_cast<ViewScrollBar*>(verticalScrollBar())->SetThickness(thickness);
    // The scroll area places its bars again on a layout request; do it now, not later.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    Relayout();
}

QPoint ImageView::ScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ImageView::SetScrollPosition(QPoint position)
{
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

void ImageView::ScrollBy(int dx, int dy)
{
    SetScrollPosition(ScrollPosition() + QPoint(dx, dy));
}

void ImageView::ZoomAround(double scale, QPointF anchor)
{
    const QPointF fixed = ViewportToImage(anchor);
    SetScale(scale);
    if (!Shows(image_))
        return;
    // The scaled image's left edge is at -scroll position where it is larger than the viewport,
    // so the image point lands on the anchor when the scroll position is its scaled offset less
    // the anchor.
    const QSize scaled = ScaledSize();
    const double x = fixed.x() * scaled.width() / image_->Width() - anchor.x();
    const double y = fixed.y() * scaled.height() / image_->Height() - anchor.y();
    SetScrollPosition(QPoint(int(std::lround(x)), int(std::lround(y))));
}

QSize ImageView::ScaledSize() const
{
    if (!Shows(image_))
        return {0, 0};
    return {ScaledExtent(image_->Width(), scale_), ScaledExtent(image_->Height(), scale_)};
}

QRect ImageView::ImageRect() const
{
    if (!Shows(image_))
        return {};
    const QSize scaled = ScaledSize();
    const QSize view = viewport()->size();
    const int x = scaled.width() > view.width() ? -horizontalScrollBar()->value()
                                                : (view.width() - scaled.width()) / 2;
    const int y = scaled.height() > view.height() ? -verticalScrollBar()->value()
                                                  : (view.height() - scaled.height()) / 2;
    return {x, y, scaled.width(), scaled.height()};
}

QPointF ImageView::ViewportToImage(QPointF viewportPoint) const
{
    const QRect rect = ImageRect();
    if (rect.isNull())
        return viewportPoint;
    return {(viewportPoint.x() - rect.x()) * image_->Width() / rect.width(),
            (viewportPoint.y() - rect.y()) * image_->Height() / rect.height()};
}

QPointF ImageView::ImageToViewport(QPointF imagePoint) const
{
    const QRect rect = ImageRect();
    if (rect.isNull())
        return imagePoint;
    return {rect.x() + imagePoint.x() * rect.width() / image_->Width(),
            rect.y() + imagePoint.y() * rect.height() / image_->Height()};
}

void ImageView::UpdateScrollBars()
{
    // Showing or hiding a bar resizes the viewport, which comes back here through resizeEvent.
    if (updatingScrollBars_)
        return;
    updatingScrollBars_ = true;

    // Whether each bar is needed, decided here rather than left to the scroll area so that the
    // viewport has its final size as soon as this returns.
    const QSize scaled = ScaledSize();
    const QSize area = contentsRect().size();
    const int horizontalBar = horizontalScrollBar()->sizeHint().height();
    const int verticalBar = verticalScrollBar()->sizeHint().width();
    bool horizontal = scaled.width() > area.width();
    bool vertical = scaled.height() > area.height();
    if (horizontal && !vertical)
        vertical = scaled.height() > area.height() - horizontalBar;
    if (vertical && !horizontal)
        horizontal = scaled.width() > area.width() - verticalBar;
    const auto policy = [](bool on) { return on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; };
    if (horizontalScrollBarPolicy() != policy(horizontal))
        setHorizontalScrollBarPolicy(policy(horizontal));
    if (verticalScrollBarPolicy() != policy(vertical))
        setVerticalScrollBarPolicy(policy(vertical));

    const QSize view = viewport()->size();
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int hidden[2] = {std::max(0, scaled.width() - view.width()), std::max(0, scaled.height() - view.height())};
    const int page[2] = {view.width(), view.height()};
    for (int i = 0; i < 2; ++i) {
        bars[i]->setRange(0, hidden[i]);
        bars[i]->setPageStep(std::max(1, page[i]));
    }

    updatingScrollBars_ = false;
}

void ImageView::Invalidate()
{
    bufferValid_ = false;
    viewport()->update();
    emit ImageRectChanged();
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    UpdateScrollBars();
    Invalidate();
    if (event->size() != event->oldSize())
        emit Resized();
}

void ImageView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    Invalidate();
}

void ImageView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        const QPoint angle = event->angleDelta();
        zoomDelta_ += angle.y() != 0 ? angle.y() : angle.x();
        const int steps = zoomDelta_ / QWheelEvent::DefaultDeltasPerStep;
        zoomDelta_ -= steps * QWheelEvent::DefaultDeltasPerStep;
        if (steps != 0)
            emit ZoomRequested(steps, event->position());
        event->accept();
        return;
    }
    // Pixels where the device gives them (touch pads), else the wheel's notches in lines.
    QPoint distance = event->pixelDelta();
    if (distance.isNull()) {
        const int line = QApplication::wheelScrollLines() * kSingleStep;
        distance = event->angleDelta() * line / QWheelEvent::DefaultDeltasPerStep;
    }
    if (event->modifiers().testFlag(Qt::ShiftModifier) && distance.x() == 0)
        distance = QPoint(distance.y(), 0);
    ScrollBy(-distance.x(), -distance.y());
    event->accept();
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::MiddleButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    panning_ = true;
    panLast_ = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!panning_) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // The picture follows the pointer: the scroll position moves against it.
    const QPoint position = event->position().toPoint();
    ScrollBy(panLast_.x() - position.x(), panLast_.y() - position.y());
    panLast_ = position;
    event->accept();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!panning_ || event->button() != Qt::MiddleButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    panning_ = false;
    viewport()->unsetCursor();
    event->accept();
}

void ImageView::Render()
{
    const QSize size = viewport()->size();
    if (size.isEmpty()) {
        buffer_ = imaging::Image();
        bufferValid_ = true;
        return;
    }
    const bool shows = Shows(image_);
    const QRect rect = shows ? ImageRect() : QRect();
    const imaging::Image* source = shows ? DrawingSource(rect.size()) : nullptr;
    const bool sameSize = buffer_.Width() == size.width() && buffer_.Height() == size.height();
    // The reduced copy is on its way: the view as last drawn stays until it is ready.
    if (shows && !source && sameSize)
        return;
    bufferValid_ = !shows || source != nullptr;
    // The picture covers most of a fitted view: only what lies around it is cleared, and only
    // its own pixels are made opaque.
    const QRect drawn = source ? rect.intersected(QRect(QPoint(0, 0), size)) : QRect();
    if (!sameSize) {
        buffer_ = imaging::Image(size.width(), size.height(), kViewBackground);
    } else {
        const auto row = [this](int y) { return buffer_.Pixels().begin() + std::ptrdiff_t(y) * buffer_.Width(); };
        for (int y = 0; y < size.height(); ++y) {
            if (y < drawn.top() || y > drawn.bottom() || drawn.isEmpty()) {
                std::fill(row(y), row(y + 1), kViewBackground);
            } else {
                std::fill(row(y), row(y) + drawn.left(), kViewBackground);
                std::fill(row(y) + drawn.right() + 1, row(y + 1), kViewBackground);
            }
        }
    }

    if (source) {
        imaging::DrawScaled(*source, filter_, buffer_, rect.x(), rect.y(), rect.width(), rect.height());
        // Stored colours are shown as they are; alpha only matters to the files.
        for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
            imaging::Pixel* pixel = &buffer_.At(drawn.left(), y);
            for (int x = 0; x < drawn.width(); ++x)
                pixel[x] |= 0xFF000000u;
        }
    }
}

const imaging::Image* ImageView::DrawingSource(QSize drawn)
{
    if (filter_ == imaging::StretchFilter::Nearest)
        return image_;
    // Four source pixels or more per drawn pixel keep the filter's own look.
    const int factor = std::min({image_->Width() / std::max(1, drawn.width()), image_->Height() / std::max(1, drawn.height()),
                                 4 * imaging::kMaximumAreaReduction}) / 4;
    if (factor < 2)
        return image_;
    if (factor == reducedFactor_)
        // Empty when a worker found no memory for it: then the image itself, slowly but right.
        return reduced_.Empty() ? image_ : &reduced_;
    if (background_) {
        if (reducer_.joinable() && reducingFactor_ == factor)
            return nullptr;
        if (StartReducing(factor))
            return nullptr;
    }
    reduced_ = imaging::ReduceByArea(*image_, factor);
    reducedFactor_ = factor;
    return &reduced_;
}

bool ImageView::StartReducing(int factor)
{
    FinishReading();
    auto result = std::make_shared<imaging::Image>();
    const std::uint64_t generation = ++generation_;
    try {
        reducer_ = std::thread([this, image = image_, factor, result, generation] {
            try {
                *result = imaging::ReduceByArea(*image, factor);
            } catch (const std::exception&) {
                // Left empty: the view then draws from the image itself.
            }
            QMetaObject::invokeMethod(this, [this, generation] { ReducingEnded(generation); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    reducing_ = std::move(result);
    reducingFactor_ = factor;
    return true;
}

void ImageView::ReducingEnded(std::uint64_t generation)
{
    if (generation != generation_ || !reducer_.joinable())
        return;
    reducer_.join();
    reduced_ = std::move(*reducing_);
    reducing_.reset();
    reducedFactor_ = reducingFactor_;
    bufferValid_ = false;
    viewport()->update();
}

void ImageView::paintEvent(QPaintEvent* /*event*/)
{
    if (!bufferValid_ || buffer_.Width() != viewport()->width() || buffer_.Height() != viewport()->height())
        Render();
    QPainter painter(viewport());
    if (!buffer_.Empty()) {
        const QImage frame(reinterpret_cast<const uchar*>(buffer_.Pixels().data()), buffer_.Width(),
                           buffer_.Height(), qsizetype(buffer_.Width()) * qsizetype(sizeof(imaging::Pixel)),
                           QImage::Format_RGB32);
        painter.drawImage(QPoint(0, 0), frame);
    }
    PaintOverlay(painter);
}

void ImageView::PaintOverlay(QPainter& /*painter*/) {}

}  // namespace pixmend
