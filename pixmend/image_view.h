#pragma once

#include "imaging/image.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <thread>

class QPainter;

namespace pixmend {

// Scales below this are raised to it, so a view always shows at least a dot of its image.
inline constexpr double kMinimumViewScale = 0.001;

// The preview is a square of this many pixels a side.
inline constexpr int kPreviewFrameSize = 150;

// What a view shows around its image.
inline constexpr imaging::Pixel kViewBackground = imaging::MakePixel(172, 168, 153);

// The "Fit to Page" scale of an image in a control of the given size (the whole control, scroll
// bars and frame included): 98% of the largest scale at which the whole image fits, so a thin
// margin stays around it. 1 when either size is empty.
double FitScale(QSize control, QSize image);

// The scale that fits an image into the preview square: 150 divided by the longer side. Small
// images are enlarged to fill it. 1 when the size is empty.
double PreviewFitScale(QSize image);

// A scroll area showing an image it does not own, scaled, centred when it is smaller than the
// viewport and scrolled when it is larger. It draws with its own stretch filter and only ever
// computes the visible part, into a viewport-sized buffer that is kept until the image, the
// scale, the filter, the scroll position or the size changes, so even a very large image pans smoothly.
// Drawn many times smaller with a filter other than Nearest (a 24-megapixel picture in the 150 x 150
// preview), it is drawn from a copy reduced by block averages to at least four times the drawn size,
// kept until the pixels change: the filter then reads a few taps instead of hundreds per pixel and
// looks the same. Colours are shown as stored: alpha is ignored, nothing is composed.
//
// A view may make that reduced copy on a worker thread (SetReducesInBackground): reducing a
// 24-megapixel picture reads all of it, which would hold up whatever else the window shows after a
// command. Until the copy is ready the view keeps showing what it last drew, and then draws from
// it. While the worker runs it reads the shown image, so whoever changes or destroys that image
// first calls FinishReading.
class ImageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    // The image shown (nullptr or an empty image: only the background). The image must outlive
    // its use here; before changing its pixels or its size call FinishReading(), after it
    // Refresh().
    void SetImage(const imaging::Image* image);
    const imaging::Image* ShownImage() const { return image_; }

    // The pixels or the size of the shown image changed: lay out and draw again.
    void Refresh();

    // Whether the reduced copy is made on a worker thread; off until set.
    void SetReducesInBackground(bool background) { background_ = background; }
    // Waits until no worker reads the shown image; what it was making is dropped. Afterwards the
    // image may change or go.
    void FinishReading();
    // A reduced copy is being made: what shows is the view as last drawn.
    bool Reducing() const { return reducer_.joinable(); }

    // Screen pixels per image pixel; values below kMinimumViewScale (and NaN) become it.
    void SetScale(double scale);
    double Scale() const { return scale_; }

    // How the image is drawn when it is scaled; Nearest until set. The filter belongs to the view,
    // not to the picture: two views may show one image each in its own way.
    void SetFilter(imaging::StretchFilter filter);
    imaging::StretchFilter Filter() const { return filter_; }

    // Thickness of both scroll bars in pixels; 0 is the style's standard thickness. A thickness of
    // 1 is what "Fit to Page" uses: the image fits, so a bar only shows, as a hairline, when the
    // control is too small for the fitted margin.
    void SetScrollBarThickness(int thickness);
    int ScrollBarThickness() const { return thickness_; }

    // The horizontal and vertical scroll positions (0 when the image fits in that direction).
    QPoint ScrollPosition() const;
    void SetScrollPosition(QPoint position);
    // Moves the scroll positions by (dx, dy), kept within the scrollable range.
    void ScrollBy(int dx, int dy);

    // Sets the scale keeping the image point under anchor (viewport coordinates) where it is, as
    // far as the scroll ranges allow; a direction in which the image fits stays centred.
    void ZoomAround(double scale, QPointF anchor);

    // The scaled image's rectangle in viewport coordinates (partly outside the viewport when it is
    // scrolled); a null rectangle when there is no image.
    QRect ImageRect() const;
    // Viewport coordinates to image coordinates and back: continuous positions, with image pixel
    // (x, y) covering [x, x + 1) x [y, y + 1). Without an image both return the point unchanged.
    QPointF ViewportToImage(QPointF viewportPoint) const;
    QPointF ImageToViewport(QPointF imagePoint) const;

signals:
    // The image rectangle moved or changed size (scale, scroll, resize, another image).
    void ImageRectChanged();
    // The control itself changed size (the window, or a panel docked beside it).
    void Resized();
    // The wheel turned with Ctrl held: steps whole notches, positive away from the user (zoom
    // in), with the pointer at anchor (viewport coordinates). The view itself does not zoom.
    void ZoomRequested(int steps, QPointF anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // The wheel scrolls (vertically; with Shift horizontally) and asks for a zoom with Ctrl; the
    // middle button drags the picture.
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Drawn over the image after every paint, in viewport coordinates (for overlays such as a
    // selection frame). Does nothing here.
    virtual void PaintOverlay(QPainter& painter);

private:
    QSize ScaledSize() const;
    // Lays out and draws again; the pixels are as they were.
    void Relayout();
    // What Render draws the image rectangle from: the image or its reduced copy; nullptr while
    // that copy is being made in the background.
    const imaging::Image* DrawingSource(QSize drawn);
    void UpdateScrollBars();
    void Invalidate();
    void Render();
    // Starts making the reduced copy by factor on a worker thread; false when no thread can be had.
    bool StartReducing(int factor);
    // From the event loop: the worker started for generation has ended.
    void ReducingEnded(std::uint64_t generation);

    const imaging::Image* image_ = nullptr;
    double scale_ = 1.0;
    imaging::StretchFilter filter_ = imaging::StretchFilter::Nearest;
    int thickness_ = 0;
    imaging::Image buffer_;  // the viewport as last drawn
    imaging::Image reduced_;  // the image reduced by reducedFactor_ (0: none made yet)
    int reducedFactor_ = 0;
    bool background_ = false;
    std::thread reducer_;  // joinable while a worker may still read image_
    // What the worker makes, taken once it has ended; a new one for each worker.
    std::shared_ptr<imaging::Image> reducing_;
    int reducingFactor_ = 0;
    // Counts the workers started and dropped, so an ended one whose result is dropped is known.
    std::uint64_t generation_ = 0;
    bool bufferValid_ = false;
    bool updatingScrollBars_ = false;
    int zoomDelta_ = 0;     // Ctrl+wheel turns not yet a whole notch (fine-grained wheels)
    bool panning_ = false;  // the middle button is dragging the picture
    QPoint panLast_;
};

}  // namespace pixmend
