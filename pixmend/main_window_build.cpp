// Building the image editor's window: its menus, toolbars, panels and views, and the table that
// ties each effect of the image core to its menu item and button.

#include "pixmend/main_window.h"

#include "imaging/operations/commands.h"
#include "pixmend/drop_open.h"
#include "pixmend/icons.h"
#include "pixmend/image_view.h"
#include "pixmend/preview_view.h"
#include "pixmend/panels/add_border_panel.h"
#include "pixmend/panels/brightness_contrast_panel.h"
#include "pixmend/panels/panel_parts.h"
#include "pixmend/panels/resize_image_panel.h"
#include "pixmend/panels/selection_panel.h"
#include "pixmend/preview_controller.h"
#include "pixmend/view_zoom.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>

#include <stdexcept>
#include <string>
#include <tuple>

namespace pixmend {
namespace {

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

// An item of the Effects menu with its toolbar button: the command of the image core it runs (by
// its name there), the item, its caption, the button and its hint. The comment after each row is
// the name the handler of the pair goes by.
struct EffectCommand {
    const char* command;
    const char* menuItem;
    const char* caption;
    const char* button;
    const char* hint;
    bool groupEnds;  // a separator follows
};

const EffectCommand kEffects[] = {
    {"flip",            "MenuFlip",         "&Flip",         "FlipBtn",         "Flip",          false},  // FlipBtnClick
    {"mirror",          "MenuMirror",       "&Mirror",       "MirrorBtn",       "Mirror",        false},  // MirrorBtnClick
    {"rotate",          "MenuRotate",       "&Rotate",       "RotateBtn",       "Rotate",        true},   // RotateBtnClick
    {"invert",          "MenuInvert",       "&Invert",       "InvertBtn",       "Invert",        false},  // InvertBtnClick
    {"grayscale",       "MenuGrayscale",    "&Gray Scale",   "GrayscaleBtn",    "Gray Scale",    true},   // GrayscaleBtnClick
    {"blur",            "MenuBlur",         "&Blur",         "BlurBtn",         "Blur",          false},  // BlurBtnClick
    {"gaussian-blur",   "MenuGaussianBlur", "G&aussian Blur", "GaussianBlurBtn", "Gaussian Blur", false}, // BlurBtnClick
    {"soften",          "MenuSoften",       "&Soften",       "SoftenBtn",       "Soften",        false},  // BlurBtnClick
    {"sharpen",         "MenuSharpen",      "S&harpen",      "SharpenBtn",      "Sharpen",       true},   // BlurBtnClick
    {"enhance",         "MenuEnhance",      "&Enhance",      "EnhanceBtn",      "Enhance",       false},  // BlurBtnClick
    {"edge-enhance",    "MenuEdgeEnhance",  "E&dge Enhance", "EdgeEnhanceBtn",  "Edge Enhance",  true},   // BlurBtnClick
    {"emboss",          "MenuEmboss",       "Emb&oss",       "EmbossBtn",       "Emboss",        false},  // BlurBtnClick
    {"find-edges-down", "MenuFindEdgesH",   "Fi&nd Edges from Top to Bottom", "FindEdgesHBtn",
                                                             "Find Edges From Top To Bottom", false},     // BlurBtnClick
    {"find-edges-up",   "MenuFindEdgesV",   "Find Edges from Bottom to &Top", "FindEdgesVBtn",
                                                             "Find Edges From Bottom To Top", false},     // BlurBtnClick
};

// An item of the Selection menu with its toolbar button, and the handler of both.
struct SelectionCommand {
    const char* menuItem;
    const char* caption;
    const char* button;
    const char* hint;
    void (TForm1::*handler)();
    bool groupEnds;  // a separator follows
};

}  // namespace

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

