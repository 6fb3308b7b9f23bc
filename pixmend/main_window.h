#pragma once

#include "common/layout_store.h"
#include "imaging/error.h"
#include "imaging/image.h"
#include "imaging/operations/crop.h"
#include "pixmend/document.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;

namespace pixmend {

class ImageView;
class PreviewView;
class ViewZoom;
class BrightnessContrastPanel;
class AddBorderPanel;
class SelectionPanel;
class ResizeImagePanel;
class RubberBand;
enum class Placement;

// The image editor's main window. It wires commands to the document, the views and the panels;
// the image work itself happens in imaging/, the document and its history in Document.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // imagePath: the picture named on the command line, or empty. programFolder holds "Temp",
    // imgedit.ini and imgedit.res.
    TForm1(const QString& imagePath, const QString& programFolder);
    ~TForm1() override;

    const Document& document() const { return document_; }
    ImageView* imageView() const { return ImgView; }
    // The selection in document pixels, or nothing.
    const std::optional<imaging::SelectionRect>& Selection() const { return SelectionLayer; }

    // The docks of this window by the names the layout file uses.
    static common::LayoutDocks Docks();

    // Every image command: nothing without an image; otherwise a snapshot, the change, a repaint
    // (and a refit when the size may change) and the preview brought up to date. A failure is shown
    // and leaves the picture as it was.
    void RunImageCommand(const std::function<void(imaging::Image&)>& change, bool sizeMayChange,
                         bool resetGauges = true);

    // After the window walk has translated the resampler list, its default entry is chosen again.
    void AfterTranslation();

    void UpdatePreview(bool resetGauges = true);
    void FitImageToWindow();

    // Shows a failed command's text in an error box, as the application's default error report.
    void ShowError(const QString& text);
    void ShowFileError(const QString& path, const imaging::Error& error);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void FormCreate(const QString& imagePath);
    void FormDestroy();
    void BuildCommands();
    void LoadPreview();
    void FitToWinMiniBtnClick();
    void NoZoomMiniBtnClick();
    void ShowImageState();
    void SyncCheckItems();

    // File
    void OpenBtnClick();
    bool SaveBtnClick();
    void TBXItem10Click();
    void TBXItem38Click();
    bool AskToSave();  // false: the user cancelled
    void OpenPicture(const QString& path);  // reads path as the new document, or shows why not
    // Undo
    void UndoBtnClick();
    void RedoBtnClick();
    void ShowHistoryStep(bool (Document::*step)());
    void UpdateUndoButtons();
    // Effects
    void FlipBtnClick();
    void MirrorBtnClick();
    void RotateBtnClick();
    void InvertBtnClick();
    void GrayscaleBtnClick();
    void BlurBtnClick();
    // Brightness and contrast
    void BrightnessMouseUp(int offset);
    void ContrastMouseUp(int amount);
    void ApplyBrightnessClick();
    void ResetPreviewClick();
    void ShowAdjustedPreview(const std::function<void(imaging::Image&)>& adjust);
    void AdjustVisiblePreview();
    void ClearPreviewAdjustment();
    // Borders and resize
    void BorderApplyBtnClick();
    void ResizeBtnClick();
    // Selection and crop
    void InsertSelectionBtnClick();
    void CropBtnClick();
    void UpdateSelectionBtnClick();
    void AlignLeftBtnClick();
    void AlignRightBtnClick();
    void AlignTopBtnClick();
    void AlignBottomBtnClick();
    void StretchToWidthBtnClick();
    void StretchToHeightBtnClick();
    void StretchToImageBtnClick();
    void CenterHBtnClick();
    void CenterVBtnClick();
    void CenterHVBtnClick();
    void PlaceSelection(Placement placement);
    imaging::SelectionRect CreateSelectionLayer() const;
    void SetSelectedLayer(const imaging::SelectionRect* layer);
    void RemoveSelection();
    void MoveSelection(const imaging::SelectionRect& rect);
    void ShowSelectionLocation();
    void SetSelectionChecks(bool checked);
    // View
    void FitToWinButtonClick();
    void NoZoomButtonClick();
    void SetZoomChecks(bool fit);

    QString programFolder_;
    QString firstArgumentFolder_;
    Document document_;
    bool closing_ = false;

    // Controls the design names; the window owns them all.
    QToolBar* StandardToolbar = nullptr;
    QToolBar* FiltersToolbar = nullptr;
    QToolBar* MenuToolbar = nullptr;
    QToolBar* SelectionToolbar = nullptr;
    QToolBar* ToolsToolbar = nullptr;
    ResizeImagePanel* ResizeImagePanel_ = nullptr;
    BrightnessContrastPanel* BrightnessContrastPanel_ = nullptr;
    AddBorderPanel* AddBorderPanel_ = nullptr;
    SelectionPanel* SelectionPanel_ = nullptr;
    ImageView* ImgView = nullptr;
    PreviewView* ImgView321 = nullptr;
    imaging::Image previewImage_;
    // The released gauge's adjustment, applied to the document's pixels as the preview shows them:
    // only previewAdjusted_ (image pixels) of previewImage_ carries it, the rest is never on screen.
    // Pointwise adjustments commute with a 1:1 view, so at the preview's own size adjusting the
    // visible part gives the same pixels on screen; fitted, every pixel shows and all are adjusted.
    std::function<void(imaging::Image&)> previewAdjust_;
    QRect previewAdjusted_;
    QLabel* StatusText = nullptr;

    // The selection: its rectangle while one exists, the rubber band that shows it (made the first
    // time a selection is shown, kept hidden afterwards) and the layer the band wraps, which points
    // at SelectionLayer while a selection exists.
    std::optional<imaging::SelectionRect> SelectionLayer;
    RubberBand* RubberBand_ = nullptr;
    const imaging::SelectionRect* SelectedLayer = nullptr;

    QAction* UndoBtn = nullptr;
    QAction* InsertSelectionBtn = nullptr;
    QAction* MenuShowSelection = nullptr;
    QAction* MenuUndo = nullptr;
    QAction* RedoBtn = nullptr;
    QAction* MenuRedo = nullptr;
    ViewZoom* zoom_ = nullptr;
    QAction* FitToWinButton = nullptr;
    QAction* NoZoomButton = nullptr;
    QAction* MenuFitToPage = nullptr;
    QAction* MenuNoZoomButton = nullptr;
    QAction* StandardButton = nullptr;
    QAction* EffectsButton = nullptr;
    QAction* ToolsButton = nullptr;
    QAction* SelectionButton = nullptr;
    QAction* BrightnessOnOff = nullptr;
    QAction* AddBordersOnOff = nullptr;
    QAction* ResizeOnOff = nullptr;
    QAction* MenuBrightnessOnOff = nullptr;
    QAction* MenuAddBordersOnOff = nullptr;
    QAction* MenuResizeImageOnOff = nullptr;
};

}  // namespace pixmend
