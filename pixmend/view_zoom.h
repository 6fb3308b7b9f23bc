#pragma once

#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>

#include <span>

class QAction;

namespace pixmend {

class ImageView;

// The scales Zoom In and Zoom Out step through, smallest first: 12.5 % to 1600 %.
std::span<const double> ZoomSteps();

// The scale steps whole steps away from scale: the next larger step for each positive step, the
// next smaller for each negative one, counted from scale itself when it lies between two steps (a
// fitted scale). It stops at the first and last step; 0 steps gives scale.
double SteppedScale(double scale, int steps);

// A scale as the status bar shows it: a percentage with at most one decimal, "100%", "12.5%".
QString ZoomPercentText(double scale);

// The two zoom modes of the main view's pair "Fit to Page" / "Original Size".
struct ZoomChecks {
    QAction* fitButton;
    QAction* fitItem;
    QAction* noZoomButton;
    QAction* noZoomItem;
};

// The main view's zoom. It keeps whether the view is fitted to the window, which the check marks
// of the pair show; the marks are never read back, since a menu item toggles its own mark before
// its handler runs. Besides the pair it offers Zoom In and Zoom Out (Ctrl++ and Ctrl+-, and
// Ctrl+wheel around the pointer) through ZoomSteps(), Ctrl+0 and Ctrl+1 on the pair's menu items,
// and the current zoom as a label for the status bar.
//
// A zoom step leaves "Fit to Page": its marks are cleared, and "Original Size" is checked exactly
// when the step lands on 100 %, so neither mark shows at another scale. Without a picture in the
// view nothing changes, not even the marks.
class ViewZoom : public QObject {
    Q_OBJECT

public:
    // The menu items are owned by parent; the label by whoever places it.
    ViewZoom(ImageView* view, const ZoomChecks& checks, QObject* parent);
    ~ViewZoom() override;

    bool Fitted() const { return fitted_; }

    // "Fit to Page": true when the view has just left another zoom and must be fitted now; the
    // marks are set either way.
    bool FitToPage();
    // "Original Size": the scale becomes 1 with standard scroll bars, unless it is 1 already.
    void OriginalSize();

    // Zooms by whole steps around a viewport point.
    void ZoomBy(int steps, QPointF anchor);
    // Zooms by whole steps around the centre of the view.
    void ZoomAtCentre(int steps);

    // "Zoom &In" and "Zoom &Out", for a menu.
    QList<QAction*> MenuItems() const;
    // The zoom in percent (objectName ZoomText); empty without a picture.
    QLabel* ZoomText() const { return zoomText_.data(); }

private:
    bool HasPicture() const;
    void ShowChecks();
    void LeaveFit();
    void ShowZoom();

    ImageView* view_;
    ZoomChecks checks_;
    bool fitted_ = true;
    QAction* zoomIn_;
    QAction* zoomOut_;
    QPointer<QLabel> zoomText_;
};

}  // namespace pixmend