    BuildFileAndToolsMenus(menuBar);
    BuildEffectCommands(menuBar);
    BuildSelectionCommands(menuBar);
    BuildViewMenu(menuBar);
    BuildToolsToolbar();
    PlaceToolbarsAndPanels();
    BuildViews();
    BuildZoomAndDrop();
    BuildOpening();
}

void TForm1::BuildFileAndToolsMenus(QMenuBar* menuBar)
{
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
    RedoBtn = AddButton(StandardToolbar, this, "RedoBtn", QStringLiteral("Redo"));
    connect(RedoBtn, &QAction::triggered, this, &TForm1::RedoBtnClick);

    QMenu* tools = menuBar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    MenuUndo = MakeAction(this, "MenuUndo", QStringLiteral("&Undo"), {}, QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(MenuUndo, &QAction::triggered, this, &TForm1::UndoBtnClick);
    tools->addAction(MenuUndo);
    MenuRedo = MakeAction(this, "MenuRedo", QStringLiteral("&Redo"));
    MenuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(MenuRedo, &QAction::triggered, this, &TForm1::RedoBtnClick);
    tools->addAction(MenuRedo);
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
}

void TForm1::BuildEffectCommands(QMenuBar* menuBar)
{
    // The menu groups its items as the toolbar does.
    QMenu* effects = menuBar->addMenu(QStringLiteral("&Effects"));
    effects->setObjectName(QStringLiteral("EffectsMenu"));
    for (const EffectCommand& c : kEffects) {
        const imaging::ImageCommand* command = imaging::FindImageCommand(c.command);
        if (!command)
            throw std::logic_error(std::string("The image core has no command ") + c.command);
        QAction* item = MakeAction(this, c.menuItem, QString::fromLatin1(c.caption));
        QAction* button = AddButton(FiltersToolbar, this, c.button, QString::fromLatin1(c.hint));
        for (QAction* action : {item, button})
            connect(action, &QAction::triggered, this, [this, command] { RunEffect(*command); });
        effects->addAction(item);
        if (c.groupEnds) {
            effects->addSeparator();
            FiltersToolbar->addSeparator();
        }
    }
}

void TForm1::BuildSelectionCommands(QMenuBar* menuBar)
{
    // The commands that place the selection.
    QMenu* selection = menuBar->addMenu(QStringLiteral("&Selection"));
    selection->setObjectName(QStringLiteral("SelectionMenu"));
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
        QAction* item = MakeAction(this, c.menuItem, QString::fromLatin1(c.caption));
        selection->addAction(item);
        QAction* button = AddButton(SelectionToolbar, this, c.button, QString::fromLatin1(c.hint));
        for (QAction* action : {item, button})
            connect(action, &QAction::triggered, this, c.handler);
        if (c.groupEnds) {
            selection->addSeparator();
            SelectionToolbar->addSeparator();
        }
    }
}

void TForm1::BuildViewMenu(QMenuBar* menuBar)
{
    // One check item per toolbar.
    QMenu* view = menuBar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    const std::tuple<QAction**, const char*, QString, QToolBar*> viewItems[] = {
        {&StandardButton, "StandardButton", QStringLiteral("&Standard"), StandardToolbar},
        {&EffectsButton, "EffectsButton", QStringLiteral("&Effects"), FiltersToolbar},
        {&ToolsButton, "ToolsButton", QStringLiteral("&Tools"), ToolsToolbar},
        {&SelectionButton, "SelectionButton", QStringLiteral("Selectio&n"), SelectionToolbar},
    };
    for (const auto& [item, name, caption, toolbar] : viewItems) {
        QAction* check = *item = MakeAction(this, name, caption);
        check->setCheckable(true);
        check->setChecked(true);
        view->addAction(check);
        connect(check, &QAction::triggered, toolbar, [toolbar = toolbar, check] { toolbar->setVisible(check->isChecked()); });
        connect(toolbar, &QToolBar::visibilityChanged, check, [toolbar = toolbar, check] {
            if (!toolbar->window()->isHidden())
                check->setChecked(!toolbar->isHidden());
        });
    }
}

