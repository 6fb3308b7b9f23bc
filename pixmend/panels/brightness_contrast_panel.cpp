#include "pixmend/panels/brightness_contrast_panel.h"

#include "common/layout_store.h"
#include "pixmend/panels/panel_parts.h"
#include "pixmend/icons.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace pixmend {

namespace {

// A gauge that reports every mouse release, whether the handle was dragged or the track clicked:
// the preview is recomputed then and only then.
class Gauge : public QSlider {
public:
    Gauge(const QString& name, std::function<void()> released, QWidget* parent)
        : QSlider(Qt::Horizontal, parent), released_(std::move(released))
    {
        setObjectName(name);
        setRange(-255, 255);
        setValue(0);
        setSingleStep(1);
        setPageStep(10);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QSlider::mouseReleaseEvent(event);
        released_();
    }

private:
    std::function<void()> released_;
};

// A zoom mode button whose check mark only its handler sets: a click alone leaves it as it is.
class ModeButton : public QToolButton {
public:
    ModeButton(const QString& name, QWidget* parent) : QToolButton(parent)
    {
        setObjectName(name);
        setCheckable(true);
        setAutoRaise(true);
        setIcon(ToolbarIcon(name));
    }

protected:
    void nextCheckState() override {}
};

// The edit beside a gauge: its position as a number, which may also be typed.
RangeSpinBox* GaugeValue(const QString& name, QWidget* parent)
{
    auto* edit = new RangeSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(-255, 255);
    edit->setValue(0);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QHBoxLayout* GaugeRow(QSlider* gauge, QSpinBox* value)
{
    auto* row = new QHBoxLayout;
    row->addWidget(gauge, 1);
    row->addWidget(value);
    return row;
}

// The edit follows the gauge as it moves; a number typed (or stepped) in the edit moves the gauge,
// and once the user presses Enter or leaves the edit it counts as a release of the gauge there.
// Moving the focus through the edit without changing it releases nothing.
void LinkGaugeAndValue(QSlider* gauge, QSpinBox* value, const std::function<void()>& released)
{
    QObject::connect(gauge, &QSlider::valueChanged, value, [value](int position) {
        const QSignalBlocker block(value);
        value->setValue(position);
    });
    auto changed = std::make_shared<bool>(false);
    QObject::connect(value, &QSpinBox::valueChanged, gauge, [gauge, changed](int position) {
        *changed = true;
        const QSignalBlocker block(gauge);
        gauge->setValue(position);
    });
    QObject::connect(value, &QSpinBox::editingFinished, gauge, [value, changed, released] {
        // Enter keeps the focus in the edit; leaving it does not.
        if (!*changed && !value->hasFocus())
            return;
        *changed = false;
        released();
    });
}

}  // namespace

BrightnessContrastPanel::BrightnessContrastPanel(QWidget* parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("BrightnessContrastPanel"));
    setWindowTitle(QStringLiteral("Brightness/Contrast"));

