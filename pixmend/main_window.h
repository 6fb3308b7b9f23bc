#pragma once

#include "common/layout_store.h"
#include "imaging/error.h"
#include "imaging/image.h"
#include "imaging/operations/crop.h"
#include "pixmend/document.h"

#include <QMainWindow>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;

namespace imaging {
struct ImageCommand;
}  // namespace imaging

namespace pixmend {

class ImageView;
class PictureLoader;
class PreviewView;
class PreviewController;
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
    // imagePath: the picture named on the command line, or empty. programFolder holds imgedit.ini
    // and imgedit.res; cacheFolder holds "Temp" with the undo snapshots (programFolder when empty).
    TForm1(const QString& imagePath, const QString& programFolder, const QString& cacheFolder = QString());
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
    void ShowFileError(const QString& path, const std::exception& error);

    // Pictures are read on a worker thread; one that takes long can be given up with Escape.
    PictureLoader& Loader() const { return *loader_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void FormCreate(const QString& imagePath);
    void FormDestroy();
    // Building the window, in this order (main_window_build.cpp).
    void BuildCommands();
    void BuildFileAndToolsMenus(QMenuBar* menuBar);
    void BuildEffectCommands(QMenuBar* menuBar);
    void BuildSelectionCommands(QMenuBar* menuBar);
    void BuildViewMenu(QMenuBar* menuBar);
    void BuildToolsToolbar();
    void PlaceToolbarsAndPanels();
    void BuildViews();
    void BuildZoomAndDrop();
    void ShowImageState();
    void SyncCheckItems();

    // File
    void OpenBtnClick();
    bool SaveBtnClick();
    void TBXItem10Click();
    void TBXItem38Click();
    bool AskToSave();  // false: the user cancelled
    // Reads path as the new document, or shows why not. A read that takes long goes on in the
    // background: the status bar shows its progress and Escape (CancelOpen) gives it up.
    void OpenPicture(const QString& path);
    void BuildOpening();
    void AwaitOpen();  // the loader's current read: waits a moment, then lets it go on in the background
    void FinishOpen();
    void CancelOpenClick();
    void StopOpenProgress();
    void ShowOpenProgress();
    void ShowDocumentName();
    // A background snapshot write ended; one that failed is reported.
    void SnapshotWritten();
    // Undo
    void UndoBtnClick();
    void RedoBtnClick();
    void ShowHistoryStep(bool (Document::*step)());
    void UpdateUndoButtons();
    // Effects: every item and button of the Effects menu and toolbar runs its command of the image
    // core's list through this, as the window's command table says.
    void RunEffect(const imaging::ImageCommand& command);
    // Brightness and contrast: the preview and its handlers are in PreviewController.
    void ApplyBrightnessClick();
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

    QString programFolder_;
    QString tempFolder_;  // "Temp" in the cache folder, without a trailing separator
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
    PreviewController* preview_ = nullptr;
    QLabel* StatusText = nullptr;
    PictureLoader* loader_ = nullptr;
    QTimer* openProgress_ = nullptr;
    QAction* CancelOpen = nullptr;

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