void TForm1::BuildToolsToolbar()
{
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

    // The zoom radio pair: the view's zoom sets the check marks, a click alone does not.
    for (QAction* zoom : {FitToWinButton, MenuFitToPage, NoZoomButton, MenuNoZoomButton})
        zoom->setCheckable(true);
    connect(FitToWinButton, &QAction::triggered, this, &TForm1::FitToWinButtonClick);
    connect(MenuFitToPage, &QAction::triggered, this, &TForm1::FitToWinButtonClick);
    connect(NoZoomButton, &QAction::triggered, this, &TForm1::NoZoomButtonClick);
    connect(MenuNoZoomButton, &QAction::triggered, this, &TForm1::NoZoomButtonClick);
}

void TForm1::PlaceToolbarsAndPanels()
{
    // Design-time places: the menu alone on the first row, then two rows of toolbars.
    addToolBar(Qt::TopToolBarArea, MenuToolbar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, StandardToolbar);
    addToolBar(Qt::TopToolBarArea, FiltersToolbar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, ToolsToolbar);
    addToolBar(Qt::TopToolBarArea, SelectionToolbar);
    const std::initializer_list<QDockWidget*> panels{BrightnessContrastPanel_, AddBorderPanel_, SelectionPanel_,
                                                     ResizeImagePanel_};
    for (QDockWidget* panel : panels) {
        panel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        addDockWidget(Qt::LeftDockWidgetArea, panel);
    }
    AddBorderPanel_->hide();
    SelectionPanel_->hide();
    // A short window cannot hold every panel at its full height; each panel then scrolls rather
    // than overlapping the next.
    for (QDockWidget* panel : panels) {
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
}

void TForm1::BuildViews()
{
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
    // Reducing a large picture to the preview's size reads all of it: the main view shows a
    // command's result first, and the preview follows when its copy is ready.
    ImgView321->SetReducesInBackground(true);
    BrightnessContrastPanel_->SetPreviewView(ImgView321);
    preview_ = new PreviewController(document_, ImgView321, BrightnessContrastPanel_, this);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::BrightnessReleased, preview_, &PreviewController::BrightnessMouseUp);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::ContrastReleased, preview_, &PreviewController::ContrastMouseUp);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::ApplyRequested, this, &TForm1::ApplyBrightnessClick);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::ResetRequested, preview_, &PreviewController::ResetPreviewClick);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::FitToWinMiniRequested, preview_,
            &PreviewController::FitToWinMiniBtnClick);
    connect(BrightnessContrastPanel_, &BrightnessContrastPanel::NoZoomMiniRequested, preview_,
            &PreviewController::NoZoomMiniBtnClick);
    connect(AddBorderPanel_, &AddBorderPanel::ApplyRequested, this, &TForm1::BorderApplyBtnClick);
    connect(ResizeImagePanel_, &ResizeImagePanel::ResizeRequested, this, &TForm1::ResizeBtnClick);
    connect(SelectionPanel_, &SelectionPanel::UpdateSelectionRequested, this, &TForm1::UpdateSelectionBtnClick);

    StatusText = new QLabel;
    StatusText->setObjectName(QStringLiteral("StatusText"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(StatusText, 1);
}

void TForm1::BuildZoomAndDrop()
{
    // Zoom steps with their shortcuts at the end of the Tools menu and the zoom in the status bar;
    // pictures dropped on the window open as Open does.
    zoom_ = new ViewZoom(ImgView, {FitToWinButton, MenuFitToPage, NoZoomButton, MenuNoZoomButton}, this);
    findChild<QMenu*>(QStringLiteral("ToolsMenu"))->addActions(zoom_->MenuItems());
    statusBar()->addPermanentWidget(zoom_->ZoomText());
    new DropOpen(this, [this](const QString& path) {
        if (AskToSave())
            OpenPicture(path);
    });
}

}  // namespace pixmend
