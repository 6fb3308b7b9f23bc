#include "pixmend/main_window.h"

#include "common/error.h"
#include "common/file_tokens.h"
#include "common/interface_texts.h"
#include "common/message_box.h"
#include "common/paths.h"
#include "imaging/error.h"
#include "imaging/formats.h"
#include "imaging/operations/colour_effects.h"
#include "imaging/operations/convolution.h"
#include "imaging/operations/borders.h"
#include "imaging/operations/brightness_contrast.h"
#include "imaging/operations/geometry.h"
#include "imaging/resampling/resample.h"
#include "pixmend/icons.h"
#include "pixmend/image_view.h"
#include "pixmend/open_picture_dialog.h"
#include "pixmend/panels/add_border_panel.h"
#include "pixmend/panels/brightness_contrast_panel.h"
#include "pixmend/panels/panel_parts.h"
#include "pixmend/panels/resize_image_panel.h"
#include "pixmend/panels/selection_panel.h"
#include "pixmend/selection_band.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace pixmend {
namespace {

// A busy pointer for as long as a command works.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QAction* MakeAction(QObject* owner, const char* name, const QString& text, const QString& hint = {},
                    const QKeySequence& shortcut = {})
{
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        action->setToolTip(hint);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QToolBar* MakeToolbar(QMainWindow* window, const char* name, const QString& caption)
{
    auto* toolbar = new QToolBar(caption, window);
    toolbar->setObjectName(QString::fromLatin1(name));
    toolbar->setIconSize(QSize(24, 24));
    return toolbar;
}

// A toolbar button: its own action, with the picture of its name and the hint as its tool tip.
QAction* AddButton(QToolBar* toolbar, QObject* owner, const char* name, const QString& hint)
{
    QAction* button = MakeAction(owner, name, hint, hint);
    button->setIcon(ToolbarIcon(QString::fromLatin1(name)));
    toolbar->addAction(button);
    return button;
}

struct EffectCommand {
    const char* menuName;
    const char* menuCaption;
    const char* buttonName;
    const char* hint;
    int tag;  // the convolution's Tag; 0 for the other effects
    void (TForm1::*handler)();
    bool groupEnds;  // a separator follows
};

}  // namespace

TForm1::TForm1(const QString& imagePath, const QString& programFolder)
    : programFolder_(common::WithTrailingSeparator(programFolder)),
      document_(programFolder_ + QStringLiteral("Temp"), NewFileToken())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvane Palisade Image Editor"));
    BuildCommands();
    FormCreate(imagePath);
}

TForm1::~TForm1()
{
    if (!closing_)
        FormDestroy();
}

common::LayoutDocks TForm1::Docks()
{
    return {{{QStringLiteral("DockTop"), Qt::TopToolBarArea},
             {QStringLiteral("DockLeft"), Qt::LeftToolBarArea},
             {QStringLiteral("DockRight"), Qt::RightToolBarArea},
             {QStringLiteral("DockBottom"), Qt::BottomToolBarArea}},
            {{QStringLiteral("MultiDockL"), Qt::LeftDockWidgetArea}, {QStringLiteral("MultiDockR"), Qt::RightDockWidgetArea}}};
}

