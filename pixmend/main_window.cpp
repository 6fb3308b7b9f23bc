#include "pixmend/main_window.h"

#include "common/error.h"
#include "common/file_tokens.h"
#include "common/interface_texts.h"
#include "common/paths.h"
#include "imaging/error.h"
#include "imaging/operations/borders.h"
#include "imaging/operations/commands.h"
#include "imaging/resampling/resample.h"
#include "pixmend/busy_cursor.h"
#include "pixmend/image_view.h"
#include "pixmend/panels/add_border_panel.h"
#include "pixmend/panels/brightness_contrast_panel.h"
#include "pixmend/panels/resize_image_panel.h"
#include "pixmend/picture_loader.h"
#include "pixmend/preview_controller.h"
#include "pixmend/preview_view.h"
#include "pixmend/view_zoom.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QToolBar>

#include <algorithm>
#include <span>

namespace pixmend {

TForm1::TForm1(const QString& imagePath, const QString& programFolder, const QString& cacheFolder)
    : programFolder_(common::WithTrailingSeparator(programFolder)),
      tempFolder_(common::WithTrailingSeparator(cacheFolder.isEmpty() ? programFolder : cacheFolder) + QStringLiteral("Temp")),
      document_(tempFolder_, common::NewFileToken())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvane Palisade Image Editor"));
    // The picture named on the command line is read while the window is built.
    loader_ = new PictureLoader(this);
    if (!imagePath.isEmpty() && QFileInfo::exists(imagePath))
        loader_->Start(imagePath);
    document_.SetSnapshotListener(
        [this] { QMetaObject::invokeMethod(this, &TForm1::SnapshotWritten, Qt::QueuedConnection); });
    BuildCommands();
    // The preview reads the document's pixels in the background; they change only once it stops.
    document_.SetChangingListener([this] { ImgView321->FinishReading(); });
    FormCreate(imagePath);
}

TForm1::~TForm1()
{
    if (!closing_)
        FormDestroy();
    // The views are children, deleted after this window's own members: they must not be left
    // pointing at the document's pixels or the preview's while they go.
    ImgView->SetImage(nullptr);
    ImgView321->SetImage(nullptr);
}

common::LayoutDocks TForm1::Docks()
{
    return {{{QStringLiteral("DockTop"), Qt::TopToolBarArea},
             {QStringLiteral("DockLeft"), Qt::LeftToolBarArea},
             {QStringLiteral("DockRight"), Qt::RightToolBarArea},
             {QStringLiteral("DockBottom"), Qt::BottomToolBarArea}},
            {{QStringLiteral("MultiDockL"), Qt::LeftDockWidgetArea}, {QStringLiteral("MultiDockR"), Qt::RightDockWidgetArea}}};
}

void TForm1::FormCreate(const QString& imagePath)
{
    StatusText->setText(common::TranslateText(QStringLiteral("  Image: (none)")));
    common::CreateFolderWithParents(tempFolder_);
    document_.DeleteUndoSnapshots();

    document_.SetImagePath(imagePath);
    firstArgumentFolder_ = imagePath.isEmpty() ? QString() : QFileInfo(imagePath).absolutePath();

    try {
        common::LoadToolbarLayout(this, programFolder_ + QStringLiteral("imgedit.ini"), QString(), Docks());
    } catch (const common::Error& e) {
        ShowError(e.text());
    }
    SyncCheckItems();
    ResizeImagePanel_->SelectDefaultResampler();
    FiltersToolbar->setWindowTitle(common::TranslateText(QStringLiteral("Effects")));
    ToolsToolbar->setWindowTitle(common::TranslateText(QStringLiteral("Tools")));
    SelectionToolbar->setWindowTitle(common::TranslateText(QStringLiteral("Selection")));
    UpdateUndoButtons();
    // The picture of the command line, whose read began before the window was built, is taken in
    // as Open takes one: at once when it is quick, otherwise with its progress shown.
    if (loader_->Busy())
        AwaitOpen();
}

void TForm1::AfterTranslation()
{
    ResizeImagePanel_->SelectDefaultResampler();
}

void TForm1::ShowImageState()
{
    if (!document_.ImageLoaded())
        return;
    ShowDocumentName();
    ResizeImagePanel_->SetImageLoaded(true);
    ResizeImagePanel_->SetDocumentSize(QSize(document_.Image().Width(), document_.Image().Height()));
    AddBorderPanel_->SetImageLoaded(true);
}

void TForm1::ShowDocumentName()
{
    StatusText->setText(document_.ImageLoaded() ? common::TranslateText(QStringLiteral("  Image: ")) +
                                                      QFileInfo(document_.ImagePath()).fileName()
                                                : common::TranslateText(QStringLiteral("  Image: (none)")));
}

void TForm1::SyncCheckItems()
{
    const std::pair<QAction*, QWidget*> follows[] = {
        {BrightnessOnOff, BrightnessContrastPanel_}, {MenuBrightnessOnOff, BrightnessContrastPanel_},
        {AddBordersOnOff, AddBorderPanel_},          {MenuAddBordersOnOff, AddBorderPanel_},
        {ResizeOnOff, ResizeImagePanel_},            {MenuResizeImageOnOff, ResizeImagePanel_},
        {StandardButton, StandardToolbar},           {EffectsButton, FiltersToolbar},
        {ToolsButton, ToolsToolbar},                 {SelectionButton, SelectionToolbar},
    };
    for (const auto& [item, window] : follows)
        item->setChecked(!window->isHidden());
}