    auto* content = PanelContent(this);
    content->setMaximumWidth(300);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPanelMargins);

    layout->addWidget(PanelHeading(QStringLiteral("Adjust"), content));
    auto* brightnessLabel = new QLabel(QStringLiteral("Brightness:"), content);
    layout->addWidget(brightnessLabel);
    brightness_ = new Gauge(QStringLiteral("Brightness"), [this] { BrightnessMouseUp(); }, content);
    brightnessValue_ = GaugeValue(QStringLiteral("BrightnessValue"), content);
    brightnessLabel->setBuddy(brightness_);
    layout->addLayout(GaugeRow(brightness_, brightnessValue_));
    auto* contrastLabel = new QLabel(QStringLiteral("Contrast:"), content);
    layout->addWidget(contrastLabel);
    contrast_ = new Gauge(QStringLiteral("Contrast"), [this] { ContrastMouseUp(); }, content);
    contrastValue_ = GaugeValue(QStringLiteral("ContrastValue"), content);
    contrastLabel->setBuddy(contrast_);
    layout->addLayout(GaugeRow(contrast_, contrastValue_));
    LinkGaugeAndValue(brightness_, brightnessValue_, [this] { BrightnessMouseUp(); });
    LinkGaugeAndValue(contrast_, contrastValue_, [this] { ContrastMouseUp(); });

    // The preview in its frame, the two zoom buttons to its right.
    auto* previewRow = new QHBoxLayout;
    previewFrame_ = new QFrame(content);
    previewFrame_->setObjectName(QStringLiteral("PreviewFrame"));
    previewFrame_->setFrameShape(QFrame::NoFrame);
    previewFrame_->setFixedSize(kPreviewSide, kPreviewSide);
    auto* frameLayout = new QVBoxLayout(previewFrame_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    previewRow->addWidget(previewFrame_, 0, Qt::AlignTop);
    auto* miniButtons = new QVBoxLayout;
    fitToWinMiniBtn_ = new ModeButton(QStringLiteral("FitToWinMiniBtn"), content);
    fitToWinMiniBtn_->setToolTip(QStringLiteral("Fit to Page"));
    fitToWinMiniBtn_->setChecked(true);
    noZoomMiniBtn_ = new ModeButton(QStringLiteral("NoZoomMiniBtn"), content);
    noZoomMiniBtn_->setToolTip(QStringLiteral("Original Size"));
    miniButtons->addWidget(fitToWinMiniBtn_);
    miniButtons->addWidget(noZoomMiniBtn_);
    miniButtons->addStretch();
    previewRow->addLayout(miniButtons);
    previewRow->addStretch();
    layout->addLayout(previewRow);
    connect(fitToWinMiniBtn_, &QToolButton::clicked, this, &BrightnessContrastPanel::FitToWinMiniRequested);
    connect(noZoomMiniBtn_, &QToolButton::clicked, this, &BrightnessContrastPanel::NoZoomMiniRequested);

    // The Reset/Apply toolbar is placed by hand (centred on the panel), so it sits in a row of its
    // own height instead of a layout.
    toolbarRow_ = new ApplyToolbarRow(this, QStringLiteral("TBXToolbar1"), content);
    toolbar_ = toolbarRow_->Toolbar();
    resetPreview_ = toolbar_->addAction(QStringLiteral("Reset"));
    resetPreview_->setObjectName(QStringLiteral("ResetPreview"));
    applyBrightness_ = toolbar_->addAction(QStringLiteral("Apply"));
    applyBrightness_->setObjectName(QStringLiteral("ApplyBrightness"));
    toolbar_->adjustSize();
    toolbarRow_->setFixedHeight(toolbar_->height());
    layout->addStretch();
    layout->addWidget(toolbarRow_);
    connect(resetPreview_, &QAction::triggered, this, &BrightnessContrastPanel::ResetPreviewClick);
    connect(applyBrightness_, &QAction::triggered, this, &BrightnessContrastPanel::ApplyBrightnessClick);

    setWidget(content);
    common::SetPanelSizes(this, {kPanelWidth, sizeHint().height(), 210, 270, kPanelWidth, sizeHint().height()});
    resize(kPanelWidth, sizeHint().height());
}

int BrightnessContrastPanel::BrightnessValue() const { return brightness_->value(); }
int BrightnessContrastPanel::ContrastValue() const { return contrast_->value(); }

void BrightnessContrastPanel::SetBrightnessValue(int value)
{
    const QSignalBlocker block(brightness_);
    const QSignalBlocker blockValue(brightnessValue_);
    brightness_->setValue(value);
    brightnessValue_->setValue(brightness_->value());
}

void BrightnessContrastPanel::SetContrastValue(int value)
{
    const QSignalBlocker block(contrast_);
    const QSignalBlocker blockValue(contrastValue_);
    contrast_->setValue(value);
    contrastValue_->setValue(contrast_->value());
}

void BrightnessContrastPanel::ResetGauges()
{
    SetBrightnessValue(0);
    SetContrastValue(0);
}

void BrightnessContrastPanel::SetPreviewView(QWidget* view)
{
    previewFrame_->layout()->addWidget(view);
}

void BrightnessContrastPanel::SetPreviewFitted(bool fitted)
{
    fitToWinMiniBtn_->setChecked(fitted);
    noZoomMiniBtn_->setChecked(!fitted);
}

void BrightnessContrastPanel::BrightnessMouseUp() { emit BrightnessReleased(brightness_->value()); }
void BrightnessContrastPanel::ContrastMouseUp() { emit ContrastReleased(contrast_->value()); }
void BrightnessContrastPanel::ApplyBrightnessClick() { emit ApplyRequested(); }
void BrightnessContrastPanel::ResetPreviewClick() { emit ResetRequested(); }

void BrightnessContrastPanel::BrightnessContrastPanelResize()
{
    toolbarRow_->Centre();
}

void BrightnessContrastPanel::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    BrightnessContrastPanelResize();
}

void BrightnessContrastPanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    BrightnessContrastPanelResize();
}


}  // namespace pixmend
