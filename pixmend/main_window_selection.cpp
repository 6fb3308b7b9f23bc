// The image editor's selection: showing and hiding it, placing it, and cropping to it.

#include "pixmend/main_window.h"

#include "imaging/operations/crop.h"
#include "pixmend/image_view.h"
#include "pixmend/panels/selection_panel.h"
#include "pixmend/rubber_band.h"
#include "pixmend/selection_band.h"

#include <QAction>
#include <QLayout>

namespace pixmend {

void TForm1::InsertSelectionBtnClick()
{
    if (document_.ImageLoaded()) {
        if (SelectionLayer) {
            RemoveSelection();
        } else {
            SelectionPanel_->show();
            // The panel takes its room now, so the new square is centred in the view as it will be.
            if (layout())
                layout()->activate();
            SelectionLayer = CreateSelectionLayer();
            SetSelectedLayer(&*SelectionLayer);
            SelectionPanel_->SetLocationEnabled(true);
            ShowSelectionLocation();
        }
    }
    SetSelectionChecks(SelectionLayer.has_value());
}

imaging::SelectionRect TForm1::CreateSelectionLayer() const
{
    const QWidget* visible = ImgView->viewport();
    const QPointF centre = ImgView->ViewportToImage(QPointF(visible->width() / 2, visible->height() / 2));
    return SelectionBand::Initial(centre, QSize(document_.Image().Width(), document_.Image().Height()));
}

void TForm1::SetSelectedLayer(const imaging::SelectionRect* layer)
{
    if (layer == SelectedLayer)
        return;
    if (RubberBand_)
        RubberBand_->Detach();
    SelectedLayer = layer;
    if (!layer)
        return;
    if (!RubberBand_) {
        RubberBand_ = new RubberBand(ImgView);
        connect(RubberBand_, &RubberBand::Changed, this, [this](const imaging::SelectionRect& rect) {
            if (SelectionLayer)
                *SelectionLayer = rect;
            ShowSelectionLocation();
        });
    }
    RubberBand_->Attach(*layer);
}

void TForm1::RemoveSelection()
{
    SelectionPanel_->SetLocationEnabled(false);
    SelectionPanel_->ShowLocation({});
    SetSelectedLayer(nullptr);
    SelectionLayer.reset();
    SetSelectionChecks(false);
}

void TForm1::SetSelectionChecks(bool checked)
{
    InsertSelectionBtn->setChecked(checked);
    MenuShowSelection->setChecked(checked);
}

void TForm1::ShowSelectionLocation()
{
    if (SelectionLayer)
        SelectionPanel_->ShowLocation(SelectionBand::LocationOf(*SelectionLayer));
}

void TForm1::MoveSelection(const imaging::SelectionRect& rect)
{
    if (!SelectedLayer || !SelectionLayer)
        return;
    *SelectionLayer = rect;
    RubberBand_->SetRect(rect);
    ShowSelectionLocation();
}

void TForm1::UpdateSelectionBtnClick()
{
    // Typed numbers are taken as they are: no minimum size applies to them.
    MoveSelection(SelectionBand::FromLocation(SelectionPanel_->Location()));
}

void TForm1::PlaceSelection(Placement placement)
{
    if (!SelectedLayer || !SelectionLayer)
        return;
    const QSize size(document_.Image().Width(), document_.Image().Height());
    MoveSelection(SelectionBand::Placed(placement, *SelectionLayer, size));
}

void TForm1::AlignLeftBtnClick() { PlaceSelection(Placement::AlignLeft); }
void TForm1::AlignRightBtnClick() { PlaceSelection(Placement::AlignRight); }
void TForm1::AlignTopBtnClick() { PlaceSelection(Placement::AlignTop); }
void TForm1::AlignBottomBtnClick() { PlaceSelection(Placement::AlignBottom); }
void TForm1::StretchToWidthBtnClick() { PlaceSelection(Placement::StretchToWidth); }
void TForm1::StretchToHeightBtnClick() { PlaceSelection(Placement::StretchToHeight); }
void TForm1::StretchToImageBtnClick() { PlaceSelection(Placement::StretchToImage); }
void TForm1::CenterHBtnClick() { PlaceSelection(Placement::CenterH); }
void TForm1::CenterVBtnClick() { PlaceSelection(Placement::CenterV); }
void TForm1::CenterHVBtnClick() { PlaceSelection(Placement::CenterHV); }

void TForm1::CropBtnClick()
{
    if (!SelectionLayer || !document_.ImageLoaded())
        return;
    const imaging::SelectionRect rect = *SelectionLayer;
    // A selection with no whole pixel inside the picture (wholly outside, touching it only along
    // an edge, or typed with no width or height) leaves everything as it is, the selection too:
    // the document never becomes empty.
    if (!imaging::CropArea(document_.Image().Width(), document_.Image().Height(), rect))
        return;
    RemoveSelection();
    RunImageCommand([rect](imaging::Image& image) { image = imaging::Crop(image, rect); }, true);
}

}  // namespace pixmend