void TForm1::FormDestroy()
{
    closing_ = true;
    try {
        common::SaveToolbarLayout(this, programFolder_ + QStringLiteral("imgedit.ini"), QString(), Docks());
    } catch (const common::Error& e) {
        // The snapshots stay in "Temp" then, as the rest of the shutdown is skipped.
        ShowError(e.text());
        return;
    }
    document_.DeleteUndoSnapshots();
}

// ---- Image commands ---------------------------------------------------------------------------

void TForm1::RunImageCommand(const std::function<void(imaging::Image&)>& change, bool sizeMayChange, bool resetGauges)
{
    // While another picture is being opened the document is about to be replaced: a change now
    // would be lost without the question Open asks.
    if (!document_.ImageLoaded() || loader_->Busy())
        return;
    try {
        BusyCursor busy;
        document_.Apply(change);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        UpdateUndoButtons();
        return;
    }
    UpdateUndoButtons();
    if (sizeMayChange)
        FitImageToWindow();
    ImgView->Refresh();
    UpdatePreview(resetGauges);
}

void TForm1::UpdatePreview(bool resetGauges)
{
    if (!document_.ImageLoaded())
        return;
    preview_->ShowDocument(resetGauges);
    ResizeImagePanel_->SetDocumentSize(QSize(document_.Image().Width(), document_.Image().Height()));
}

void TForm1::UndoBtnClick()
{
    ShowHistoryStep(&Document::Undo);
}

void TForm1::RedoBtnClick()
{
    ShowHistoryStep(&Document::Redo);
}

void TForm1::ShowHistoryStep(bool (Document::*step)())
{
    if (loader_->Busy())
        return;
    try {
        BusyCursor busy;
        if (!(document_.*step)())
            return;
    } catch (const imaging::Error& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    if (zoom_->Fitted())
        FitImageToWindow();
    ImgView->Refresh();
    UpdatePreview();
    UpdateUndoButtons();
}

void TForm1::UpdateUndoButtons()
{
    const bool any = document_.History().Count() > 0;
    UndoBtn->setEnabled(any);
    MenuUndo->setEnabled(any);
    const bool redo = document_.History().RedoCount() > 0;
    RedoBtn->setEnabled(redo);
    MenuRedo->setEnabled(redo);
}

void TForm1::RunEffect(const imaging::ImageCommand& command)
{
    RunImageCommand([&command](imaging::Image& image) { command.apply(image, {}); }, command.changesSize);
}

void TForm1::ApplyBrightnessClick()
{
    if (!document_.ImageLoaded() || loader_->Busy())
        return;
    // The previewed adjustment becomes the document, as one undo step, even when nothing changed.
    // Only the part on screen was adjusted for the preview, so the full picture is adjusted here.
    const auto adjust = preview_->Adjustment();
    try {
        BusyCursor busy;
        document_.Apply([&adjust](imaging::Image& image) {
            if (adjust)
                adjust(image);
        });
    } catch (const imaging::Error& e) {
        ShowError(QString::fromUtf8(e.what()));
        UpdateUndoButtons();
        return;
    }
    UpdateUndoButtons();
    ImgView->Refresh();
    preview_->Applied();
    BrightnessContrastPanel_->SetBrightnessValue(0);
}

void TForm1::BorderApplyBtnClick()
{
    const BorderWidths sides = AddBorderPanel_->Widths();
    const imaging::Pixel colour = AddBorderPanel_->BorderPixel();
    RunImageCommand(
        [sides, colour](imaging::Image& image) {
            image = imaging::AddBorders(image, sides.top, sides.bottom, sides.left, sides.right, colour);
        },
        true);
}

void TForm1::ResizeBtnClick()
{
    const QSize size = ResizeImagePanel_->RequestedSize();
    const std::span<const imaging::Resampler> resamplers = imaging::Resamplers();
    const int index = std::clamp(ResizeImagePanel_->SelectedResampler(), 0, int(resamplers.size()) - 1);
    const imaging::StretchFilter filter = resamplers[std::size_t(index)].filter;
    // The gauges stay as they are: only borders and effects reset them.
    RunImageCommand(
        [size, filter](imaging::Image& image) { image = imaging::Resize(image, size.width(), size.height(), filter); },
        true, false);
}

void TForm1::SnapshotWritten()
{
    const std::string failure = document_.TakeSnapshotFailure();
    if (failure.empty())
        return;
    // The change itself was made; its undo step stays in memory until a later step writes it.
    ShowError(QString::fromUtf8(failure) + QStringLiteral("\n\n") +
              common::TranslateText(QStringLiteral("The undo step is kept in memory.")));
}

void TForm1::ShowFileError(const QString& path, const std::exception& error)
{
    // Errors about a file name it, so the user knows which one failed.
    const QString text = QString::fromUtf8(error.what());
    ShowError(text.contains(path) ? text : path + QStringLiteral("\n\n") + text);
}

void TForm1::ShowError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace pixmend
