/*
 * Builds the Resize Image panel and keeps its two size edits in step. The constructor lays out the
 * size edits, the resampler list, the aspect-ratio check box and a centred Apply toolbar, then
 * records the panel's sizes. The window passes the document's size to SetDocumentSize, which
 * writes the edits with their signals blocked. A user change to one edit reaches HSizeValueChange
 * or VSizeValueChange, which rewrite the other edit (also blocked) from the document's
 * proportions. Apply first commits any half-typed number, then emits ResizeRequested so the window
 * can read RequestedSize and SelectedResampler.
 */
#include "pixmend/panels/resize_image_panel.h"

#include "common/layout_store.h"
#include "imaging/resampling/resample.h"
#include "pixmend/panels/panel_parts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pixmend {

namespace {

// Bounds of both size edits; SetByProgram clamps computed sizes to them too, so a 0 x 0 document
// shows as 1 x 1.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 9999;

// Each edit starts at 1 until the window shows a document size; being a RangeSpinBox, a typed
// 12000 is kept while typed and becomes 9999 when taken.
QSpinBox* SizeEdit(const QString& name, QWidget* parent)
{
    auto* edit = new RangeSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(kMinSize, kMaxSize);
    edit->setValue(kMinSize);
    edit->setSuffix(QStringLiteral(" px"));
    return edit;
}

// A value the program puts into an edit: rounded to the nearest integer (halves to the even
// neighbour) and limited to the edit's range, without raising the edit's change handler.
void SetByProgram(QSpinBox* edit, double value)
{
    const double limited = std::clamp(std::nearbyint(value), double(edit->minimum()), double(edit->maximum()));
    // Without the block the new value would reach the other edit's link handler, which would
    // recompute the edit the user just typed in from a rounded value.
    const QSignalBlocker block(edit);
    edit->setValue(int(limited));
}

}  // namespace

const QStringList& ResizeImagePanel::ResamplerNames()
{
    // Built once, on the first call, from imaging::Resamplers(); the caption's explicit size is
    // passed, so no terminator is needed.
    static const QStringList names = [] {
        QStringList captions;
        for (const imaging::Resampler& resampler : imaging::Resamplers())
            captions.append(QString::fromLatin1(resampler.caption.data(), qsizetype(resampler.caption.size())));
        return captions;
    }();
    return names;
}

ResizeImagePanel::ResizeImagePanel(QWidget* parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("ResizeImagePanel"));
    setWindowTitle(QStringLiteral("Resize Image"));

    auto* content = PanelContent(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(kPanelMargins);

    layout->addWidget(PanelHeading(QStringLiteral("Size"), content));
    auto* sizeForm = new QFormLayout;
    sizeForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    hSize_ = SizeEdit(QStringLiteral("HSize"), content);
    vSize_ = SizeEdit(QStringLiteral("VSize"), content);
    sizeForm->addRow(QStringLiteral("Horizontal:"), hSize_);
    sizeForm->addRow(QStringLiteral("Vertical:"), vSize_);
    layout->addLayout(sizeForm);
    connect(hSize_, &QSpinBox::valueChanged, this, &ResizeImagePanel::HSizeValueChange);
    connect(vSize_, &QSpinBox::valueChanged, this, &ResizeImagePanel::VSizeValueChange);

    layout->addWidget(PanelHeading(QStringLiteral("Resample Options"), content));
    auto* resampleForm = new QFormLayout;
    resampleForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The list sits under its caption, so that the panel's width holds the longest name whole.
    resampleForm->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // The combo box index is the position in ResamplerNames, so SelectedResampler returns it
    // unchanged.
    resampleType_ = new QComboBox(content);
    resampleType_->setObjectName(QStringLiteral("ResampleType"));
    resampleType_->setEditable(false);
    resampleType_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    resampleType_->addItems(ResamplerNames());
    resampleType_->setCurrentIndex(kDefaultResampler);
    resampleForm->addRow(QStringLiteral("Resize Type:"), resampleType_);
    layout->addLayout(resampleForm);
    aspectRatio_ = new QCheckBox(QStringLiteral("Maintain Aspect Ratio"), content);
    aspectRatio_->setObjectName(QStringLiteral("AspectRatio"));
    aspectRatio_->setChecked(true);
    layout->addWidget(aspectRatio_);

    toolbarRow_ = new ApplyToolbarRow(this, QStringLiteral("ResizeImageBtn"), content);
    toolbar_ = toolbarRow_->Toolbar();
    resize_ = toolbar_->addAction(QStringLiteral("Apply"));
    resize_->setObjectName(QStringLiteral("ResizeBtn"));
    // The toolbar is sized to its one action first, so the row below can take exactly its height.
    toolbar_->adjustSize();
    toolbarRow_->setFixedHeight(toolbar_->height());
    // The stretch above the toolbar row holds the toolbar at the bottom of the panel however tall
    // the dock makes it.
    layout->addStretch();
    layout->addWidget(toolbarRow_);
    connect(resize_, &QAction::triggered, this, &ResizeImagePanel::ResizeBtnClick);

    // setWidget comes before the sizeHint calls below, which must read the height of the finished
    // contents.
    setWidget(content);
    common::SetPanelSizes(this, {kPanelWidth, sizeHint().height(), 210, 270, kPanelWidth, sizeHint().height()});
    resize(kPanelWidth, sizeHint().height());
}

