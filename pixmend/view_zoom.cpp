#include "pixmend/view_zoom.h"

#include "pixmend/image_view.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>

#include <algorithm>
#include <array>
#include <cmath>

namespace pixmend {
namespace {

// The steps people know from other editors: 1/8 to 16, the reductions as simple fractions.
constexpr std::array<double, 15> kZoomSteps{1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1, 1.5,
                                            2,       3,       4,       6,       8,       12,      16};

// Scales this close to a step count as that step, so a scale computed from a rounded extent or
// a percentage still steps on from where it is shown.
constexpr double kSameStep = 1e-9;

}  // namespace

std::span<const double> ZoomSteps() { return kZoomSteps; }

double SteppedScale(double scale, int steps)
{
    for (; steps > 0; --steps) {
        const auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(),
                                       [scale](double step) { return step > scale * (1 + kSameStep); });
        if (next == kZoomSteps.end())
            break;
        scale = *next;
    }
    for (; steps < 0; ++steps) {
        const auto next = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(),
                                       [scale](double step) { return step < scale * (1 - kSameStep); });
        if (next == kZoomSteps.rend())
            break;
        scale = *next;
    }
    return scale;
}

QString ZoomPercentText(double scale)
{
    QString text = QString::number(scale * 100, 'f', 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text + u'%';
}

ViewZoom::ViewZoom(ImageView* view, const ZoomChecks& checks, QObject* parent)
    : QObject(parent), view_(view), checks_(checks)
{
    setObjectName(QStringLiteral("ViewZoom"));
    zoomIn_ = new QAction(QStringLiteral("Zoom &In"), parent);
    zoomIn_->setObjectName(QStringLiteral("MenuZoomIn"));
    // Ctrl+= too: on most keyboards "+" shares its key with "=" and needs Shift.
    zoomIn_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOut_ = new QAction(QStringLiteral("Zoom &Out"), parent);
    zoomOut_->setObjectName(QStringLiteral("MenuZoomOut"));
    zoomOut_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(zoomIn_, &QAction::triggered, this, [this] { ZoomAtCentre(1); });
    connect(zoomOut_, &QAction::triggered, this, [this] { ZoomAtCentre(-1); });
    checks_.fitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    checks_.noZoomItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));

    zoomText_ = new QLabel;
    zoomText_->setObjectName(QStringLiteral("ZoomText"));
    zoomText_->setMinimumWidth(zoomText_->fontMetrics().horizontalAdvance(QStringLiteral(" 1666.7% ")));
    zoomText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(view_, &ImageView::ZoomRequested, this, &ViewZoom::ZoomBy);
    connect(view_, &ImageView::ImageRectChanged, this, &ViewZoom::ShowZoom);
    ShowChecks();
    ShowZoom();
}

ViewZoom::~ViewZoom()
{
    if (zoomText_ && !zoomText_->parent())
        delete zoomText_.data();
}

QList<QAction*> ViewZoom::MenuItems() const { return {zoomIn_, zoomOut_}; }

bool ViewZoom::HasPicture() const
{
    const imaging::Image* image = view_->ShownImage();
    return image != nullptr && !image->Empty();
}

void ViewZoom::ShowChecks()
{
    const bool original = !fitted_ && view_->Scale() == 1.0;
    checks_.fitButton->setChecked(fitted_);
    checks_.fitItem->setChecked(fitted_);
    checks_.noZoomButton->setChecked(original);
    checks_.noZoomItem->setChecked(original);
}

void ViewZoom::ShowZoom()
{
    zoomText_->setText(HasPicture() ? ZoomPercentText(view_->Scale()) : QString());
}

bool ViewZoom::FitToPage()
{
    const bool enter = HasPicture() && !fitted_;
    if (enter)
        fitted_ = true;
    ShowChecks();
    return enter;
}

void ViewZoom::LeaveFit()
{
    // The marks go first: the scroll bars' new thickness resizes the view, and a view resized
    // while "Fit to Page" is checked is fitted again.
    fitted_ = false;
    ShowChecks();
    view_->SetScrollBarThickness(0);
}

void ViewZoom::OriginalSize()
{
    if (HasPicture() && (fitted_ || view_->Scale() != 1.0)) {
        LeaveFit();
        view_->SetScale(1.0);
    }
    ShowChecks();
}

void ViewZoom::ZoomBy(int steps, QPointF anchor)
{
    if (!HasPicture())
        return;
    const double scale = SteppedScale(view_->Scale(), steps);
    if (scale == view_->Scale())
        return;
    // A zoomed view keeps its scale when the window changes, with scroll bars to reach every part.
    LeaveFit();
    view_->ZoomAround(scale, anchor);
    ShowChecks();
}

void ViewZoom::ZoomAtCentre(int steps)
{
    const QWidget* visible = view_->viewport();
    ZoomBy(steps, QPointF(visible->width() / 2.0, visible->height() / 2.0));
}

}  // namespace pixmend