void TForm1::BuildCommands()
{
    // Created in the order the window owns its dockable windows, which is also the order of their
    // sections in a new layout file; placed afterwards in their design-time rows.
    StandardToolbar = MakeToolbar(this, "StandardToolbar", QStringLiteral("Standard"));
    FiltersToolbar = MakeToolbar(this, "FiltersToolbar", QStringLiteral("Effects"));
    MenuToolbar = MakeToolbar(this, "MenuToolbar", QStringLiteral("Menu"));
    SelectionToolbar = MakeToolbar(this, "SelectionToolbar", QStringLiteral("Selection"));
    ToolsToolbar = MakeToolbar(this, "ToolsToolbar", QStringLiteral("Tools"));
    ResizeImagePanel_ = new ResizeImagePanel(this);
    BrightnessContrastPanel_ = new BrightnessContrastPanel(this);
    AddBorderPanel_ = new AddBorderPanel(this);
    SelectionPanel_ = new SelectionPanel(this);

    auto* menuBar = new QMenuBar;
    menuBar->setObjectName(QStringLiteral("MenuBar"));
    MenuToolbar->addWidget(menuBar);
    MenuToolbar->setMovable(true);

    // File
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    QAction* open = MakeAction(this, "TBXItem13", QStringLiteral("&Open"), {}, QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* save = MakeAction(this, "TBXItem35", QStringLiteral("&Save"), {}, QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveExit = MakeAction(this, "TBXItem10", QStringLiteral("Save &and Exit"), {}, QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* exit = MakeAction(this, "TBXItem38", QStringLiteral("&Exit"));
    file->addActions({open, save, saveExit});
    file->addSeparator();
    file->addAction(exit);
    connect(open, &QAction::triggered, this, &TForm1::OpenBtnClick);
    connect(save, &QAction::triggered, this, &TForm1::SaveBtnClick);
    connect(saveExit, &QAction::triggered, this, &TForm1::TBXItem10Click);
    connect(exit, &QAction::triggered, this, &TForm1::TBXItem38Click);

    connect(AddButton(StandardToolbar, this, "OpenBtn", QStringLiteral("Open")), &QAction::triggered, this, &TForm1::OpenBtnClick);
    connect(AddButton(StandardToolbar, this, "SaveBtn", QStringLiteral("Save")), &QAction::triggered, this, &TForm1::SaveBtnClick);
    UndoBtn = AddButton(StandardToolbar, this, "UndoBtn", QStringLiteral("Undo"));
    connect(UndoBtn, &QAction::triggered, this, &TForm1::UndoBtnClick);

    // Tools
    QMenu* tools = menuBar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    MenuUndo = MakeAction(this, "MenuUndo", QStringLiteral("&Undo"), {}, QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(MenuUndo, &QAction::triggered, this, &TForm1::UndoBtnClick);
    tools->addAction(MenuUndo);
    tools->addSeparator();
    MenuShowSelection = MakeAction(this, "MenuShowSelection", QStringLiteral("&Show/Hide Selection"));
    QAction* menuCrop = MakeAction(this, "TBXItem14", QStringLiteral("&Crop to Selection"));
    tools->addActions({MenuShowSelection, menuCrop});
    connect(MenuShowSelection, &QAction::triggered, this, &TForm1::InsertSelectionBtnClick);
    connect(menuCrop, &QAction::triggered, this, &TForm1::CropBtnClick);
    tools->addSeparator();
    MenuBrightnessOnOff = MakeAction(this, "MenuBrightnessOnOff", QStringLiteral("Change &Brigtness/Contrast"));
    MenuAddBordersOnOff = MakeAction(this, "MenuAddBordersOnOff", QStringLiteral("&Add Borders"));
    MenuResizeImageOnOff = MakeAction(this, "MenuResizeImageOnOff", QStringLiteral("&Resize Image"));
    tools->addActions({MenuBrightnessOnOff, MenuAddBordersOnOff, MenuResizeImageOnOff});
    tools->addSeparator();
    MenuFitToPage = MakeAction(this, "MenuFitToPage", QStringLiteral("&Fit to Page"));
    MenuNoZoomButton = MakeAction(this, "MenuNoZoomButton", QStringLiteral("&Original Size"));
    tools->addActions({MenuFitToPage, MenuNoZoomButton});

    // Effects: the menu groups its items as the toolbar does.
    QMenu* effects = menuBar->addMenu(QStringLiteral("&Effects"));
    effects->setObjectName(QStringLiteral("EffectsMenu"));
    static const EffectCommand kEffects[] = {
        {"MenuFlip", "&Flip", "FlipBtn", "Flip", 0, &TForm1::FlipBtnClick, false},
        {"MenuMirror", "&Mirror", "MirrorBtn", "Mirror", 0, &TForm1::MirrorBtnClick, false},
        {"MenuRotate", "&Rotate", "RotateBtn", "Rotate", 0, &TForm1::RotateBtnClick, true},
        {"MenuInvert", "&Invert", "InvertBtn", "Invert", 0, &TForm1::InvertBtnClick, false},
        {"MenuGrayscale", "&Gray Scale", "GrayscaleBtn", "Gray Scale", 0, &TForm1::GrayscaleBtnClick, true},
        {"MenuBlur", "&Blur", "BlurBtn", "Blur", 1, &TForm1::BlurBtnClick, false},
        {"MenuGaussianBlur", "G&aussian Blur", "GaussianBlurBtn", "Gaussian Blur", 2, &TForm1::BlurBtnClick, false},
        {"MenuSoften", "&Soften", "SoftenBtn", "Soften", 3, &TForm1::BlurBtnClick, false},
        {"MenuSharpen", "S&harpen", "SharpenBtn", "Sharpen", 4, &TForm1::BlurBtnClick, true},
        {"MenuEnhance", "&Enhance", "EnhanceBtn", "Enhance", 5, &TForm1::BlurBtnClick, false},
        {"MenuEdgeEnhance", "E&dge Enhance", "EdgeEnhanceBtn", "Edge Enhance", 6, &TForm1::BlurBtnClick, true},
        {"MenuEmboss", "Emb&oss", "EmbossBtn", "Emboss", 7, &TForm1::BlurBtnClick, false},
        {"MenuFindEdgesH", "Fi&nd Edges from Top to Bottom", "FindEdgesHBtn", "Find Edges From Top To Bottom", 8,
         &TForm1::BlurBtnClick, false},
        {"MenuFindEdgesV", "Find Edges from Bottom to &Top", "FindEdgesVBtn", "Find Edges From Bottom To Top", 9,
         &TForm1::BlurBtnClick, false},
    };
    for (const EffectCommand& c : kEffects) {
        QAction* item = MakeAction(this, c.menuName, QString::fromLatin1(c.menuCaption));
        QAction* button = AddButton(FiltersToolbar, this, c.buttonName, QString::fromLatin1(c.hint));
        for (QAction* action : {item, button}) {
            action->setProperty("Tag", c.tag);
            connect(action, &QAction::triggered, this, c.handler);
        }
        effects->addAction(item);
        if (c.groupEnds) {
            effects->addSeparator();
            FiltersToolbar->addSeparator();
        }
    }

    // Selection: the commands that place the selection.
    QMenu* selection = menuBar->addMenu(QStringLiteral("&Selection"));
    selection->setObjectName(QStringLiteral("SelectionMenu"));
    struct SelectionCommand {
        const char* menuName;
        const char* menuCaption;
        const char* buttonName;
        const char* hint;
        void (TForm1::*handler)();
        bool groupEnds;
    };
    static const SelectionCommand kSelection[] = {
        {"MenuStretchToWidth", "Stretch to &Width", "StretchToWidthBtn", "Stretch to Width", &TForm1::StretchToWidthBtnClick,
         false},
        {"MenuStretchToHeight", "Stretch to &Height", "StretchToHeightBtn", "Stretch to Height",
         &TForm1::StretchToHeightBtnClick, false},
        {"MenuStretchToImage", "&Stretch to Image", "StretchToImageBtn", "Stretch to Image", &TForm1::StretchToImageBtnClick,
         true},
        {"MenuAlignLeft", "Align to &Left", "AlignLeftBtn", "Align to Left", &TForm1::AlignLeftBtnClick, false},
        {"MenuAlignRight", "Align to &Right", "AlignRightBtn", "Align to Right", &TForm1::AlignRightBtnClick, false},
        {"MenuAlignTop", "Align to &Top", "AlignTopBtn", "Align to Top", &TForm1::AlignTopBtnClick, false},
        {"MenuAlignBottom", "Align to &Bottom", "AlignBottomBtn", "Align to Bottom", &TForm1::AlignBottomBtnClick, true},
        {"MenuCenterH", "C&enter Horizontal", "CenterHBtn", "Center Horizontal", &TForm1::CenterHBtnClick, false},
        {"MenuCenterV", "Center &Vertical", "CenterVBtn", "Center Vertical", &TForm1::CenterVBtnClick, false},
        {"MenuCenterHV", "&Center", "CenterHVBtn", "Center", &TForm1::CenterHVBtnClick, false},
    };
    for (const SelectionCommand& c : kSelection) {
        QAction* item = MakeAction(this, c.menuName, QString::fromLatin1(c.menuCaption));
        selection->addAction(item);
        QAction* button = AddButton(SelectionToolbar, this, c.buttonName, QString::fromLatin1(c.hint));
        for (QAction* action : {item, button})
            connect(action, &QAction::triggered, this, c.handler);
        if (c.groupEnds) {
            selection->addSeparator();
            SelectionToolbar->addSeparator();
        }
    }

    // View: one check item per toolbar.
    QMenu* view = menuBar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    const std::pair<QAction**, std::pair<const char*, QToolBar*>> viewItems[] = {
        {&StandardButton, {"StandardButton", StandardToolbar}},
        {&EffectsButton, {"EffectsButton", FiltersToolbar}},
        {&ToolsButton, {"ToolsButton", ToolsToolbar}},
        {&SelectionButton, {"SelectionButton", SelectionToolbar}},
    };
    const QString viewCaptions[] = {QStringLiteral("&Standard"), QStringLiteral("&Effects"), QStringLiteral("&Tools"),
                                    QStringLiteral("Selectio&n")};
    int i = 0;
    for (const auto& [item, target] : viewItems) {
        QToolBar* toolbar = target.second;
        *item = MakeAction(this, target.first, viewCaptions[i++]);
        (*item)->setCheckable(true);
        (*item)->setChecked(true);
        view->addAction(*item);
        QAction* check = *item;
        connect(check, &QAction::triggered, toolbar, [toolbar, check] { toolbar->setVisible(check->isChecked()); });
        connect(toolbar, &QToolBar::visibilityChanged, check, [toolbar, check] {
            if (!toolbar->window()->isHidden())
                check->setChecked(!toolbar->isHidden());
        });
    }

    // Tools toolbar.
    InsertSelectionBtn = AddButton(ToolsToolbar, this, "InsertSelectionBtn", QStringLiteral("Show/Hide Selection"));
    connect(InsertSelectionBtn, &QAction::triggered, this, &TForm1::InsertSelectionBtnClick);
    connect(AddButton(ToolsToolbar, this, "CropBtn", QStringLiteral("Crop to Selection")), &QAction::triggered, this,
            &TForm1::CropBtnClick);
    // The handler sets the check marks: they show whether a selection exists.
    for (QAction* check : {InsertSelectionBtn, MenuShowSelection})
        check->setCheckable(true);
    ToolsToolbar->addSeparator();
    BrightnessOnOff = AddButton(ToolsToolbar, this, "BrightnessOnOff", QStringLiteral("Change Brigtness/Contrast"));
    AddBordersOnOff = AddButton(ToolsToolbar, this, "AddBordersOnOff", QStringLiteral("Add Borders"));
    ResizeOnOff = AddButton(ToolsToolbar, this, "ResizeOnOff", QStringLiteral("Resize Image"));
    ToolsToolbar->addSeparator();
    FitToWinButton = AddButton(ToolsToolbar, this, "FitToWinButton", QStringLiteral("Fit to Page"));
    NoZoomButton = AddButton(ToolsToolbar, this, "NoZoomButton", QStringLiteral("Original Size"));

    // A panel has two check items; both follow it and each shows or hides it.
    const std::tuple<QDockWidget*, QAction*, QAction*> panelItems[] = {
        {BrightnessContrastPanel_, BrightnessOnOff, MenuBrightnessOnOff},
        {AddBorderPanel_, AddBordersOnOff, MenuAddBordersOnOff},
        {ResizeImagePanel_, ResizeOnOff, MenuResizeImageOnOff},
    };
    for (const auto& [panel, button, item] : panelItems) {
        for (QAction* check : {button, item}) {
            check->setCheckable(true);
            connect(check, &QAction::triggered, panel, [panel = panel, check] { panel->setVisible(check->isChecked()); });
        }
        connect(panel, &QDockWidget::visibilityChanged, this, [this, panel = panel, button = button, item = item] {
            if (isHidden())
                return;
            button->setChecked(!panel->isHidden());
            item->setChecked(!panel->isHidden());
        });
    }

    // The zoom radio pair: the handlers set the check marks, a click alone does not.
    for (QAction* zoom : {FitToWinButton, MenuFitToPage, NoZoomButton, MenuNoZoomButton})
        zoom->setCheckable(true);
    SetZoomChecks(true);
    connect(FitToWinButton, &QAction::triggered, this, &TForm1::FitToWinButtonClick);
    connect(MenuFitToPage, &QAction::triggered, this, &TForm1::FitToWinButtonClick);
    connect(NoZoomButton, &QAction::triggered, this, &TForm1::NoZoomButtonClick);
    connect(MenuNoZoomButton, &QAction::triggered, this, &TForm1::NoZoomButtonClick);

    // Design-time places: the menu alone on the first row, then two rows of toolbars.
    addToolBar(Qt::TopToolBarArea, MenuToolbar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, StandardToolbar);
    addToolBar(Qt::TopToolBarArea, FiltersToolbar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, ToolsToolbar);
    addToolBar(Qt::TopToolBarArea, SelectionToolbar);
    for (QDockWidget* panel : std::initializer_list<QDockWidget*>{BrightnessContrastPanel_, AddBorderPanel_, SelectionPanel_,
                                                                  ResizeImagePanel_}) {
        panel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(Qt::LeftDockWidgetArea, panel);
    }
    AddBorderPanel_->hide();
    SelectionPanel_->hide();
    // A short window cannot hold every panel at its full height; each panel then scrolls rather
    // than overlapping the next.
    for (QDockWidget* panel : std::initializer_list<QDockWidget*>{BrightnessContrastPanel_, AddBorderPanel_, SelectionPanel_,
                                                                  ResizeImagePanel_}) {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(panel->objectName() + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(panel->widget());
        panel->setWidget(scroll);
    }
    // A panel shown later gets the height its controls need; the dock area shares out the rest.
    KeepPanelsAtNaturalSize(this, {BrightnessContrastPanel_, AddBorderPanel_, SelectionPanel_, ResizeImagePanel_});
    for (QToolBar* toolbar : {StandardToolbar, FiltersToolbar, MenuToolbar, SelectionToolbar, ToolsToolbar})
        toolbar->setAllowedAreas(Qt::AllToolBarAreas);

    ImgView = new ImageView(this);
    ImgView->setObjectName(QStringLiteral("ImgView"));
    setCentralWidget(ImgView);
    // The picture has the focus at start, so the window's shortcuts (Ctrl+Z above all) reach the
    // window instead of the undo of an edit field in a panel.
    ImgView->setFocusPolicy(Qt::StrongFocus);
    ImgView->setFocus();
    // A panel shown or hidden beside the view changes its size without resizing the window.
    connect(ImgView, &ImageView::Resized, this, &TForm1::FitImageToWindow);
    ImgView321 = new PreviewView;
    ImgView321->setObjectName(QStringLiteral("ImgView321"));
    BrightnessContrastPanel_->SetPreviewView(ImgView321);
    // Panning or zooming the preview brings pixels into view that still need the adjustment.
    connect(ImgView321, &ImageView::ImageRectChanged, this, &TForm1::AdjustVisiblePreview);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::BrightnessReleased, this, &TForm1::BrightnessMouseUp);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::ContrastReleased, this, &TForm1::ContrastMouseUp);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::ApplyRequested, this, &TForm1::ApplyBrightnessClick);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::ResetRequested, this, &TForm1::ResetPreviewClick);
    connect(AddBorderPanel_, &AddBorderPanel::ApplyRequested, this, &TForm1::BorderApplyBtnClick);
    connect(ResizeImagePanel_, &ResizeImagePanel::ResizeRequested, this, &TForm1::ResizeBtnClick);
    connect(SelectionPanel_, &SelectionPanel::UpdateSelectionRequested, this, &TForm1::UpdateSelectionBtnClick);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::FitToWinMiniRequested, this, &TForm1::FitToWinMiniBtnClick);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::NoZoomMiniRequested, this, &TForm1::NoZoomMiniBtnClick);

    StatusText = new QLabel;
    StatusText->setObjectName(QStringLiteral("StatusText"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(StatusText, 1);
}

void TForm1::FormCreate(const QString& imagePath)
{
    StatusText->setText(TranslateText(QStringLiteral("  Image: (none)")));
    common::CreateFolderWithParents(programFolder_ + QStringLiteral("Temp"));
    document_.DeleteUndoSnapshots();

    document_.SetImagePath(imagePath);
    firstArgumentFolder_ = imagePath.isEmpty() ? QString() : QFileInfo(imagePath).absolutePath();
    if (!imagePath.isEmpty() && QFileInfo::exists(imagePath)) {
        try {
            BusyCursor busy;
            document_.Open(imagePath);
        } catch (const imaging::Error& e) {
            ShowFileError(imagePath, e);
        }
    }
    ShowImageState();

    try {
        common::LoadToolbarLayout(this, programFolder_ + QStringLiteral("imgedit.ini"), QString(), Docks());
    } catch (const common::Error& e) {
        ShowError(e.text());
    }
    SyncCheckItems();
    if (document_.ImageLoaded())
        LoadPreview();
    ResizeImagePanel_->SelectDefaultResampler();
    FiltersToolbar->setWindowTitle(TranslateText(QStringLiteral("Effects")));
    ToolsToolbar->setWindowTitle(TranslateText(QStringLiteral("Tools")));
    SelectionToolbar->setWindowTitle(TranslateText(QStringLiteral("Selection")));
    UpdateUndoButtons();
    ImgView->SetImage(document_.ImageLoaded() ? &document_.Image() : nullptr);
}

void TForm1::AfterTranslation()
{
    ResizeImagePanel_->SelectDefaultResampler();
}

void TForm1::ShowImageState()
{
    if (!document_.ImageLoaded())
        return;
    StatusText->setText(TranslateText(QStringLiteral("  Image: ")) + QFileInfo(document_.ImagePath()).fileName());
    ResizeImagePanel_->SetImageLoaded(true);
    ResizeImagePanel_->SetDocumentSize(QSize(document_.Image().Width(), document_.Image().Height()));
    AddBorderPanel_->SetImageLoaded(true);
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

void TForm1::LoadPreview()
{
    ClearPreviewAdjustment();
    // The preview reads the file again rather than copying the document.
    try {
        previewImage_ = imaging::ReadImageFile(QFile::encodeName(document_.ImagePath()).toStdString());
    } catch (const imaging::Error&) {
        previewImage_ = document_.Image();
    }
    ImgView321->SetImage(&previewImage_);
    FitToWinMiniBtnClick();
}

void TForm1::FitToWinMiniBtnClick()
{
    if (!document_.ImageLoaded())
        return;
    previewImage_.filter = imaging::StretchFilter::Lanczos;
    ImgView321->SetScrollBarThickness(1);
    ImgView321->SetScale(PreviewFitScale(QSize(previewImage_.Width(), previewImage_.Height())));
    ImgView321->Refresh();
    BrightnessContrastPanel_->SetPreviewFitted(true);
}

void TForm1::NoZoomMiniBtnClick()
{
    if (!document_.ImageLoaded())
        return;
    previewImage_.filter = imaging::StretchFilter::Linear;
    ImgView321->SetScale(1.0);
    ImgView321->Refresh();
    BrightnessContrastPanel_->SetPreviewFitted(false);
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

// ---- File -------------------------------------------------------------------------------------

bool TForm1::AskToSave()
{
    if (!document_.Modified())
        return true;
    const QString question = common::FormatText(TranslateText(QStringLiteral("Do you want to save \"%s\" file?")),
                                                {QFileInfo(document_.ImagePath()).fileName()});
    switch (ShowMessageBox(question, MessageKind::Confirmation,
                           MessageButton::Yes | MessageButton::No | MessageButton::Cancel)) {
    case MessageButton::Yes: return SaveBtnClick();
    case MessageButton::No: return true;
    default: return false;
    }
}

void TForm1::OpenBtnClick()
{
    // A failed save stops here too: going on would throw the unsaved changes away.
    if (!AskToSave())
        return;
    const QString chosen = ChoosePictureToOpen(this, firstArgumentFolder_);
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return;
    try {
        BusyCursor busy;
        document_.Open(chosen);
    } catch (const imaging::Error& e) {
        ShowFileError(chosen, e);
        return;
    }
    ShowImageState();
    LoadPreview();
    ImgView->SetImage(&document_.Image());
    FitImageToWindow();
    UpdateUndoButtons();
}

bool TForm1::SaveBtnClick()
{
    if (!document_.ImageLoaded())
        return true;
    try {
        BusyCursor busy;
        document_.Save();
    } catch (const imaging::Error& e) {
        ShowFileError(document_.ImagePath(), e);
        return false;
    }
    return true;
}

void TForm1::TBXItem10Click()
{
    if (SaveBtnClick())
        close();
}

void TForm1::TBXItem38Click()
{
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    event->accept();
    if (!closing_)
        FormDestroy();
}

// ---- Image commands ---------------------------------------------------------------------------

void TForm1::RunImageCommand(const std::function<void(imaging::Image&)>& change, bool sizeMayChange, bool resetGauges)
{
    if (!document_.ImageLoaded())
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
    ClearPreviewAdjustment();
    previewImage_ = document_.Image();
    ImgView321->SetImage(&previewImage_);
    FitToWinMiniBtnClick();
    if (resetGauges)
        BrightnessContrastPanel_->ResetGauges();
    ResizeImagePanel_->SetDocumentSize(QSize(document_.Image().Width(), document_.Image().Height()));
}

void TForm1::UndoBtnClick()
{
    try {
        BusyCursor busy;
        if (!document_.Undo())
            return;
    } catch (const imaging::Error& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    if (FitToWinButton->isChecked())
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
}

void TForm1::FlipBtnClick() { RunImageCommand(imaging::Flip, false); }
void TForm1::MirrorBtnClick() { RunImageCommand(imaging::Mirror, false); }
void TForm1::RotateBtnClick() { RunImageCommand(imaging::RotateQuarterClockwise, true); }
void TForm1::InvertBtnClick() { RunImageCommand(imaging::Invert, false); }
void TForm1::GrayscaleBtnClick() { RunImageCommand(imaging::Grayscale, false); }

void TForm1::BlurBtnClick()
{
    const int tag = sender() ? sender()->property("Tag").toInt() : 0;
    RunImageCommand([tag](imaging::Image& image) { imaging::Convolve3x3(image, tag); }, false);
}

void TForm1::ShowAdjustedPreview(const std::function<void(imaging::Image&)>& adjust)
{
    if (!document_.ImageLoaded())
        return;
    // The preview is the document with only the released gauge's adjustment; it keeps the filter
    // of its own zoom mode.
    previewAdjust_ = adjust;
    previewAdjusted_ = QRect();
    if (BrightnessContrastPanel_->FitToWinMiniBtn()->isChecked())
        FitToWinMiniBtnClick();
    AdjustVisiblePreview();
    ImgView321->Refresh();
}

void TForm1::AdjustVisiblePreview()
{
    const imaging::Image& source = document_.Image();
    if (!previewAdjust_ || previewImage_.Width() != source.Width() || previewImage_.Height() != source.Height())
        return;
    const QRect bounds(0, 0, source.Width(), source.Height());
    QRect visible = bounds;
    if (!BrightnessContrastPanel_->FitToWinMiniBtn()->isChecked()) {
        const QRectF shown(ImgView321->ViewportToImage(QPointF(0, 0)),
                           ImgView321->ViewportToImage(QPointF(ImgView321->viewport()->width(), ImgView321->viewport()->height())));
        // A margin of two pixels covers every neighbour the view's filter may read.
        visible = shown.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(bounds);
    }
    if (visible.isEmpty() || previewAdjusted_.contains(visible))
        return;
    if (visible == bounds) {
        const imaging::StretchFilter filter = previewImage_.filter;
        previewImage_ = source;
        previewImage_.filter = filter;
        previewAdjust_(previewImage_);
    } else {
        imaging::Image part(visible.width(), visible.height());
        for (int y = 0; y < part.Height(); ++y)
            std::copy_n(source.Row(visible.y() + y) + visible.x(), part.Width(), part.Row(y));
        previewAdjust_(part);
        for (int y = 0; y < part.Height(); ++y)
            std::copy_n(part.Row(y), part.Width(), previewImage_.Row(visible.y() + y) + visible.x());
    }
    previewAdjusted_ = visible;
    ImgView321->Refresh();
}

void TForm1::ClearPreviewAdjustment()
{
    previewAdjust_ = nullptr;
    previewAdjusted_ = QRect();
}

void TForm1::BrightnessMouseUp(int offset)
{
    ShowAdjustedPreview([offset](imaging::Image& image) { imaging::AdjustBrightness(image, offset); });
}

void TForm1::ContrastMouseUp(int amount)
{
    ShowAdjustedPreview([amount](imaging::Image& image) { imaging::AdjustContrast(image, amount); });
}

void TForm1::ApplyBrightnessClick()
{
    if (!document_.ImageLoaded())
        return;
    // The previewed adjustment becomes the document, as one undo step, even when nothing changed.
    // Only the part on screen was adjusted for the preview, so the full picture is adjusted here.
    const auto adjust = previewAdjust_;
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
    if (adjust) {
        // The preview already shows these pixels where it is looked at; the rest follows the document.
        ClearPreviewAdjustment();
        const imaging::StretchFilter filter = previewImage_.filter;
        previewImage_ = document_.Image();
        previewImage_.filter = filter;
        ImgView321->Refresh();
    }
    BrightnessContrastPanel_->SetBrightnessValue(0);
}

void TForm1::ResetPreviewClick()
{
    if (!document_.ImageLoaded())
        return;
    ClearPreviewAdjustment();
    previewImage_ = document_.Image();
    FitToWinMiniBtnClick();
    BrightnessContrastPanel_->ResetGauges();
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
    static constexpr imaging::StretchFilter kFilters[] = {imaging::StretchFilter::Nearest, imaging::StretchFilter::Linear,
                                                          imaging::StretchFilter::Spline, imaging::StretchFilter::Lanczos,
                                                          imaging::StretchFilter::Mitchell};
    const QSize size = ResizeImagePanel_->RequestedSize();
    const int index = std::clamp(ResizeImagePanel_->SelectedResampler(), 0, 4);
    const imaging::StretchFilter filter = kFilters[index];
    // The gauges stay as they are: only borders and effects reset them.
    RunImageCommand(
        [size, filter](imaging::Image& image) {
            imaging::Image resized = imaging::Resize(image, size.width(), size.height(), filter);
            resized.filter = imaging::StretchFilter::Nearest;  // the filter the main view draws with
            image = std::move(resized);
        },
        true, false);
}

// ---- Selection and crop -----------------------------------------------------------------------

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

// ---- View -------------------------------------------------------------------------------------

void TForm1::SetZoomChecks(bool fit)
{
    FitToWinButton->setChecked(fit);
    MenuFitToPage->setChecked(fit);
    NoZoomButton->setChecked(!fit);
    MenuNoZoomButton->setChecked(!fit);
}

void TForm1::FitImageToWindow()
{
    if (!document_.ImageLoaded())
        return;
    if (FitToWinButton->isChecked()) {
        ImgView->SetScrollBarThickness(1);
        ImgView->SetScale(FitScale(ImgView->size(), QSize(document_.Image().Width(), document_.Image().Height())));
    } else {
        ImgView->SetScrollBarThickness(0);
    }
}

void TForm1::FitToWinButtonClick()
{
    // The click itself must not move the check marks: only the handler does.
    const bool wasFit = MenuFitToPage->isChecked() && !MenuNoZoomButton->isChecked();
    if (!document_.ImageLoaded() || wasFit) {
        SetZoomChecks(wasFit);
        return;
    }
    SetZoomChecks(true);
    FitImageToWindow();
}

void TForm1::NoZoomButtonClick()
{
    const bool wasFit = MenuFitToPage->isChecked() && !MenuNoZoomButton->isChecked();
    if (!document_.ImageLoaded() || !wasFit) {
        SetZoomChecks(wasFit);
        return;
    }
    SetZoomChecks(false);
    ImgView->SetScrollBarThickness(0);
    ImgView->SetScale(1.0);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FitImageToWindow();
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FitImageToWindow();
}

QMenu* TForm1::createPopupMenu()
{
    // The menu bar cannot be hidden; the View items are the way to show and hide the toolbars.
    auto* menu = new QMenu(this);
    menu->addActions({StandardButton, EffectsButton, ToolsButton, SelectionButton});
    return menu;
}

void TForm1::ShowFileError(const QString& path, const imaging::Error& error)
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