void ResizeImagePanel::SetDocumentSize(QSize size)
{
    // Stored before ShowSize, because the link handlers use this size, not the edits, for the
    // proportions.
    documentSize_ = size;
    ShowSize(size);
}

void ResizeImagePanel::ShowSize(QSize size)
{
    SetByProgram(hSize_, size.width());
    SetByProgram(vSize_, size.height());
}

// Reads committed values only; a number still being typed is counted once interpretText has run,
// as ResizeBtnClick does.
QSize ResizeImagePanel::RequestedSize() const { return QSize(hSize_->value(), vSize_->value()); }

int ResizeImagePanel::SelectedResampler() const { return resampleType_->currentIndex(); }

void ResizeImagePanel::SelectDefaultResampler() { resampleType_->setCurrentIndex(kDefaultResampler); }

void ResizeImagePanel::ResizeBtnClick()
{
    // A number still being typed counts as typed, brought into range.
    for (QSpinBox* edit : {hSize_, vSize_})
        edit->interpretText();
    // Committing hSize_ can raise its link and rewrite vSize_ before vSize_ is committed in turn.
    emit ResizeRequested();
}

void ResizeImagePanel::HSizeValueChange(int value)
{
    // The proportions are those of the document, not of the numbers in the edits.
    if (!imageLoaded_ || !aspectRatio_->isChecked() || documentSize_.isEmpty())
        return;
    // With a 640 x 480 document, width 301 gives 301 * 480 / 640 = 225.75, shown as 226.
    SetByProgram(vSize_, double(value) * documentSize_.height() / documentSize_.width());
}

void ResizeImagePanel::VSizeValueChange(int value)
{
    if (!imageLoaded_ || !aspectRatio_->isChecked() || documentSize_.isEmpty())
        return;
    // With a 640 x 480 document, height 226 gives 226 * 640 / 480 = 301.33, shown as 301.
    SetByProgram(hSize_, double(value) * documentSize_.width() / documentSize_.height());
}

void ResizeImagePanel::ResizeImagePanelResize()
{
    // Re-centres the Apply toolbar whenever the panel's width changes or it is shown, since
    // docking or floating changes the width.
    toolbarRow_->Centre();
}

void ResizeImagePanel::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    ResizeImagePanelResize();
}

void ResizeImagePanel::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    ResizeImagePanelResize();
}


}  // namespace pixmend
